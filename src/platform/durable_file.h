#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QFileDevice;

// Replaces the file at `path` with `bytes` as a whole or not at all: the bytes go to a new file beside it, are
// synced to the disk, and only then take the old file's name (and the folder is synced, so the new name survives a
// power cut). A full disk, a short write or a failed sync leaves the old file as it was and removes the new one.
// The replacement keeps the old file's permissions; a new file gets `newFileMode` (owner read and write when 0).
// On failure `error` says why, without the file's contents.
bool WriteFileDurably(const QString& path, const QByteArray& bytes, QString* error = nullptr, int newFileMode = 0);

// The same for a file that arrives in pieces (a download): write() as the pieces come, then commit() to put the
// whole in place of `path`. Until commit() succeeds the old file is untouched; a file never committed is removed
// (by cancel() or when this goes away). Every write is checked as it is made, so a full disk is seen at once.
class DurableFile {
  public:
    explicit DurableFile(const QString& path, int newFileMode = 0);
    ~DurableFile();
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    // Creates the new file beside `path`.
    bool open();
    // Every byte, or false (and nothing more is written).
    bool write(const QByteArray& bytes);
    // Syncs the new file and gives it the old one's name; false and the old file kept on any failure.
    bool commit();
    // Removes the new file; the old one stays.
    void cancel();
    // Why the last call failed, without the file's contents.
    QString errorString() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Appends `bytes` to an open file as a whole or not at all: a write the disk can take only in part is taken back,
// so an entry is never left cut in half and what the file held before stays as it was. False, with the reason in
// `error`, when the bytes could not be added.
bool AppendWhole(QFileDevice& file, const QByteArray& bytes, QString* error = nullptr);

// Opens the file at `path` for appending (creating it as the system's defaults give), appends `bytes` whole or not
// at all and closes it again.
bool AppendToFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

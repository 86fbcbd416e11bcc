#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

#include "database/db_types.h"
#include "running/running_job.h"

Q_DECLARE_LOGGING_CATEGORY(lcJournal)  // terminal.journal: entries kept, restored, refused and cleared

// What the operator keyed in on the running screen that the job end has not booked yet, kept on this terminal's
// disk so that a power cut does not lose it: one small file per job in the folder "journal" of the application
// folder, replaced whole and synced on every change and removed by the job's successful end. It records what
// the job query read of the stored job (its StoredStamp); when the job is opened again, the entries apply only
// to that job while its row still holds the same: a job ended since, here or on another terminal, or ended and
// reopened by the office, changed it, and its journal is dropped. A file that is no journal of this version is
// never applied; it is set aside for support.
namespace JobJournal {

inline constexpr int kVersion = 1;
inline const QString kFolderName = QStringLiteral("journal");

struct Worker {
    QString name;
    QString number;
    bool operator==(const Worker&) const = default;
};

// Each value is set once the operator entered it. The worker and the worker count are saved at once; they are
// kept only while their save failed, as the screen then holds them alone until the end writes them.
struct Entries {
    std::optional<qint64> good;
    std::optional<QTime> startTime;
    std::optional<QTime> endTime;
    std::optional<Worker> worker;
    std::optional<qint64> workers;
    bool isEmpty() const { return !good && !startTime && !endTime && !worker && !workers; }
    bool operator==(const Entries&) const = default;
};

struct Journal {
    QString jobNumber;
    QString workOrderSeq;
    QString equipmentCode;
    RunningJob::StoredStamp stored;
    Entries entries;
    QDateTime written;
};

// The journal of the entries made on a job as the job query loaded it.
Journal JournalOf(const RunningJob::Job& loaded, const Entries& entries, const QDateTime& now);

QByteArray Encode(const Journal& journal);
// Nothing, and in `problem` why, when the bytes are not a whole journal of this version.
std::optional<Journal> Decode(const QByteArray& bytes, QString* problem = nullptr);

enum class Verdict {
    Apply,
    OtherJob,      // written for another job, machine or work order than the one loaded
    ChangedSince,  // the stored job was ended (and maybe reopened) after the journal was written
};
Verdict Judge(const Journal& journal, const RunningJob::Job& loaded);
// The loaded job with the journal's entries, as if they had been keyed in again.
RunningJob::Job Applied(const RunningJob::Job& loaded, const Entries& entries);

// The journal folder of the application folder, and a job's file in a folder.
QString Folder();
QString FileOf(const QString& folder, const QString& jobNumber);

// Replaces the job's file whole (WriteFileDurably); false, with the reason, when it could not.
bool Write(const QString& folder, const Journal& journal, QString* error = nullptr);
// Removes the job's file; true also when there was none.
bool Remove(const QString& folder, const QString& jobNumber);

// What a job's file holds.
struct Found {
    std::optional<Journal> journal;
    bool exists = false;  // a file that exists without a journal could not be read
    QString problem;
};
Found Read(const QString& folder, const QString& jobNumber);

// The entries to restore when the screen loads a job: its journal's when it applies; nothing otherwise. A file
// that is refused is logged (and the error log gets the unreadable one), then removed, or set aside as
// "<name>.unreadable" when it could not be read.
std::optional<Entries> Restore(const QString& folder, const RunningJob::Job& loaded);

// What the job row holds of the stamp a journal records, read by job number whatever its machine and status.
DbStatement StoredStampQuery(const QString& jobNumber);

// Drops the journals of jobs that ended since they were written (or no longer exist), found when the terminal
// starts, so a finished job's entries do not wait on disk for a job that is never opened again. A journal whose
// job cannot be read now is kept. Returns how many were dropped.
int DropEndedJobs(const QString& folder, const QString& location);

}  // namespace JobJournal

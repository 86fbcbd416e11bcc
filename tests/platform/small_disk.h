#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real small disk for one test: a tmpfs of the given size, mounted in a user and mount namespace of its own
// (`unshare -rm`, which needs no root), held by a process that sleeps there. The test and the programs it starts
// reach it through that process's root, path(); the disk goes away with the process. A disk that cannot be mounted
// is an error the test must fail on (ready() false, whyNot() says why), never a reason to skip.
class SmallDisk {
  public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ready() const { return ready_; }
    const QString& whyNot() const { return whyNot_; }
    // The disk's top folder, as any process of the host sees it.
    QString path() const;
    QString file(const QString& name) const { return path() + u'/' + name; }

    // Writes a filler file until the disk takes no byte more; the bytes it took.
    qint64 fill();
    // Removes the filler again.
    void freeUp();

  private:
    QTemporaryDir mountPoint_;
    QProcess holder_;
    bool ready_ = false;
    QString whyNot_;
};

// Every file of a folder with its bytes, for comparing a folder before and after.
QMap<QString, QByteArray> FolderContents(const QString& folder);

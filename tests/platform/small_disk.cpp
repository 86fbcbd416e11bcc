/*
 * Gives tests a real disk of a chosen size that can run full: a child process mounts a tmpfs in a
 * namespace of its own, and the tests reach it through that process's /proc entry. The constructor
 * either sets ready_ or leaves the reason in whyNot_. Paths hold only while the child lives, and
 * the destructor ends it.
 */
#include "platform/small_disk.h"

#include <sys/statfs.h>

#include <linux/magic.h>
#include <QDir>
#include <QFile>
#include <QMap>

using namespace Qt::StringLiterals;

namespace {
const QString kFiller = u".filler"_s;
}

SmallDisk::SmallDisk(qint64 bytes) {
    if (!mountPoint_.isValid()) {
        whyNot_ = u"no folder to mount the disk on"_s;
        return;
    }
    // Kept apart, so that "mounted" is the first line on standard output and mount's complaints
    // can go into whyNot_.
    holder_.setProcessChannelMode(QProcess::SeparateChannels);
    // The mount lives as long as the namespace, which lives as long as the sleeping process.
    holder_.start(u"unshare"_s,
                  {u"-rm"_s, u"sh"_s, u"-c"_s,
                   u"mount -t tmpfs -o size=%1,mode=0755 tmpfs \"$0\" && echo mounted && exec sleep 86400"_s.arg(bytes),
                   mountPoint_.path()});
    if (!holder_.waitForStarted(10000)) {
        whyNot_ = u"unshare cannot be started: "_s + holder_.errorString();
        return;
    }
    while (!holder_.canReadLine() && holder_.state() == QProcess::Running) holder_.waitForReadyRead(200);
    if (holder_.readLine().trimmed() != "mounted") {
        holder_.waitForFinished(2000);
        whyNot_ = u"a tmpfs cannot be mounted in a namespace of its own (unshare -rm): "_s +
                  QString::fromLocal8Bit(holder_.readAllStandardError()).trimmed();
        return;
    }
    struct statfs disk {};
    // The folder for temporary files may itself be a tmpfs, so the type proves too little; the
    // size tells the small disk from it.
    if (statfs(QFile::encodeName(path()).constData(), &disk) != 0 || disk.f_type != TMPFS_MAGIC ||
        qint64(disk.f_blocks) * disk.f_bsize > bytes) {
        whyNot_ = u"the folder seen through the namespace is not the small disk: "_s + path();
        return;
    }
    ready_ = true;
}

SmallDisk::~SmallDisk() {
    if (holder_.state() != QProcess::NotRunning) {
        holder_.kill();
        holder_.waitForFinished(5000);
    }
}

QString SmallDisk::path() const {
    // The shell and then sleep replace unshare within one process, so this id belongs to the
    // process that holds the mount.
    return u"/proc/%1/root"_s.arg(holder_.processId()) + mountPoint_.path();
}

qint64 SmallDisk::fill() {
    QFile filler(file(kFiller));
    // Append lets a second fill() add to the filler, and Unbuffered makes write() report what the
    // disk really took.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return 0;
    qint64 taken = 0;
    // Smaller and smaller pieces, down to one byte: the last page is filled too.
    for (qint64 piece = 64 * 1024; piece > 0; piece /= 2) {
        const QByteArray bytes(piece, 'x');
        for (qint64 written = piece; written == piece;) {
            written = filler.write(bytes);
            if (written > 0) taken += written;
        }
    }
    return taken;
}

void SmallDisk::freeUp() {
    QFile::remove(file(kFiller));
}

QMap<QString, QByteArray> FolderContents(const QString& folder) {
    QMap<QString, QByteArray> contents;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Left out so that contents from before and after fill() can be compared.
        if (name == kFiller) continue;
        QFile file(QDir(folder).filePath(name));
        contents.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"));
    }
    return contents;
}

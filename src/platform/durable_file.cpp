#include "platform/durable_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

using namespace Qt::StringLiterals;

namespace {

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

#ifdef Q_OS_UNIX

QString systemError(const QString& what) {
    return what + u": "_s + QString::fromLocal8Bit(std::strerror(errno));
}

// Every byte, or false: a full disk shows as a short write or an error here, never later.
bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = ENOSPC;
            return false;
        }
        done += written;
    }
    return true;
}

void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

#endif

}  // namespace

bool WriteFileDurably(const QString& path, const QByteArray& bytes, QString* error, int newFileMode) {
#ifdef Q_OS_UNIX
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    struct stat old {};
    const bool existed = ::stat(QFile::encodeName(path).constData(), &old) == 0;
    const mode_t mode = existed ? (old.st_mode & 07777) : mode_t(newFileMode ? newFileMode : 0600);

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = QFile::encodeName(folder + u'/' + u'.' + target.fileName() + u".new"_s + QString::number(attempt));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        setError(error, systemError(u"cannot create a file beside "_s + path));
        return false;
    }
    // The new file is made by this account and takes its group; the old one's group and mode are given back where
    // this account may (umask must not narrow what the old file granted).
    if (existed && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        // Not this account's group to give: the group then loses its rights rather than gaining the wrong ones.
        ::fchmod(fd, mode & ~mode_t(S_IRWXG));
    } else {
        ::fchmod(fd, mode);
    }
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const QString failure = written ? QString() : systemError(u"cannot write "_s + path);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temporary.constData());
        setError(error, written ? systemError(u"cannot close the new "_s + path) : failure);
        return false;
    }
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        setError(error, systemError(u"cannot replace "_s + path));
        ::unlink(temporary.constData());
        return false;
    }
    syncFolder(folder);
    return true;
#else
    Q_UNUSED(newFileMode);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() ||
        !file.commit()) {
        setError(error, u"cannot write "_s + path + u": "_s + file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
#endif
}

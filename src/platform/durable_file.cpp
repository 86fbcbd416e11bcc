#include "platform/durable_file.h"

#include <QDir>
#include <QFile>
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

// Every byte, or false with errno set: a full disk shows as a short write or an error here, never later. `done`
// tells how many went out.
bool writeAll(int fd, const QByteArray& bytes, qsizetype* done) {
    *done = 0;
    while (*done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + *done, size_t(bytes.size() - *done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = ENOSPC;
            return false;
        }
        *done += written;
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

#ifdef Q_OS_UNIX

struct DurableFile::State {
    QString path;
    int newFileMode = 0;
    QByteArray temporary;
    int fd = -1;
    bool failed = false;
    QString error;

    void fail(const QString& what) {
        error = systemError(what);
        failed = true;
    }
    void discard() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (!temporary.isEmpty()) ::unlink(temporary.constData());
        temporary.clear();
    }
};

DurableFile::DurableFile(const QString& path, int newFileMode) : state_(std::make_unique<State>()) {
    state_->path = path;
    state_->newFileMode = newFileMode;
}

DurableFile::~DurableFile() {
    cancel();
}

bool DurableFile::open() {
    State& s = *state_;
    s.discard();
    s.failed = false;
    s.error.clear();
    const QFileInfo target(s.path);
    const QString folder = target.absolutePath();
    struct stat old {};
    const bool existed = ::stat(QFile::encodeName(s.path).constData(), &old) == 0;
    // A new file in a folder its group writes (the operators' shared folder) is the group's to write as well.
    struct stat folderStatus {};
    const bool groupFolder =
        ::stat(QFile::encodeName(folder).constData(), &folderStatus) == 0 && (folderStatus.st_mode & S_IWGRP);
    const mode_t mode = existed ? (old.st_mode & 07777)
                                : mode_t(s.newFileMode ? s.newFileMode
                                         : groupFolder ? 0660
                                                       : 0600);

    for (int attempt = 0; attempt < 100 && s.fd < 0; ++attempt) {
        s.temporary =
            QFile::encodeName(folder + u'/' + u'.' + target.fileName() + u".new"_s + QString::number(attempt));
        s.fd = ::open(s.temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (s.fd < 0 && errno != EEXIST) break;
    }
    if (s.fd < 0) {
        s.fail(u"cannot create a file beside "_s + s.path);
        s.temporary.clear();
        return false;
    }
    // The new file is made by this account and takes its group; the old one's group and mode are given back where
    // this account may (umask must not narrow what the old file granted).
    if (existed && ::fchown(s.fd, uid_t(-1), old.st_gid) != 0) {
        // Not this account's group to give: the group then loses its rights rather than gaining the wrong ones.
        ::fchmod(s.fd, mode & ~mode_t(S_IRWXG));
    } else {
        ::fchmod(s.fd, mode);
    }
    return true;
}

bool DurableFile::write(const QByteArray& bytes) {
    State& s = *state_;
    if (s.fd < 0 || s.failed) return false;
    qsizetype done = 0;
    if (writeAll(s.fd, bytes, &done)) return true;
    s.fail(u"cannot write "_s + s.path);
    return false;
}

bool DurableFile::commit() {
    State& s = *state_;
    if (s.fd < 0 || s.failed) {
        if (s.fd < 0 && !s.failed) s.error = u"cannot write "_s + s.path + u": the new file is not open"_s;
        s.discard();
        return false;
    }
    if (::fsync(s.fd) != 0) s.fail(u"cannot write "_s + s.path);
    const int fd = s.fd;
    s.fd = -1;
    if (::close(fd) != 0 && !s.failed) s.fail(u"cannot close the new "_s + s.path);
    if (!s.failed && ::rename(s.temporary.constData(), QFile::encodeName(s.path).constData()) != 0)
        s.fail(u"cannot replace "_s + s.path);
    if (s.failed) {
        s.discard();
        return false;
    }
    s.temporary.clear();
    syncFolder(QFileInfo(s.path).absolutePath());
    return true;
}

void DurableFile::cancel() {
    state_->discard();
}

QString DurableFile::errorString() const {
    return state_->error;
}

bool AppendWhole(QFileDevice& file, const QByteArray& bytes, QString* error) {
    const auto failed = [&](const QString& what) {
        setError(error, systemError(what + file.fileName()));
        return false;
    };
    if (!file.flush()) return failed(u"cannot write "_s);
    const int fd = file.handle();
    if (fd < 0) return failed(u"cannot write "_s);
    qsizetype done = 0;
    if (writeAll(fd, bytes, &done)) return true;
    const int cause = errno;
    // The part that went out is the file's last bytes unless another writer appended since: only then it is cut
    // off again, so nothing but this entry's remains is ever removed.
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    struct stat now {};
    if (done > 0 && end >= done && ::fstat(fd, &now) == 0 && now.st_size == end) {
        while (::ftruncate(fd, end - done) != 0 && errno == EINTR) {
        }
    }
    errno = cause;
    return failed(u"cannot append to "_s);
}

#else

struct DurableFile::State {
    explicit State(const QString& path) : file(path) {}
    QSaveFile file;
    bool failed = false;
    QString error;
};

DurableFile::DurableFile(const QString& path, int newFileMode) : state_(std::make_unique<State>(path)) {
    Q_UNUSED(newFileMode);
}

DurableFile::~DurableFile() {
    cancel();
}

bool DurableFile::open() {
    state_->failed = !state_->file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (state_->failed)
        state_->error = u"cannot write "_s + state_->file.fileName() + u": "_s + state_->file.errorString();
    return !state_->failed;
}

bool DurableFile::write(const QByteArray& bytes) {
    if (state_->failed || !state_->file.isOpen()) return false;
    if (state_->file.write(bytes) == bytes.size()) return true;
    state_->failed = true;
    state_->error = u"cannot write "_s + state_->file.fileName() + u": "_s + state_->file.errorString();
    return false;
}

bool DurableFile::commit() {
    if (state_->failed || !state_->file.isOpen() || !state_->file.commit()) {
        if (!state_->failed)
            state_->error = u"cannot write "_s + state_->file.fileName() + u": "_s + state_->file.errorString();
        state_->file.cancelWriting();
        return false;
    }
    return true;
}

void DurableFile::cancel() {
    if (state_->file.isOpen()) state_->file.cancelWriting();
}

QString DurableFile::errorString() const {
    return state_->error;
}

bool AppendWhole(QFileDevice& file, const QByteArray& bytes, QString* error) {
    const qint64 before = file.size();
    if (file.write(bytes) == bytes.size() && file.flush()) return true;
    setError(error, u"cannot append to "_s + file.fileName() + u": "_s + file.errorString());
    file.resize(before);
    return false;
}

#endif

bool WriteFileDurably(const QString& path, const QByteArray& bytes, QString* error, int newFileMode) {
    DurableFile file(path, newFileMode);
    if (file.open() && file.write(bytes) && file.commit()) return true;
    setError(error, file.errorString());
    return false;
}

bool AppendToFile(const QString& path, const QByteArray& bytes, QString* error) {
    QFile file(path);
    // Unbuffered: the bytes reach the file in the call that is checked, not at a close whose failure goes unseen.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        setError(error, u"cannot open "_s + path + u": "_s + file.errorString());
        return false;
    }
    return AppendWhole(file, bytes, error);
}

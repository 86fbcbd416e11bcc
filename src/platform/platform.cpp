/*
 * Wraps operating system calls for host names and IPv4 addresses, the system clock, file access
 * checks and the sharing of a folder's files with its group. The functions stand alone and can be
 * called in any order, but shareNewFilesWithGroup changes the umask of the whole process. The
 * sharing functions take the folder's group write bit as the sign that sharing is wanted and
 * change or report nothing without it. Where a platform has no counterpart, a function returns a
 * fixed answer or does nothing.
 */
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <cerrno>
#include <ctime>

#ifdef Q_OS_WIN
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
// Qt reads a file's access list only while this is raised; otherwise every file looks readable by everyone.
extern Q_CORE_EXPORT int qt_ntfs_permission_lookup;
#endif

using namespace Qt::StringLiterals;

namespace Platform {

namespace {
#ifdef Q_OS_WIN
// The static is set by the first call, so WSAStartup runs once and its outcome, failure included,
// is what later calls get.
bool startSockets() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}
int lastSocketError() {
    return WSAGetLastError();
}
#else
bool startSockets() {
    return true;
}
int lastSocketError() {
    return errno;
}
#endif
}  // namespace

std::optional<QString> hostName(int* errorNumber) {
    // Zeroed and offered one byte short, so a name that fills the buffer still ends in a null.
    char buffer[256] = {};
    if (!startSockets() || gethostname(buffer, sizeof buffer - 1) != 0) {
        if (errorNumber) *errorNumber = lastSocketError();
        return std::nullopt;
    }
    return QString::fromLocal8Bit(buffer);
}

std::optional<QStringList> resolveIPv4(const QString& host) {
    if (!startSockets()) return std::nullopt;
    addrinfo hints{};
    // Asking for IPv4 only is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.toLocal8Bit().constData(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    QStringList addresses;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        // The address lies in network byte order, so reading its bytes as they stand in memory
        // gives the dotted order on any processor: C0 A8 01 0A becomes 192.168.1.10.
        const auto* bytes = reinterpret_cast<const unsigned char*>(&address->sin_addr);
        const QString dotted = u"%1.%2.%3.%4"_s.arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
        // The resolver lists an address once per socket type it can serve; keep the first.
        if (!addresses.contains(dotted)) addresses.append(dotted);
    }
    freeaddrinfo(found);
    return addresses;
}

QStringList interfaceIPv4() {
    QStringList addresses;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            addresses.append(address.toString());
    }
    return addresses;
}

bool setSystemClock(const QDateTime& localTime) {
#ifdef Q_OS_WIN
    // SetLocalTime takes the wall-clock fields as they are, while clock_settime below needs
    // seconds since the epoch. Both paths drop the milliseconds, and both return false when the
    // account may not set the clock.
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    SYSTEMTIME st{};
    st.wYear = WORD(date.year());
    st.wMonth = WORD(date.month());
    st.wDay = WORD(date.day());
    st.wHour = WORD(time.hour());
    st.wMinute = WORD(time.minute());
    st.wSecond = WORD(time.second());
    return SetLocalTime(&st) != 0;
#else
    timespec moment{};
    moment.tv_sec = static_cast<time_t>(localTime.toSecsSinceEpoch());
    return clock_settime(CLOCK_REALTIME, &moment) == 0;
#endif
}

// Accepts a program owned by root or by this account that neither its group nor others may write:
// mode 0755 passes, 0775 does not. `why` is written only on refusal and must not be null.
bool safeToStart(const QString& path, QString* why) {
#ifdef Q_OS_UNIX
    const QFileInfo program(path);
    if (program.ownerId() != 0 && program.ownerId() != uint(geteuid())) {
        *why = path + QStringLiteral(" belongs to another account");
        return false;
    }
    if (program.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther)) {
        *why = path + QStringLiteral(" may be written by other accounts");
        return false;
    }
#else
    Q_UNUSED(path);
    Q_UNUSED(why);
#endif
    return true;
}

bool readableByOthers(const QString& path) {
#ifdef Q_OS_WIN
    // The counter is global to Qt, so it is raised for this one lookup and lowered again straight
    // after.
    ++qt_ntfs_permission_lookup;
#endif
    const QFileDevice::Permissions permissions = QFile::permissions(path);
#ifdef Q_OS_WIN
    --qt_ntfs_permission_lookup;
#endif
    if (permissions & QFileDevice::ReadOther) return true;
    if (!(permissions & QFileDevice::ReadGroup)) return false;
    // The group the installation gave the terminal's folder (the operators' accounts) is meant to read it.
    const QFileInfo file(path);
    // Group read counts only when the file's group is not its folder's: a 0640 file of group 100
    // gives false in a folder of group 100 and true in one of group 200.
    return file.groupId() != QFileInfo(file.absolutePath()).groupId();
}

ReadAccess readAccess(const QString& path) {
#ifdef Q_OS_UNIX
    // A folder the account may not look into hides whether the file is there: that is no missing file.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadAccess::Missing : ReadAccess::Unreadable;
    // access() lets the system decide, so group membership counts and not just the mode bits.
    return ::access(QFile::encodeName(path).constData(), R_OK) == 0 ? ReadAccess::Readable : ReadAccess::Unreadable;
#else
    if (!QFileInfo::exists(path)) return ReadAccess::Missing;
    return QFileInfo(path).isReadable() ? ReadAccess::Readable : ReadAccess::Unreadable;
#endif
}

// Sets the umask to 007 when the folder's group may write: a file then created with 0666 gets
// 0660. Otherwise the umask stays as it was and the result is false.
bool shareNewFilesWithGroup(const QString& folder) {
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0 || !(status.st_mode & S_IWGRP)) return false;
    // Others keep no access: conf.ini and the logs carry the plant's login and what the operators did.
    ::umask(S_IRWXO);
    return true;
#else
    Q_UNUSED(folder);
    return false;
#endif
}

// Adds group read and write and keeps the other bits, so 0600 becomes 0660 and 0644 becomes 0664.
// A failed chmod is not reported.
void shareWithFolderGroup(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat folderStatus {};
    struct stat status {};
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folderStatus) != 0 ||
        !(folderStatus.st_mode & S_IWGRP) || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return;
    // Only the owner may change the mode; another account's file stays as its owner left it.
    if (status.st_uid == ::geteuid()) ::chmod(QFile::encodeName(path).constData(), status.st_mode | S_IRGRP | S_IWGRP);
#else
    Q_UNUSED(path);
#endif
}

// Gives bare names, sorted, without descending into subfolders. In the folder's own group, an
// entry with mode 0664 is left out and one with 0644 is listed.
QStringList filesGroupCannotWrite(const QString& folder) {
    QStringList files;
#ifdef Q_OS_UNIX
    struct stat folderStatus {};
    if (::stat(QFile::encodeName(folder).constData(), &folderStatus) != 0 || !(folderStatus.st_mode & S_IWGRP))
        return files;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        struct stat status {};
        // lstat looks at the link itself, so links are passed over instead of being judged by
        // their target; an entry gone since the listing is passed over too.
        if (::lstat(QFile::encodeName(dir.filePath(name)).constData(), &status) != 0 || S_ISLNK(status.st_mode))
            continue;
        if (status.st_gid != folderStatus.st_gid || !(status.st_mode & S_IWGRP)) files << name;
    }
#else
    Q_UNUSED(folder);
#endif
    return files;
}

void returnFreedMemory() {
#if defined(__GLIBC__)
    // glibc may hold on to freed heap memory for reuse; this hands back what it can.
    malloc_trim(0);
#endif
}

QString singleInstanceLockPath() {
    QString user = qEnvironmentVariable("USER");
    // The account's name in the path gives each user a separate lock even where the temporary
    // folder is shared.
    if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
    return QDir(QDir::tempPath()).filePath(u"panel-terminal-"_s + user + u".lock"_s);
}

}  // namespace Platform

#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// What differs between Windows and the other systems the terminal runs on.
namespace Platform {

// The local host name; on failure nothing, with the system's error number in *errorNumber.
std::optional<QString> hostName(int* errorNumber);
// The host's IPv4 addresses in the resolver's order, dotted; nothing when the resolver does not answer.
std::optional<QStringList> resolveIPv4(const QString& host);
// The IPv4 addresses of this machine's network interfaces, loopback excluded.
QStringList interfaceIPv4();

// Sets the system clock to a local date and time. False when the system refuses (missing right).
bool setSystemClock(const QDateTime& localTime);

// Whether users other than the file's owner may read it: everyone, or a group other than that of the folder
// holding it (the group an installation gives the terminal's folder is the terminal's own accounts).
bool readableByOthers(const QString& path);

// Whether a program may be started without running what another account put there: it is this account's or the
// system's, and nobody else may write it. Otherwise false, with the reason in *why.
bool safeToStart(const QString& path, QString* why);

// Whether this account can read a file: Unreadable too where a folder on the way hides whether it is there.
enum class ReadAccess { Missing, Unreadable, Readable };
ReadAccess readAccess(const QString& path);

// The operators' accounts share the application folder through its group: where the folder is group-writable,
// what this process creates from now on is too (umask 007), so another operator's run can still append to the logs
// and write demo.db. False when the folder is not group-writable and nothing changed.
bool shareNewFilesWithGroup(const QString& folder);

// Gives a file this account made in a group-writable folder to the group to read and write, for a file whose
// maker chooses its own mode (SQLite makes its databases 0644, whatever the umask grants).
void shareWithFolderGroup(const QString& path);

// The files and folders in a group-writable `folder` that its group cannot write (another group, or no group
// write): another operator's account fails on them. Empty for a folder its group cannot write anyway.
QStringList filesGroupCannotWrite(const QString& folder);

// Where the one-running-copy lock of this user lives.
QString singleInstanceLockPath();

// Gives the memory the process freed back to the system (the C library keeps freed blocks for reuse otherwise, and a
// terminal that runs for weeks would hold its busiest moment's memory for good). Cheap; run when idle.
void returnFreedMemory();

}  // namespace Platform

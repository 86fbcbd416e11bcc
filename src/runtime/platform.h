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

// Whether users other than the file's owner may read it.
bool readableByOthers(const QString& path);

// Where the one-running-copy lock of this user lives.
QString singleInstanceLockPath();

}  // namespace Platform

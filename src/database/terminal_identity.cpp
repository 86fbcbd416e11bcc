/*
 * Finds out which address this terminal has, keeps a second copy from running and reads the
 * server's clock. The address comes from the host name through the resolver, with the network
 * interfaces as a fallback, and the queries for a terminal's machines and processes bind such an
 * address. CheckSingleInstance parks its lock in a static holder that ReleaseSingleInstance
 * empties. The clock is read through the shared database session, which therefore has to be usable
 * first.
 */
#include "database/terminal_identity.h"

#include <QLockFile>
#include <memory>

#include "database/db_session.h"
#include "platform/notifier.h"
#include "platform/platform.h"

using namespace Qt::StringLiterals;

namespace {

bool isLoopback(const QString& address) {
    return address.startsWith(u"127."_s);
}

QString lastNonLoopback(const QStringList& addresses) {
    // Walks from the end, so the first hit is the last usable address; an empty text means there
    // was none.
    for (auto it = addresses.crbegin(); it != addresses.crend(); ++it) {
        if (!isLoopback(*it)) return *it;
    }
    return {};
}

// Keeps the lock beyond CheckSingleInstance: a QLockFile local to that function would unlock as
// soon as it returned.
std::unique_ptr<QLockFile>& instanceLock() {
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

const QString kTerminalMachines =
    uR"(
SELECT equipment_code, equipment_name FROM B_EQUIPMENT WHERE ipaddress = ? ORDER BY equipment_code)"_s;

// The time rows can name a process repeatedly, hence DISTINCT; a process without a B_PROCESS row
// still appears, with a null name.
const QString kTerminalProcesses =
    uR"(
SELECT DISTINCT T.equipment_code, T.process_code, P.process_name
FROM B_EQUIPMENT E
INNER JOIN B_EQUIPMENT_TIME T ON T.equipment_code = E.equipment_code
LEFT JOIN B_PROCESS P ON P.process_code = T.process_code
WHERE E.ipaddress = ?
ORDER BY T.equipment_code, T.process_code)"_s;

const QString kServerClockQuery = u"SELECT {server_date} AS SDATE, {server_time} AS STIME"_s;

}  // namespace

QString PickTerminalAddress(const QStringList& resolved, const QStringList& interfaces) {
    if (QString address = lastNonLoopback(resolved); !address.isEmpty()) return address;
    if (QString address = lastNonLoopback(interfaces); !address.isEmpty()) return address;
    // Last resort: a loopback address rather than none.
    return resolved.isEmpty() ? QString() : resolved.last();
}

TerminalAddressLookup LookUpTerminalAddress() {
    TerminalAddressLookup lookup;
    int errorNumber = 0;
    const std::optional<QString> host = Platform::hostName(&errorNumber);
    if (!host) {
        // A number that is not negative brings a blank of its own, so 5 follows two blanks in the
        // message and -1 follows one.
        const QString number = errorNumber >= 0 ? u" "_s + QString::number(errorNumber) : QString::number(errorNumber);
        lookup.failure = u"Windows Sockets Error "_s + number;
        lookup.how = u"the host name could not be had"_s;
        return lookup;
    }
    lookup.hostName = host->trimmed();
    const std::optional<QStringList> resolved = Platform::resolveIPv4(lookup.hostName);
    if (!resolved || resolved->isEmpty()) {
        lookup.failure = u"Winsock.dll is not responding."_s;
        lookup.how = u"the resolver does not know the host name "_s + lookup.hostName;
        return lookup;
    }
    lookup.resolved = *resolved;
    lookup.interfaces = Platform::interfaceIPv4();
    lookup.address = PickTerminalAddress(lookup.resolved, lookup.interfaces);
    if (lookup.resolved.contains(lookup.address))
        lookup.how = u"the last address the resolver gives the host name "_s + lookup.hostName;
    else if (lookup.interfaces.contains(lookup.address))
        lookup.how = u"the resolver gives "_s + lookup.hostName +
                     u" only loopback addresses; the last network interface's address stands in"_s;
    else
        lookup.how =
            u"the resolver gives "_s + lookup.hostName + u" only loopback addresses and no interface has one"_s;
    return lookup;
}

QString GetTerminalIp() {
    const TerminalAddressLookup lookup = LookUpTerminalAddress();
    // After a failure the address is empty, so the caller gets an empty text once the message has
    // been shown.
    if (!lookup.failure.isEmpty()) ShowMessage(BoxIcon::None, kAppTitle, lookup.failure);
    return lookup.address;
}

DbStatement TerminalMachinesQuery(const QString& terminalIp) {
    return DbStatement(kTerminalMachines, {terminalIp});
}

DbStatement TerminalProcessesQuery(const QString& terminalIp) {
    return DbStatement(kTerminalProcesses, {terminalIp});
}

bool CheckSingleInstance() {
    auto lock = std::make_unique<QLockFile>(Platform::singleInstanceLockPath());
    // Age never makes the lock stale; only a lock whose process is gone is taken over.
    lock->setStaleLockTime(0);
    // Zero means a single attempt without waiting.
    if (lock->tryLock(0)) {
        instanceLock() = std::move(lock);
        return true;
    }
    ShowMessage(BoxIcon::Information, u"알림"_s, u"이미 실행중입니다."_s);
    return false;
}

void ReleaseSingleInstance() {
    // Destroying the QLockFile unlocks it; when no lock is held this does nothing.
    instanceLock().reset();
}

std::optional<QDateTime> ReadServerClock() {
    const std::optional<DbResult> result = DbSession::instance().queryDefaultDatabase(DbStatement(kServerClockQuery));
    if (!result) return std::nullopt;
    // The cuts drop what may follow, such as a time after the date or fractions of a second, since
    // fromString rejects text beyond its format: 13:05:09.123 is read as 13:05:09.
    const QDate date = QDate::fromString(result->text(u"SDATE"_s).left(10), u"yyyy-MM-dd"_s);
    const QTime time = QTime::fromString(result->text(u"STIME"_s).left(8), u"HH:mm:ss"_s);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time);
}

void SyncClockFromServer() {
    const std::optional<QDateTime> serverTime = ReadServerClock();
    // The embedded database runs on this PC: its clock is the PC's own.
    if (!serverTime || DbSession::instance().dialect().serverClockIsLocal()) return;
    Platform::setSystemClock(*serverTime);
}

/*
 * Finds out the terminal's address, keeps a second copy from running and sets the PC clock from
 * the server. CheckSingleInstance parks its lock in a static that ReleaseSingleInstance empties.
 * The clock functions need an open database session and read through that session's result, which
 * is closed again at the end.
 */
#include "runtime/terminal_identity.h"

#include <QLockFile>
#include <memory>

#include "runtime/db_session.h"
#include "runtime/notifier.h"
#include "runtime/platform.h"

using namespace Qt::StringLiterals;

namespace {

bool isLoopback(const QString& address) {
    return address.startsWith(u"127."_s);
}

QString lastNonLoopback(const QStringList& addresses) {
    for (auto it = addresses.crbegin(); it != addresses.crend(); ++it) {
        if (!isLoopback(*it)) return *it;
    }
    return {};
}

std::unique_ptr<QLockFile>& instanceLock() {
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

const QString kServerClockQuery = u"SELECT {server_date} AS SDATE, {server_time} AS STIME"_s;

}  // namespace

// The last address outside 127. wins, resolver before interfaces. If neither list has one, the
// last resolved address is returned, loopback or not, and an empty text only when nothing was
// resolved.
QString PickTerminalAddress(const QStringList& resolved, const QStringList& interfaces) {
    if (QString address = lastNonLoopback(resolved); !address.isEmpty()) return address;
    if (QString address = lastNonLoopback(interfaces); !address.isEmpty()) return address;
    return resolved.isEmpty() ? QString() : resolved.last();
}

QString GetTerminalIp() {
    int errorNumber = 0;
    const std::optional<QString> host = Platform::hostName(&errorNumber);
    if (!host) {
        // A number that is not negative gets a blank where the minus would stand, so 5 is shown
        // after two blanks and -1 after one.
        const QString number = errorNumber >= 0 ? u" "_s + QString::number(errorNumber) : QString::number(errorNumber);
        ShowMessage(BoxIcon::None, kAppTitle, u"Windows Sockets Error "_s + number);
        return {};
    }
    const std::optional<QStringList> resolved = Platform::resolveIPv4(host->trimmed());
    if (!resolved || resolved->isEmpty()) {
        ShowMessage(BoxIcon::None, kAppTitle, u"Winsock.dll is not responding."_s);
        return {};
    }
    return PickTerminalAddress(*resolved, Platform::interfaceIPv4());
}

bool CheckSingleInstance() {
    auto lock = std::make_unique<QLockFile>(Platform::singleInstanceLockPath());
    // Age never makes the lock stale; only a lock whose process is gone is taken over.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        // The lock must outlive this call, since destroying a QLockFile releases it.
        instanceLock() = std::move(lock);
        return true;
    }
    ShowMessage(BoxIcon::Information, u"알림"_s, u"이미 실행중입니다."_s);
    return false;
}

void ReleaseSingleInstance() {
    instanceLock().reset();
}

std::optional<QDateTime> ReadServerClock() {
    DbSession& session = DbSession::instance();
    std::optional<QDateTime> moment;
    if (session.openRecordset(DbStatement(kServerClockQuery), false)) {
        const DbResult& result = session.result();
        // Only the first 10 and 8 characters are parsed, so "08:15:30.123" is read as 08:15:30. If
        // either part does not parse, no time is returned.
        const QDate date = QDate::fromString(result.text(u"SDATE"_s).left(10), u"yyyy-MM-dd"_s);
        const QTime time = QTime::fromString(result.text(u"STIME"_s).left(8), u"HH:mm:ss"_s);
        if (date.isValid() && time.isValid()) moment = QDateTime(date, time);
    }
    session.closeResult();
    return moment;
}

void SyncClockFromServer() {
    const std::optional<QDateTime> serverTime = ReadServerClock();
    // The embedded database runs on this PC: its clock is the PC's own.
    if (!serverTime || DbSession::instance().dialect().serverClockIsLocal()) return;
    Platform::setSystemClock(*serverTime);
}

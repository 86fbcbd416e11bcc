/*
 * Checks what sets one terminal apart and keeps its time: the address it goes by, the lock that
 * admits a single running copy, and the clock read from the database server. Messages meant for
 * the operator land in a RecordingNotifier, so each test can tell a silent success from a reported
 * failure. The lock tests work in a temporary folder of their own.
 */
#include <gtest/gtest.h>

#include <QLockFile>
#include <QRegularExpression>

#include "database/db_session.h"
#include "database/terminal_identity.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

struct AddressCase {
    QStringList resolved;
    QStringList interfaces;
    QString expected;
};

TEST(TerminalIp, LastAddressOfTheResolverWins) {
    const QList<AddressCase> cases = {
        {{u"10.0.0.5"_s, u"192.168.1.20"_s}, {}, u"192.168.1.20"_s},
        {{u"192.168.1.20"_s, u"10.0.0.5"_s}, {u"172.16.0.9"_s}, u"10.0.0.5"_s},
        // Debian's hosts file gives the host name a loopback address.
        {{u"10.0.0.5"_s, u"127.0.1.1"_s}, {}, u"10.0.0.5"_s},
        {{u"127.0.1.1"_s}, {u"10.1.1.1"_s, u"10.2.2.2"_s}, u"10.2.2.2"_s},
        {{u"127.0.1.1"_s}, {}, u"127.0.1.1"_s},
        {{}, {}, u""_s},
    };
    for (const AddressCase& c : cases)
        EXPECT_EQ(PickTerminalAddress(c.resolved, c.interfaces), c.expected) << c.resolved.join(u',').toStdString();
}

TEST(TerminalIp, ThisMachineHasADottedAddressOrSaysWhy) {
    RecordingNotifier boxes;
    const QString address = GetTerminalIp();
    // Which branch runs depends on the network of the machine running the test; an empty address
    // must come with exactly one box, a found one with none.
    if (address.isEmpty()) {
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes()[0].text, u"Winsock.dll is not responding."_s);
    } else {
        EXPECT_TRUE(QRegularExpression(u"^\\d{1,3}(\\.\\d{1,3}){3}$"_s).match(address).hasMatch());
        EXPECT_TRUE(boxes.boxes().isEmpty());
    }
}

class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The lock path follows TMPDIR, so pointing it at the test's own folder keeps a terminal
        // really running on this machine out of the result.
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
    }
    void TearDown() override {
        // The lock is let go while its folder still exists; tmp is removed only when the fixture
        // is destroyed, after TearDown.
        ReleaseSingleInstance();
        qputenv("TMPDIR", oldTmp);
    }
    QTemporaryDir tmp;
    QByteArray oldTmp;
    RecordingNotifier boxes;
};

TEST_F(SingleInstanceTest, SecondCopyIsRefused) {
    QLockFile running(Platform::singleInstanceLockPath());
    ASSERT_TRUE(running.tryLock(0));
    EXPECT_TRUE(Platform::singleInstanceLockPath().startsWith(tmp.path()));

    EXPECT_FALSE(CheckSingleInstance());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].icon, BoxIcon::Information);
    EXPECT_EQ(boxes.boxes()[0].title, u"알림"_s);
    EXPECT_EQ(boxes.boxes()[0].text, u"이미 실행중입니다."_s);

    // With the other lock gone the same call succeeds, so the refusal came from the lock alone.
    running.unlock();
    EXPECT_TRUE(CheckSingleInstance());
}

TEST_F(SingleInstanceTest, CrashedCopyDoesNotBlockTheNextStart) {
    // The lock file a copy leaves behind when it dies: its process number no longer runs.
    WriteFileBytes(Platform::singleInstanceLockPath(),
                   "999999\npanel-terminal\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    // The host name in the file has to be this machine's: QLockFile can look up a process number
    // only on its own host.
    EXPECT_TRUE(CheckSingleInstance());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST(ServerClock, ReadFromTheDatabaseAndFailureLogged) {
    TempAppFolder app;
    RecordingNotifier boxes;
    {
        // The database lives only in this block, so the read after it has no server and must fail.
        TestDatabase database;
        const std::optional<QDateTime> server = ReadServerClock();
        ASSERT_TRUE(server);
        EXPECT_LT(std::abs(server->secsTo(QDateTime::currentDateTime())), 5);
        SyncClockFromServer();  // the embedded database's clock is this PC's: nothing to set, nothing shown
        EXPECT_TRUE(boxes.boxes().isEmpty());
    }
    // The fixed time decides both the log's file name, 202405.err, and the stamp on its first
    // line.
    TerminalClock::setFixed(QDateTime(QDate(2024, 5, 3), QTime(8, 0)));
    EXPECT_FALSE(ReadServerClock());
    const QString log = QString::fromLocal8Bit(ReadFileBytes(app.file(u"202405.err"_s)));
    EXPECT_TRUE(log.startsWith(u"[2024년05월03일 08시00분00초]\r\nERR NO("_s));
    EXPECT_FALSE(log.contains(u"ERR LOCATION"_s));
    // The fixed time is set through a static call and would otherwise carry over into later tests.
    TerminalClock::setReal();
}

}  // namespace

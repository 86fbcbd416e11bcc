#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>

#include "database/tables.h"
#include "platform/diagnostics.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

// Runs the program itself with a lock folder of its own, so runs of tests in parallel never meet.
class ProgramTest : public ::testing::Test {
  protected:
    struct Run {
        int exitCode = -1;
        QString output;
    };

    // `account`: another account's uid and gid to run it as (through setpriv), or none for this one.
    Run run(const QStringList& arguments, std::optional<std::pair<uint, uint>> account = std::nullopt) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TMPDIR"_s, lockDir.path());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        if (account)
            program.start(u"setpriv"_s,
                          QStringList{u"--reuid=%1"_s.arg(account->first), u"--regid=%1"_s.arg(account->second),
                                      u"--clear-groups"_s, QString::fromUtf8(PANEL_TERMINAL_PATH)} +
                              arguments);
        else
            program.start(QString::fromUtf8(PANEL_TERMINAL_PATH), arguments);
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished();
            ADD_FAILURE() << "the program did not end";
        }
        return {program.exitCode(), QString::fromLocal8Bit(program.readAll())};
    }

    QString lockPath() const {
        return lockDir.filePath(u"panel-terminal-"_s + qEnvironmentVariable("USER") + u".lock"_s);
    }

    QTemporaryDir appDir;
    QTemporaryDir lockDir;
};

TEST_F(ProgramTest, DemoStartsWithConfigurationAndEveryTable) {
    const QString screenshot = appDir.filePath(u"list.png"_s);
    const Run result = run({u"--demo"_s, u"--app-dir"_s, appDir.path(), u"--screenshot"_s, screenshot});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();

    const QByteArray conf = ReadFileBytes(appDir.filePath(u"conf.ini"_s));
    EXPECT_TRUE(conf.contains("[DB_SETTING]\r\nDBNAME=MES_TORVANEL\r\n")) << conf.toStdString();
    EXPECT_TRUE(conf.contains("[FTP_SETTING]\r\nFTPPort=21\r\n"));
    EXPECT_EQ(QFileInfo(appDir.filePath(u"conf.ini"_s)).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    SqlFile demo(appDir.filePath(u"demo.db"_s));
    for (const QString& table : Table::All())
        EXPECT_TRUE(
            demo.scalar(u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"_s, {table}).toInt() ==
            1)
            << table.toStdString();
    EXPECT_GT(demo.scalar(u"SELECT COUNT(*) FROM B_JAKUPJISI_MASTER WHERE jisi_date = ?"_s,
                          {QDate::currentDate().toString(u"yyyy-MM-dd"_s)})
                  .toInt(),
              0);

    const QImage picture(screenshot);
    EXPECT_FALSE(picture.isNull());
    EXPECT_FALSE(QFileInfo::exists(appDir.filePath(QDate::currentDate().toString(u"yyyyMM"_s) + u".err"_s)))
        << "a clean start logs nothing";
}

TEST_F(ProgramTest, SecondCopyEndsBeforeTouchingConfiguration) {
    QLockFile running(lockPath());
    ASSERT_TRUE(running.tryLock(0));
    const Run result = run({u"--demo"_s, u"--app-dir"_s, appDir.path(), u"--screenshot"_s, u"x.png"_s});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.output.contains(u"이미 실행중입니다."_s)) << result.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(appDir.filePath(u"conf.ini"_s)));
    EXPECT_FALSE(QFileInfo::exists(appDir.filePath(u"demo.db"_s)));
}

TEST_F(ProgramTest, UnreachableServerEndsWithTheServerMessage) {
    const Run result = run({u"--app-dir"_s, appDir.path(), u"--database"_s, appDir.filePath(u"missing.db"_s),
                            u"--screenshot"_s, u"x.png"_s});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains(u"데이타베이스를 OPEN 할수 없습니다."_s)) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(u"서버에 접속할 수 없습니다. 확인하여 주시기 바랍니다."_s));
}

TEST_F(ProgramTest, HelpNamesEveryOption) {
    const Run result = run({u"--help"_s});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.output.contains(u"Usage: panel-terminal [options]"_s)) << result.output.toStdString();
    EXPECT_FALSE(result.output.contains(u"<executable_name>"_s));
    for (const QString& option :
         {u"--app-dir"_s, u"--database"_s, u"--demo"_s, u"--screenshot"_s, u"--check"_s, u"--load-demo"_s})
        EXPECT_TRUE(result.output.contains(option)) << option.toStdString();
    EXPECT_EQ(run({u"--demo"_s, u"--database"_s, u"x.db"_s}).exitCode, 2);
    EXPECT_EQ(run({u"--load-demo"_s, u"--check"_s}).exitCode, 2);
}

// Every Qt program takes Qt's own options: a kiosk runs -platform eglfs or -platform wayland. The terminal leaves
// them to Qt and still reads its own around them.
TEST_F(ProgramTest, QtsOwnOptionsAreTakenBesideTheTerminalsOwn) {
    const QString screenshot = appDir.filePath(u"list.png"_s);
    const Run result =
        run({u"-platform"_s, u"offscreen"_s, u"--demo"_s, u"-style"_s, u"fusion"_s, u"--app-dir"_s, appDir.path(),
             u"-qwindowgeometry"_s, u"800x600+0+0"_s, u"--screenshot"_s, screenshot, u"-reverse"_s});
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_FALSE(QImage(screenshot).isNull());
    // Its own options still refuse what they should, and a word nobody knows is still refused.
    EXPECT_EQ(run({u"-platform"_s, u"offscreen"_s, u"--demo"_s, u"--database"_s, u"x.db"_s}).exitCode, 2);
    const Run unknown = run({u"-platfrom"_s, u"offscreen"_s});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.output.contains(u"Unknown option 'platfrom'"_s)) << unknown.output.toStdString();
}

// What the service manager sends to stop the terminal (SIGTERM), and Ctrl+C, end it as the operator's exit does:
// exit code 0 and the end line in the diagnostics log.
TEST_F(ProgramTest, StopSignalEndsTheTerminalCleanly) {
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        const QString name = signalNumber == SIGTERM ? u"SIGTERM"_s : u"SIGINT"_s;
        SCOPED_TRACE(name.toStdString());
        QFile::remove(appDir.filePath(kDiagnosticsFileName));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TMPDIR"_s, lockDir.path());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QString::fromUtf8(PANEL_TERMINAL_PATH), {u"--demo"_s, u"--app-dir"_s, appDir.path()});
        ASSERT_TRUE(program.waitForStarted());
        // The list shows its machines once the start is over and the event loop runs.
        QString log;
        QElapsedTimer waited;
        waited.start();
        while (!log.contains(u"machines"_s) && waited.elapsed() < 30000 && program.state() == QProcess::Running) {
            QTest::qWait(100);
            log = QString::fromUtf8(ReadFileBytes(appDir.filePath(kDiagnosticsFileName)));
        }
        ASSERT_TRUE(log.contains(u"machines"_s)) << log.toStdString() << program.readAll().toStdString();
        ::kill(pid_t(program.processId()), signalNumber);
        if (!program.waitForFinished(15000)) {
            program.kill();
            program.waitForFinished();
            FAIL() << "the terminal did not end";
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
        log = QString::fromUtf8(ReadFileBytes(appDir.filePath(kDiagnosticsFileName)));
        EXPECT_TRUE(log.contains(u"info terminal.start: "_s + name + u" asks the terminal to end"_s))
            << log.toStdString();
        EXPECT_TRUE(log.contains(u"info terminal.start: panel-terminal ends with exit code 0"_s)) << log.toStdString();
        QLockFile lock(lockPath());
        EXPECT_TRUE(lock.tryLock(0)) << "the lock is released";
    }
}

// The operators share the application folder through its group (setgid, group-writable, as the package makes it):
// what one account's run makes there another's can write, and the logs a first run began another appends to.
class SharedFolderTest : public ProgramTest {
  protected:
    static constexpr uint kGroup = 64711;  // the folder's group: no account of the system's has it
    static constexpr uint kOperator = 64712;
    static constexpr uint kOutsider = 64713;

    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as other accounts";
        // Other accounts reach the folder and the lock folder through the temporary folders.
        ::chmod(QFile::encodeName(appDir.path()).constData(), 0755);
        ::chmod(QFile::encodeName(lockDir.path()).constData(), 01777);
        folder = appDir.filePath(u"shared"_s);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, kGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02770), 0);
    }

    QString file(const QString& name) const { return QDir(folder).filePath(name); }
    static struct stat statusOf(const QString& path) {
        struct stat status {};
        ::stat(QFile::encodeName(path).constData(), &status);
        return status;
    }

    QString folder;
};

TEST_F(SharedFolderTest, FilesOneAccountMakesTheOthersWriteAndAppendTo) {
    // IT tries the demo as root first; then an operator runs it.
    const QStringList demo = {u"--demo"_s, u"--app-dir"_s, folder, u"--screenshot"_s, file(u"x.png"_s)};
    Run result = run(demo);
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    for (const QString& name : {u"demo.db"_s, kDiagnosticsFileName}) {
        const struct stat status = statusOf(file(name));
        EXPECT_EQ(status.st_gid, kGroup) << name.toStdString();
        EXPECT_EQ(status.st_mode & 0777, 0660u) << name.toStdString();
    }

    // The operator's run writes demo.db (the demo's work orders of a new day) and appends to root's log.
    SqlFile(file(u"demo.db"_s)).exec(u"DELETE FROM B_JAKUPJISI_MASTER"_s);
    result = run(demo, std::pair{kOperator, kGroup});
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    const QString log = QString::fromUtf8(ReadFileBytes(file(kDiagnosticsFileName)));
    EXPECT_EQ(log.count(u"panel-terminal ends with exit code 0"_s), 2) << log.toStdString();
    EXPECT_EQ(statusOf(file(kDiagnosticsFileName)).st_uid, 0u) << "appended to, not replaced";
    EXPECT_GT(SqlFile(file(u"demo.db"_s)).scalar(u"SELECT COUNT(*) FROM B_JAKUPJISI_MASTER"_s).toInt(), 0);

    // A file made outside the terminal that the group cannot write is named by the check.
    WriteFileBytes(file(u"notes.txt"_s), "by hand\n");
    ::chmod(QFile::encodeName(file(u"notes.txt"_s)).constData(), 0644);
    result = run({u"--check"_s, u"--demo"_s, u"--app-dir"_s, folder});
    EXPECT_TRUE(result.output.contains(u"note: the folder's group cannot write notes.txt:"_s))
        << result.output.toStdString();
    EXPECT_FALSE(result.output.contains(u"demo.db,"_s)) << result.output.toStdString();
}

// IT's first check on a new terminal: where conf.ini comes from when it is missing, and an account outside the
// folder's group is told it cannot read it, not that it is missing.
TEST_F(SharedFolderTest, CheckTellsAMissingConfFromOneItCannotRead) {
    Run result = run({u"--check"_s, u"--app-dir"_s, folder});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains(u"conf.ini does not exist"_s)) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(u"/doc/panel-terminal/conf.ini.example"_s)) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(u"Installing from the package"_s));

    WriteFileBytes(file(u"conf.ini"_s), "[DB_SETTING]\r\nIMIP=127.0.0.1,1\r\n");
    result = run({u"--check"_s, u"--app-dir"_s, folder}, std::pair{kOutsider, kOutsider});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains(u"conf.ini cannot be read by this account"_s)) << result.output.toStdString();
    EXPECT_FALSE(result.output.contains(u"does not exist"_s)) << result.output.toStdString();
}

// A short password is masked where it stands as a value, not as letters of the driver manager's words.
TEST_F(ProgramTest, CheckKeepsTheDriversWordsWholeWithAOneLetterPassword) {
    WriteFileBytes(appDir.filePath(u"conf.ini"_s), "[DB_SETTING]\r\nIMIP=127.0.0.1,1\r\nDBUSER=mes\r\nDBPWD=p\r\n");
    QTemporaryDir noDrivers;
    qputenv("ODBCSYSINI", QFile::encodeName(noDrivers.path()));
    qputenv("ODBCINI", QFile::encodeName(noDrivers.filePath(u"odbc.ini"_s)));
    const Run result = run({u"--check"_s, u"--app-dir"_s, appDir.path()});
    qunsetenv("ODBCSYSINI");
    qunsetenv("ODBCINI");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains(u"DBPWD=**** (set)"_s)) << result.output.toStdString();
    // The driver manager's own words come through whole.
    EXPECT_TRUE(result.output.contains(u"Can't open lib 'SQL Server'"_s)) << result.output.toStdString();
    EXPECT_EQ(result.output.count(u"****"_s), result.output.count(u"=****"_s)) << result.output.toStdString();
}

// A check that waits on a server that takes the connection and never answers shows, while it waits, which part it
// is on: read through a pipe as it comes.
TEST_F(ProgramTest, CheckShowsWhereItWaitsOnAServerThatNeverAnswers) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    int accepted = 0;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (silent.hasPendingConnections()) {
            silent.nextPendingConnection();  // kept open, unanswered, until the test ends
            ++accepted;
        }
    });
    const QString url = u"http://127.0.0.1:%1"_s.arg(silent.serverPort());
    WriteFileBytes(appDir.filePath(u"conf.ini"_s), "[UPDATE_SETTING]\r\nUpdateUrl=" + url.toUtf8() + "\r\n");
    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QString::fromUtf8(PANEL_TERMINAL_PATH), {u"--check"_s, u"--demo"_s, u"--app-dir"_s, appDir.path()});
    ASSERT_TRUE(program.waitForStarted());
    QString seen;
    QElapsedTimer waited;
    waited.start();
    while (accepted == 0 && waited.elapsed() < 20000 && program.state() == QProcess::Running) QTest::qWait(50);
    ASSERT_GT(accepted, 0) << "the check reached the update server";
    QTest::qWait(500);
    seen = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_EQ(program.state(), QProcess::Running) << "still waiting on the server";
    EXPECT_TRUE(seen.contains(u"\nDatabase\n"_s)) << seen.toStdString();
    EXPECT_TRUE(seen.trimmed().endsWith(u"\nUpdate server\n  asking "_s + url +
                                        u"/Torvanel/Panel_Torvanel_version.txt (waits up to 10 s) ..."_s))
        << seen.toStdString();
    if (!program.waitForFinished(30000)) program.kill();
    program.waitForFinished();
    seen += QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_TRUE(seen.contains(u"does not answer: the terminal ends at start"_s)) << seen.toStdString();
}

}  // namespace

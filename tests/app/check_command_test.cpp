#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include "database/demo_database.h"
#include "database/terminal_identity.h"
#include "platform/diagnostics.h"
#include "support/http_test_server.h"
#include "support/plant_fixture.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

const QString kDbPassword = u"Db-Pass-4711"_s;
const QString kSharePassword = u"Share-Pass-0815"_s;

// `panel-terminal --check` run as IT runs it, on a plant file of the test's own; the program waits in an event
// loop, so a test's HTTP server answers it meanwhile.
class CheckCommandTest : public ::testing::Test {
  protected:
    struct Run {
        int exitCode = -1;
        QString output;
    };

    void SetUp() override {
        QString error;
        ASSERT_TRUE(CreateSchemaDatabase(plantFile(), &error)) << error.toStdString();
        SqlFile sql(plantFile());
        Plant::AddProcess(sql, u"P010"_s, u"프레스"_s);
        Plant::AddEquipment(sql, u"R001"_s, u"프레스 1호기"_s, GetTerminalIp(), {u"P010"_s});
        writeConf({});
    }

    QString plantFile() const { return appDir.filePath(u"plant.db"_s); }

    void writeConf(const QStringList& extra) {
        QStringList lines = {u"[DB_SETTING]"_s,
                             u"DBNAME=MES_TORVANEL"_s,
                             u"IMIP=127.0.0.1,1"_s,
                             u"DBUSER=mes_terminal"_s,
                             u"DBPWD="_s + kDbPassword,
                             u"[SHARE_SETTING]"_s,
                             u"SharePath=//10.0.0.30/inspection"_s,
                             u"ShareUser=inspector"_s,
                             u"SharePass="_s + kSharePassword};
        lines << extra;
        WriteFileBytes(appDir.filePath(u"conf.ini"_s), lines.join(u"\r\n"_s).toUtf8() + "\r\n");
    }

    Run run(const QStringList& arguments, const QProcessEnvironment& extra = {}) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"QT_QPA_PLATFORM"_s);  // the check needs no display of any kind
        for (const QString& key : extra.keys()) environment.insert(key, extra.value(key));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::SeparateChannels);
        QEventLoop loop;
        QObject::connect(&program, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        program.start(QString::fromUtf8(PANEL_TERMINAL_PATH), arguments);
        loop.exec();
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
            ADD_FAILURE() << "the check did not end";
        }
        const QString output = QString::fromUtf8(program.readAllStandardOutput());
        for (const QString& secret : {kDbPassword, kSharePassword})
            EXPECT_FALSE(output.contains(secret)) << "a password was printed";
        return {program.exitCode(), output};
    }

    Run checkPlant() { return run({u"--check"_s, u"--app-dir"_s, appDir.path(), u"--database"_s, plantFile()}); }

    QTemporaryDir appDir;
};

TEST_F(CheckCommandTest, GoodSetUpIsReadyAndSaysWhatItFound) {
    const Run result = checkPlant();
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    for (const QString& expected :
         {u"panel-terminal 1.0 check"_s, u"DBPWD=**** (set)"_s, u"SharePass=**** (set)"_s, u"DBUSER=mes_terminal"_s,
          u"address: "_s + GetTerminalIp(), u"opened"_s, u"all 25 tables are there"_s,
          u"R001 프레스 1호기 - processes: P010 프레스"_s, u"1 machines"_s, u"no UpdateUrl"_s,
          u"READY: the terminal can start and list its work orders"_s})
        EXPECT_TRUE(result.output.contains(expected)) << expected.toStdString() << "\n" << result.output.toStdString();
    EXPECT_FALSE(QFile::exists(appDir.filePath(kDiagnosticsFileName))) << "a check leaves the terminal's log alone";
    EXPECT_TRUE(ReadFileBytes(appDir.filePath(u"conf.ini"_s)).contains("DBPWD=Db-Pass-4711\r\n[SHARE"))
        << "a check never writes conf.ini";
}

TEST_F(CheckCommandTest, BrokenSetUpsAreNamedAndFail) {
    struct Case {
        QString name;
        std::function<void()> breakIt;
        QString expected;
    };
    const QList<Case> cases = {
        {u"no machine"_s, [&] { SqlFile(plantFile()).exec(u"UPDATE B_EQUIPMENT SET ipaddress = '10.255.255.1'"_s); },
         u"PROBLEM: no equipment carries the address "_s + GetTerminalIp()},
        {u"missing table"_s, [&] { SqlFile(plantFile()).exec(u"DROP TABLE P_BADQTY"_s); },
         u"PROBLEM: tables missing or not readable by this login: P_BADQTY"_s},
        {u"missing file"_s, [&] { QFile::remove(plantFile()); }, u"PROBLEM: the database cannot be opened: "_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        SetUp();
        c.breakIt();
        const Run result = checkPlant();
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.output.contains(c.expected)) << result.output.toStdString();
        EXPECT_TRUE(result.output.contains(u"NOT READY: 1 problem(s)"_s)) << result.output.toStdString();
    }
}

TEST_F(CheckCommandTest, ServerThatDoesNotAnswerIsNamedWithTheDriversWordsAndNoPassword) {
#ifndef PANEL_ODBC_TEST_DIR
    GTEST_SKIP() << "no ODBC test drivers";
#else
    QProcessEnvironment odbc;
    odbc.insert(u"ODBCSYSINI"_s, QStringLiteral(PANEL_ODBC_TEST_DIR));
    const Run result = run({u"--check"_s, u"--app-dir"_s, appDir.path()}, odbc);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains(u"SQL Server 127.0.0.1,1, database MES_TORVANEL, login mes_terminal"_s))
        << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(u"PROBLEM: the database cannot be opened: error"_s))
        << result.output.toStdString();
    EXPECT_FALSE(result.output.contains(u"UID="_s)) << "the connection string is never shown";
#endif
}

TEST_F(CheckCommandTest, UpdateServerThatAnswersAndOneThatDoesNot) {
    HttpTestServer server;
    server.serve("/Torvanel/Panel_Torvanel_version.txt", {.body = "1.5,notes"});
    server.serve("/support/V100020_.TTF", {.body = QByteArray(100, 'f')});
    writeConf({u"[UPDATE_SETTING]"_s, u"UpdateUrl="_s + server.url(), u"SupportUrl="_s + server.url(u"/support"_s)});
    WriteFileBytes(appDir.filePath(u"Panel_Torvanel_version.txt"_s), "1.5\r\n");
    Run result = checkPlant();
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(u"Panel_Torvanel_version.txt: HTTP 200, published version 1.5"_s))
        << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(u"installed version: 1.5"_s));
    EXPECT_TRUE(result.output.contains(u"V100020_.TTF: 100 bytes"_s)) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(u"note: "_s + server.url(u"/support/"_s))) << "the template is missing";

    // Nobody listens on the port a closed server had.
    QString deadUrl;
    {
        HttpTestServer gone;
        deadUrl = gone.url();
    }
    writeConf({u"[UPDATE_SETTING]"_s, u"UpdateUrl="_s + deadUrl});
    result = checkPlant();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains(u"does not answer: the terminal ends at start"_s))
        << result.output.toStdString();
}

// What the check tells on demand, the terminal's own start leaves in its diagnostics log.
TEST_F(CheckCommandTest, TerminalStartWithoutServerLogsWhyAndNoPassword) {
#ifndef PANEL_ODBC_TEST_DIR
    GTEST_SKIP() << "no ODBC test drivers";
#else
    QTemporaryDir lockDir;
    QProcessEnvironment environment;
    environment.insert(u"ODBCSYSINI"_s, QStringLiteral(PANEL_ODBC_TEST_DIR));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"TMPDIR"_s, lockDir.path());
    const Run result =
        run({u"--app-dir"_s, appDir.path(), u"--screenshot"_s, appDir.filePath(u"x.png"_s)}, environment);
    EXPECT_EQ(result.exitCode, 1);

    const QString log = QString::fromUtf8(ReadFileBytes(appDir.filePath(kDiagnosticsFileName)));
    for (const QString& expected :
         {u"info terminal.start: panel-terminal 1.0 starts"_s, u"DBPWD=**** (set)"_s, u"SharePass=**** (set)"_s,
          u"info terminal.update: no update server is set"_s,
          u"warning terminal.database: cannot open SQL Server 127.0.0.1,1, database MES_TORVANEL, login mes_terminal"_s,
          u"Unable to connect"_s, u"warning terminal.start: the database cannot be opened; the terminal ends"_s,
          u"info terminal.start: panel-terminal ends with exit code 1"_s})
        EXPECT_TRUE(log.contains(expected)) << expected.toStdString() << "\n" << log.toStdString();
    for (const QString& secret : {kDbPassword, kSharePassword, u"UID="_s})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
#endif
}

}  // namespace

/*
 * Runs the built panel-terminal program as a child process and judges it from outside: by exit
 * code, printed text, run time, and the log and tables it leaves. The fixtures create a plant
 * database, release the test's own session to it and write a conf.ini into a temporary folder; a
 * test then changes what it needs and calls run(). An event loop turns while the program works, so
 * servers living in the test can answer it. Every run's output is searched for the known
 * passwords. Expectations branch on OnTestServer(), and tests that need an ODBC driver skip where
 * the build names none.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <memory>

#include "database/terminal_identity.h"
#include "platform/diagnostics.h"
#include "support/http_test_server.h"
#include "support/plant_fixture.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

// Unusual strings, so that finding one in the output means a password was printed and not some
// ordinary text.
const QString kDbPassword = u"Db-Pass-4711"_s;
const QString kSharePassword = u"Share-Pass-0815"_s;
const QString kWrongPassword = u"Wrong-Pass-1234"_s;

// A database server that takes every connection and then never says a word, as a hung server does.
class SilentServer {
  public:
    SilentServer() {
        // The handler runs only while an event loop turns, here the one in run(), so the count
        // grows during a run and not between runs.
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // The sockets stay open, children of the server, until the test ends.
            while (server_.hasPendingConnections()) {
                server_.nextPendingConnection();
                ++accepted_;
            }
        });
        // No port is given, so the system picks a free one; address() reads it back and is of use
        // only after this call.
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost)) << server_.errorString().toStdString();
    }
    QString address() const { return u"127.0.0.1,"_s + QString::number(server_.serverPort()); }
    // Counts from construction and is never reset, so a test with several runs compares it with
    // the value before the run.
    int accepted() const { return accepted_; }

  private:
    QTcpServer server_;
    int accepted_ = 0;
};

// The two kinds of server a terminal reaches, pointed at an address, with the ODBC driver each needs.
struct ServerOfKind {
    std::string name;
    QStringList dbSetting;  // conf.ini's [DB_SETTING] lines
    QString describes;      // how the terminal names it
    QString odbcFolder;     // the odbcinst.ini that registers its driver
};

// Holds only the kinds whose driver folder the build defines. It can be empty, and callers must
// then skip, or their loops would pass without testing anything.
QList<ServerOfKind> ServerKinds(const QString& address) {
    QList<ServerOfKind> kinds;
    // Shared by both kinds. No DBTYPE line is among them: the program takes such a conf.ini as SQL
    // Server, and PostgreSQL needs its own line added.
    const QStringList login = {u"DBNAME=MES_TORVANEL"_s, u"IMIP="_s + address, u"DBUSER=mes_terminal"_s,
                               u"DBPWD="_s + kDbPassword};
    const QString reached = address + u", database MES_TORVANEL, login mes_terminal"_s;
#ifdef PANEL_ODBC_TEST_DIR
    kinds.append({"SQL Server", login, u"SQL Server "_s + reached, QStringLiteral(PANEL_ODBC_TEST_DIR)});
#endif
#ifdef PANEL_PG_TEST_DIR
    kinds.append({"PostgreSQL", QStringList{u"DBTYPE=POSTGRESQL"_s} + login, u"PostgreSQL "_s + reached,
                  QStringLiteral(PANEL_PG_TEST_DIR)});
#endif
    return kinds;
}

// Returns just these two variables, which run() lays over the system's environment. ODBCSYSINI is
// the folder where the driver manager looks for odbcinst.ini; ODBCINI keeps the user's own data
// sources out of the test.
QProcessEnvironment OdbcDrivers(const QString& folder) {
    QProcessEnvironment environment;
    environment.insert(u"ODBCSYSINI"_s, folder);
    environment.insert(u"ODBCINI"_s, folder + u"/odbc.ini"_s);
    return environment;
}

// `panel-terminal --check` run as IT runs it, on a plant database of the test's own: an SQLite file named on the
// command line, or on the pg pass a database of the suite's server that conf.ini names. The program waits in an
// event loop, so a test's HTTP or silent server answers it meanwhile.
class CheckCommandTest : public ::testing::Test {
  protected:
    struct Run {
        int exitCode = -1;
        QString output;
        QString errors;
        // Wall-clock time from just before the program is started until its output has been read,
        // so start-up counts too and limits on it need some slack.
        qint64 tookMs = 0;
    };

    void SetUp() override {
        // BrokenSetUpsAreNamedAndFail calls SetUp() again within one test. The old plant is
        // dropped first, because the assignment alone would create the new one while the old still
        // exists.
        plant_.reset();
        plant_ = std::make_unique<TestDatabase>();
        DbSession::instance().release();  // the program reaches the database, not the test
        Plant::AddProcess(plant_->sql(), u"P010"_s, u"프레스"_s);
        // The machine gets this computer's own address, as the check looks for machines by it;
        // with another address the check reports that no equipment carries the terminal's address.
        Plant::AddEquipment(plant_->sql(), u"R001"_s, u"프레스 1호기"_s, GetTerminalIp(), {u"P010"_s});
        writeConf(plantDbSetting());
    }

    SqlFile& plantSql() { return plant_->sql(); }

    // conf.ini's [DB_SETTING] for the plant: on the pg pass the suite's server and the test's database; elsewhere
    // an address nobody listens on, as the SQLite file is named on the command line.
    QStringList plantDbSetting() const {
        // On the SQLite pass these values are not used to connect, but the check still prints
        // them: the good set-up test looks for DBUSER=mes_terminal.
        if (!OnTestServer())
            return {u"DBNAME=MES_TORVANEL"_s, u"IMIP=127.0.0.1,1"_s, u"DBUSER=mes_terminal"_s,
                    u"DBPWD="_s + kDbPassword};
        // On the server pass plant_->path() is the database's name, not a file path, which is why
        // it can serve as DBNAME.
        const TerminalConfig server = TestServerConfig(plant_->path());
        return {u"DBTYPE=POSTGRESQL"_s, u"DBNAME="_s + server.DBNAME, u"IMIP="_s + server.IMIP,
                u"DBUSER="_s + server.DBUSER, u"DBPWD="_s + server.DBPWD};
    }

    // Lines of `dbSetting` land in [DB_SETTING], so time-outs must be passed there. `extra`
    // follows the [SHARE_SETTING] lines, so it has to bring its own section header, as the update
    // test does with [UPDATE_SETTING].
    void writeConf(const QStringList& dbSetting, const QStringList& extra = {}) {
        QStringList lines = QStringList{u"[DB_SETTING]"_s} + dbSetting;
        lines << u"[SHARE_SETTING]"_s << u"SharePath=//10.0.0.30/inspection"_s << u"ShareUser=inspector"_s
              << u"SharePass="_s + kSharePassword << extra;
        WriteFileBytes(appDir.filePath(u"conf.ini"_s), lines.join(u"\r\n"_s).toUtf8() + "\r\n");
    }

    Run run(const QStringList& arguments, const QProcessEnvironment& extra = {}) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"QT_QPA_PLATFORM"_s);  // the check needs no display of any kind
        // Inserted after the removals above, so a caller that starts the real terminal can put
        // QT_QPA_PLATFORM=offscreen back.
        for (const QString& key : extra.keys()) environment.insert(key, extra.value(key));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::SeparateChannels);
        // A loop instead of a blocking wait: the HTTP and silent servers live in this thread, and
        // blocked they could not accept or answer the program's connections.
        QEventLoop loop;
        QObject::connect(&program, &QProcess::finished, &loop, &QEventLoop::quit);
        // Watchdog for a program that hangs. The loop ends on whichever comes first, the program's
        // end or these 60 seconds.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        QElapsedTimer took;
        took.start();
        program.start(QString::fromUtf8(PANEL_TERMINAL_PATH), arguments);
        loop.exec();
        // Still running here means the watchdog ended the loop. The wait after the kill lets the
        // exit code settle and keeps QProcess from being destroyed with a live child.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
            ADD_FAILURE() << "the program did not end";
        }
        const Run result{program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
                         QString::fromUtf8(program.readAllStandardError()), took.elapsed()};
        QStringList secrets = {kDbPassword, kSharePassword, kWrongPassword};
        // On the server pass conf.ini carries the login of the suite's server, so its password
        // must stay out of the output as well.
        if (OnTestServer()) secrets << TestServerConfig(plant_->path()).DBPWD;
        for (const QString& secret : secrets)
            EXPECT_FALSE(result.output.contains(secret) || result.errors.contains(secret)) << "a password was printed";
        return result;
    }

    // For runs against the plant. The tests of servers that do not answer build their own
    // arguments without --database, as the program would otherwise open the SQLite file and never
    // try conf.ini's address.
    QStringList checkArguments() const {
        QStringList arguments = {u"--check"_s, u"--app-dir"_s, appDir.path()};
        if (!OnTestServer()) arguments << u"--database"_s << plant_->path();
        return arguments;
    }
    Run checkPlant() { return run(checkArguments()); }

    // Stands in for the terminal's own folder: conf.ini, the version file and the diagnostics log
    // lie here. It outlives a repeated SetUp(), so what an earlier run left stays unless it is
    // rewritten or removed.
    QTemporaryDir appDir;
    std::unique_ptr<TestDatabase> plant_;
};

// Whether `lines` appear in `text` in this order.
::testing::AssertionResult InOrder(const QString& text, const QStringList& lines) {
    qsizetype at = 0;
    for (const QString& line : lines) {
        at = text.indexOf(line, at);
        if (at < 0)
            return ::testing::AssertionFailure() << "missing or out of order: " << line.toStdString() << "\n"
                                                 << text.toStdString();
        // Searching on from behind the match makes a repeated entry need a second occurrence: in
        // "a b a", {"a", "a"} matches at 0 and 4, while {"b", "b"} fails because nothing follows
        // the b at 2.
        at += line.size();
    }
    return ::testing::AssertionSuccess();
}

TEST_F(CheckCommandTest, GoodSetUpIsReadyAndSaysWhatItFound) {
    // Read before the run, to be compared byte for byte afterwards.
    const QByteArray conf = ReadFileBytes(appDir.filePath(u"conf.ini"_s));
    const Run result = checkPlant();
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    // Fragments that may stand anywhere in the output, in any order. "1 machines" and the R001
    // line come from the single machine and process that SetUp() adds.
    QStringList expected = {u"panel-terminal 1.0 check"_s,
                            u"DBPWD=**** (set)"_s,
                            u"SharePass=**** (set)"_s,
                            u"time-outs for this check: 10 s to connect to the server, 10 s for each statement"_s,
                            u"address: "_s + GetTerminalIp(),
                            u"opened in "_s,
                            u"all 25 tables are there"_s,
                            u"R001 프레스 1호기 - processes: P010 프레스"_s,
                            u"1 machines"_s,
                            u"no UpdateUrl"_s,
                            u"READY: the terminal can start and list its work orders"_s};
    if (OnTestServer())
        expected << u"DBTYPE=POSTGRESQL (PostgreSQL)"_s << u"ODBC driver 'PostgreSQL Unicode': "_s
                 << u"opening PostgreSQL "_s + TestServerConfig(plant_->path()).IMIP + u", database "_s +
                        plant_->path() + u", login panel"_s;
    else
        expected << u"DBUSER=mes_terminal"_s << u"opening SQLite file "_s + plant_->path();
    for (const QString& line : expected)
        EXPECT_TRUE(result.output.contains(line)) << line.toStdString() << "\n" << result.output.toStdString();
    EXPECT_FALSE(result.output.contains(u"note: DBNAME"_s)) << "a PostgreSQL installation names its own database";
    EXPECT_FALSE(QFile::exists(appDir.filePath(kDiagnosticsFileName))) << "a check leaves the terminal's log alone";
    EXPECT_EQ(ReadFileBytes(appDir.filePath(u"conf.ini"_s)), conf) << "a check never writes conf.ini";
}

// A broken plant database is named, with what the database said, and the check fails: on the suite's server the
// login and the database themselves can be wrong as well.
TEST_F(CheckCommandTest, BrokenSetUpsAreNamedAndFail) {
    struct Case {
        QString name;
        // Runs after a fresh SetUp() and before the check; it may damage the database or rewrite
        // conf.ini.
        std::function<void()> breakIt;
        QStringList expected;
        // The number the closing NOT READY line must give. A database without the plant's tables
        // counts 2: the missing tables, and the machines that then cannot be read.
        int problems = 1;
    };
    // Gives back a function instead of writing at once, so plantDbSetting() is read only when the
    // case runs and names the plant made for it. Key and value are captured by copy, as the
    // references end with this call. With DBNAME and "postgres" just the line starting "DBNAME="
    // is replaced; the rest of the login stays valid.
    const auto confWith = [&](const QString& key, const QString& value) {
        return [this, key, value] {
            QStringList setting = plantDbSetting();
            for (QString& line : setting) {
                if (line.startsWith(key + u'=')) line = key + u'=' + value;
            }
            writeConf(setting);
        };
    };
    QList<Case> cases = {
        {u"no machine"_s,
         [&] { plantSql().exec(u"UPDATE B_EQUIPMENT SET ipaddress = '10.255.255.1'"_s); },
         {u"PROBLEM: no equipment carries the address "_s + GetTerminalIp()}},
        {u"missing table"_s,
         [&] { plantSql().exec(u"DROP TABLE P_BADQTY"_s); },
         {u"PROBLEM: tables missing or not readable by this login: P_BADQTY"_s}},
    };
    if (OnTestServer()) {
        cases.append({u"wrong password"_s,
                      confWith(u"DBPWD"_s, kWrongPassword),
                      {u"PROBLEM: the database cannot be opened"_s, u"password authentication failed"_s}});
        cases.append({u"database that does not exist"_s,
                      confWith(u"DBNAME"_s, u"no_such_plant"_s),
                      {u"PROBLEM: the database cannot be opened"_s, u"\"no_such_plant\" does not exist"_s}});
        // The server's own maintenance database: there, but without the plant's tables.
        cases.append({u"database without the tables"_s,
                      confWith(u"DBNAME"_s, u"postgres"_s),
                      {u"PROBLEM: tables missing or not readable by this login: B_EQUIPMENT, B_EQUIPMENT_TIME"_s,
                       u"PROBLEM: the machines cannot be read"_s},
                      2});
    } else {
        // SQLite by itself can create a file that is missing; the case expects the program to
        // report it instead of opening an empty database.
        cases.append({u"missing file"_s,
                      [&] { QFile::remove(plant_->path()); },
                      {u"PROBLEM: the database cannot be opened"_s, u"database file not found"_s}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Each case starts from a whole plant and a good conf.ini. Without this, the damage of
        // earlier cases would add up and the exact problem count would not hold.
        SetUp();
        c.breakIt();
        const Run result = checkPlant();
        EXPECT_EQ(result.exitCode, 1);
        for (const QString& line : c.expected) EXPECT_TRUE(result.output.contains(line)) << result.output.toStdString();
        EXPECT_TRUE(result.output.contains(u"NOT READY: %1 problem(s)"_s.arg(c.problems)))
            << result.output.toStdString();
    }
}

TEST_F(CheckCommandTest, ServerThatDoesNotAnswerIsNamedWithTheDriversWordsAndNoPassword) {
#ifndef PANEL_ODBC_TEST_DIR
    GTEST_SKIP() << "no ODBC test drivers";
#else
    // Written anew because on the server pass SetUp() has named the suite's server. Without DBTYPE
    // this is SQL Server, on a port where nobody listens.
    writeConf({u"DBNAME=MES_TORVANEL"_s, u"IMIP=127.0.0.1,1"_s, u"DBUSER=mes_terminal"_s, u"DBPWD="_s + kDbPassword});
    const Run result =
        run({u"--check"_s, u"--app-dir"_s, appDir.path()}, OdbcDrivers(QStringLiteral(PANEL_ODBC_TEST_DIR)));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains(u"SQL Server 127.0.0.1,1, database MES_TORVANEL, login mes_terminal"_s))
        << result.output.toStdString();
    // The text stops before the number of seconds, which differs from run to run.
    EXPECT_TRUE(result.output.contains(u"PROBLEM: the database cannot be opened (gave up after "_s))
        << result.output.toStdString();
    EXPECT_FALSE(result.output.contains(u"UID="_s)) << "the connection string is never shown";
#endif
}

// A server that takes the connection and then never answers must not hold a check: it gives up after conf.ini's
// shorter time-out, and what it printed on its way says where it waited, even read through a pipe.
TEST_F(CheckCommandTest, SilentServerEndsTheCheckWithinItsTimeOut) {
    SilentServer server;
    const QList<ServerOfKind> kinds = ServerKinds(server.address());
    if (kinds.isEmpty()) GTEST_SKIP() << "no ODBC test drivers";
    for (const ServerOfKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // One value on each side of the check's own limit of 10 s: 2 is shorter and stands, while
        // 300 is cut to 10, as the expected time-outs line shows.
        writeConf(kind.dbSetting + QStringList{u"ConnectTimeout=2"_s, u"CommandTimeout=300"_s});
        const int acceptedBefore = server.accepted();
        const Run result = run({u"--check"_s, u"--app-dir"_s, appDir.path()}, OdbcDrivers(kind.odbcFolder));
        // Leaves 6 s beyond the 2 s time-out for starting and ending, yet stays under 10 s, so a
        // check that ignored ConnectTimeout would fail here.
        EXPECT_LT(result.tookMs, 8000);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_GT(server.accepted(), acceptedBefore) << "the connection reached the server";
        // The order matters: the "opening" line must come before the problem, since it tells where
        // the check was waiting.
        EXPECT_TRUE(
            InOrder(result.output,
                    {u"ConnectTimeout=2"_s, u"CommandTimeout=300"_s,
                     u"time-outs for this check: 2 s to connect to the server, 10 s for each statement"_s,
                     u"\nDatabase\n"_s, u"opening "_s + kind.describes + u", ODBC driver"_s, u"(waits up to 2 s) ..."_s,
                     u"PROBLEM: the database cannot be opened (gave up after "_s, u"NOT READY: 1 problem(s)"_s}));
    }
}

// The same server holds no terminal on its splash: the start ends within the time-out with the server message and
// the reason in the diagnostics log.
TEST_F(CheckCommandTest, SilentServerEndsTheStartWithinItsTimeOut) {
    SilentServer server;
    const QList<ServerOfKind> kinds = ServerKinds(server.address());
    if (kinds.isEmpty()) GTEST_SKIP() << "no ODBC test drivers";
    QTemporaryDir lockDir;
    for (const ServerOfKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        writeConf(kind.dbSetting + QStringList{u"ConnectTimeout=2"_s});
        // The log is removed between kinds, so each is judged by what its own start wrote.
        QFile::remove(appDir.filePath(kDiagnosticsFileName));
        QProcessEnvironment environment = OdbcDrivers(kind.odbcFolder);
        // Without --check the program is a real start with windows and needs a platform plugin;
        // offscreen gives it one without a display.
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"TMPDIR"_s, lockDir.path());
        const Run result =
            run({u"--app-dir"_s, appDir.path(), u"--screenshot"_s, appDir.filePath(u"x.png"_s)}, environment);
        // The splash waits a second before it opens the database.
        EXPECT_LT(result.tookMs, 9000);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.errors.contains(u"데이타베이스를 OPEN 할수 없습니다."_s)) << result.errors.toStdString();
        const QString log = QString::fromUtf8(ReadFileBytes(appDir.filePath(kDiagnosticsFileName)));
        EXPECT_TRUE(InOrder(log, {u"ConnectTimeout=2"_s, u"warning terminal.database: cannot open "_s + kind.describes,
                                  u"warning terminal.start: the database cannot be opened; the terminal ends"_s}));
    }
}

TEST_F(CheckCommandTest, UpdateServerThatAnswersAndOneThatDoesNot) {
    HttpTestServer server;
    // The published version is the part before the comma: "1.5,notes" is reported as 1.5.
    server.serve("/Torvanel/Panel_Torvanel_version.txt", {.body = "1.5,notes"});
    server.serve("/support/V100020_.TTF", {.body = QByteArray(100, 'f')});
    writeConf(plantDbSetting(),
              {u"[UPDATE_SETTING]"_s, u"UpdateUrl="_s + server.url(), u"SupportUrl="_s + server.url(u"/support"_s)});
    // The line ending is not part of the version: the check must report plain 1.5, equal to the
    // published one.
    WriteFileBytes(appDir.filePath(u"Panel_Torvanel_version.txt"_s), "1.5\r\n");
    Run result = checkPlant();
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(u"Panel_Torvanel_version.txt: HTTP 200, published version 1.5"_s))
        << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(u"installed version: 1.5"_s));
    EXPECT_TRUE(result.output.contains(u"V100020_.TTF: 100 bytes"_s)) << result.output.toStdString();
    // A support file the server does not have earns a note and no problem; the exit code above is
    // still 0.
    EXPECT_TRUE(result.output.contains(u"note: "_s + server.url(u"/support/"_s))) << "the template is missing";

    // Nobody listens on the port a closed server had.
    QString deadUrl;
    {
        HttpTestServer gone;
        deadUrl = gone.url();
    }
    writeConf(plantDbSetting(), {u"[UPDATE_SETTING]"_s, u"UpdateUrl="_s + deadUrl});
    result = checkPlant();
    // An update server that is set but dead fails the check, whereas a conf.ini with no UpdateUrl
    // passes, as the good set-up test shows.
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
    QProcessEnvironment environment = OdbcDrivers(QStringLiteral(PANEL_ODBC_TEST_DIR));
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
    // run() searches only what the program printed, so the log file needs its own search. "UID="
    // is a piece of an ODBC connection string and would reveal one that was logged, even with its
    // password masked.
    for (const QString& secret : {kDbPassword, kSharePassword, u"UID="_s})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
#endif
}

// `panel-terminal --load-demo` into the plant's empty tables: the server conf.ini names on the pg pass, an SQLite
// file named on the command line elsewhere.
class DemoLoad : public CheckCommandTest {
  protected:
    // Replaces the base SetUp() without calling it: that one adds a machine, and the load refuses
    // a plant that already has equipment.
    void SetUp() override {
        plant_ = std::make_unique<TestDatabase>();
        DbSession::instance().release();
        writeConf(plantDbSetting());
    }

    Run load() {
        QStringList arguments = {u"--load-demo"_s, u"--app-dir"_s, appDir.path()};
        if (!OnTestServer()) arguments << u"--database"_s << plant_->path();
        return run(arguments);
    }

    // The table name is joined into the statement as it is, so pass fixed names only.
    int count(const QString& table) { return plantSql().scalar(u"SELECT COUNT(*) FROM "_s + table).toInt(); }
};

TEST_F(DemoLoad, FillsAnEmptyPlantOnceAndTheCheckFindsItsMachines) {
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    Run result = load();
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_TRUE(InOrder(result.output, {u"terminal address (the demo machines get it): "_s + GetTerminalIp(),
                                        u"work orders of: "_s + today, u"loading into "_s, u"LOADED: "_s}));
    // DISTINCT folds equal addresses into one row, so this single entry proves that all demo
    // machines carry the terminal's address.
    EXPECT_EQ(plantSql().rows(u"SELECT DISTINCT ipaddress FROM B_EQUIPMENT"_s), QStringList{GetTerminalIp()});
    EXPECT_EQ(plantSql().scalar(u"SELECT COUNT(*) FROM B_JAKUPJISI_MASTER WHERE jisi_date = ?"_s, {today}).toInt(), 9);
    // Kept to compare after the second load, which must leave both tables as they were.
    const int processes = count(u"B_PROCESS"_s);
    const int orders = count(u"B_JAKUPJISI_MASTER"_s);
    EXPECT_EQ(processes, 4);

    result = checkPlant();
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_TRUE(InOrder(result.output, {u"R001 프레스 1호기 (400T) - processes: P010 프레스"_s,
                                        u"R006 분체 도장 부스 - processes: P040 도장"_s, u"6 machines"_s,
                                        u"READY: the terminal can start and list its work orders"_s}));

    // A plant with equipment never gets the made-up one on top.
    result = load();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains(u"NOT LOADED: The plant already has 6 equipment rows (B_EQUIPMENT)"_s))
        << result.output.toStdString();
    EXPECT_EQ(count(u"B_PROCESS"_s), processes);
    EXPECT_EQ(count(u"B_JAKUPJISI_MASTER"_s), orders);
}

// The demo plant goes in whole or not at all.
TEST_F(DemoLoad, FailedLoadWritesNothing) {
    // Makes inserts into one table fail with a text of the test's own, which must then turn up as
    // the reason the program prints.
    RefuseWrites(plantSql(), u"INSERT"_s, u"P_SANGSAN_MASTER"_s, u"no jobs here"_s);
    const Run result = load();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains(u"NOT LOADED: "_s)) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(u"no jobs here"_s)) << result.output.toStdString();
    for (const QString& table : {u"B_PROCESS"_s, u"B_EQUIPMENT"_s, u"B_PRODUCT_MASTER"_s, u"B_JAKUPJISI_MASTER"_s})
        EXPECT_EQ(count(table), 0) << table.toStdString();
}

TEST_F(DemoLoad, PlantWithoutItsTablesIsRefused) {
    if (OnTestServer()) {
        // The server's own maintenance database: there, but without the plant's tables.
        QStringList setting = plantDbSetting();
        // Only the database name changes, so the login still works and the refusal comes from the
        // missing tables.
        setting.replaceInStrings(u"DBNAME="_s + plant_->path(), u"DBNAME=postgres"_s);
        writeConf(setting);
    } else {
        // SQLite takes a file of zero bytes as a valid database without tables. Removing the file
        // alone would test a missing file, not missing tables.
        QFile::remove(plant_->path());
        WriteFileBytes(plant_->path(), QByteArray());
    }
    const Run result = load();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains(
        u"NOT LOADED: The plant's tables cannot be read (they must exist before the demo plant is loaded)"_s))
        << result.output.toStdString();
}

}  // namespace

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QSqlQuery>

#include "database/tables.h"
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

    Run run(const QStringList& arguments) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TMPDIR"_s, lockDir.path());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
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
    for (const QString& option :
         {u"--app-dir"_s, u"--database"_s, u"--demo"_s, u"--screenshot"_s, u"--check"_s, u"--load-demo"_s})
        EXPECT_TRUE(result.output.contains(option)) << option.toStdString();
    EXPECT_EQ(run({u"--demo"_s, u"--database"_s, u"x.db"_s}).exitCode, 2);
    EXPECT_EQ(run({u"--load-demo"_s, u"--check"_s}).exitCode, 2);
}

}  // namespace

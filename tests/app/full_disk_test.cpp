#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "platform/diagnostics.h"
#include "platform/small_disk.h"
#include "support/test_support.h"
#include "terminal_run.h"

using namespace Qt::StringLiterals;

namespace {

// An installer's conf.ini whose catalog was edited since and that lacks the FTP port: a start writes both.
const QByteArray kEditedConfig =
    "; terminal 7, line 2 - set up by IT\r\n[DB_SETTING]\r\nDBNAME=OTHER_CATALOG\r\nIMIP=10.0.0.10,1433\r\n"
    "DBUSER=mes_terminal\r\nDBPWD=the-password\r\n; the server of the new building from May\r\n";

// The terminal's application folder on a small disk of its own; the database, the screenshot and the lock lie
// elsewhere, on a disk with room, as a plant's database server does.
class FullDiskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(disk.ready()) << disk.whyNot().toStdString();
        WriteFileBytes(disk.file(u"conf.ini"_s), kEditedConfig);
        QFile::setPermissions(disk.file(u"conf.ini"_s), QFile::ReadOwner | QFile::WriteOwner);
    }

    TerminalRun start() {
        QFile::remove(screenshot());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TMPDIR"_s, elsewhere.path());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        return RunTerminalProgram(
            {u"--app-dir"_s, disk.path(), u"--database"_s, plant.path(), u"--screenshot"_s, screenshot()}, environment,
            60000);
    }
    QString screenshot() const { return elsewhere.filePath(u"list.png"_s); }

    // A start that found its database: the work order list was shown and saved.
    void expectStarted(const TerminalRun& run) {
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_FALSE(QImage(screenshot()).isNull()) << "the list was not shown";
        EXPECT_FALSE(run.output.contains(u"the-password"_s));
    }

    // Every file that was in the folder keeps its bytes: the logs may have grown by whole lines, nothing else.
    void expectKept(const QMap<QString, QByteArray>& before) {
        const QMap<QString, QByteArray> after = FolderContents(disk.path());
        for (auto file = before.begin(); file != before.end(); ++file) {
            SCOPED_TRACE(file.key().toStdString());
            ASSERT_TRUE(after.contains(file.key()));
            if (file.key() == u"conf.ini"_s)
                EXPECT_EQ(after[file.key()], file.value());
            else
                EXPECT_TRUE(after[file.key()].startsWith(file.value()));
        }
        for (auto file = after.begin(); file != after.end(); ++file) {
            SCOPED_TRACE(file.key().toStdString());
            EXPECT_FALSE(file.key().startsWith(u'.')) << "a new file was left beside the old one";
            if (file.key().endsWith(u".log"_s)) {
                EXPECT_TRUE(file.value().isEmpty() || file.value().endsWith('\n')) << "a line was cut";
            }
        }
    }

    SmallDisk disk{4 * 1024 * 1024};
    TestDatabase plant;
    QTemporaryDir elsewhere;
};

TEST_F(FullDiskTest, StartOnAFullDiskKeepsConfIniAndOpensTheDatabase) {
    ASSERT_GT(disk.fill(), 0);
    const QMap<QString, QByteArray> before = FolderContents(disk.path());

    const TerminalRun run = start();
    expectStarted(run);
    expectKept(before);
    // The log has no room for why conf.ini stayed as it was: standard error has it.
    EXPECT_TRUE(run.output.contains(u"conf.ini is left as it was"_s)) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(u"No space left on device"_s));
}

// The disk fills while the terminal works; at the next start its diagnostics log moves aside into the full disk
// and the start would write conf.ini again (IT edited the catalog meanwhile).
TEST_F(FullDiskTest, DiskThatFilledDuringWorkKeepsEveryFileAtTheNextStart) {
    expectStarted(start());
    const QByteArray written = ReadFileBytes(disk.file(u"conf.ini"_s));
    EXPECT_TRUE(written.contains("\r\nDBNAME=MES_TORVANEL\r\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("[FTP_SETTING]\r\nFTPPort=21\r\n"));
    EXPECT_TRUE(written.contains("DBPWD=the-password\r\n; the server of the new building from May\r\n"));

    WriteFileBytes(disk.file(u"conf.ini"_s), QByteArray(written).replace("MES_TORVANEL", "OTHER_CATALOG"));
    // A log one line short of its cap, so the start's first lines move it aside.
    QByteArray log = ReadFileBytes(disk.file(kDiagnosticsFileName));
    const QByteArray line = "2026-01-01 00:00:00.000 info terminal.save: an earlier line of the day\n";
    while (log.size() + line.size() < kDiagnosticsMaxBytes) log += line;
    WriteFileBytes(disk.file(kDiagnosticsFileName), log);
    ASSERT_GT(disk.fill(), 0);
    const QMap<QString, QByteArray> before = FolderContents(disk.path());

    const TerminalRun second = start();
    expectStarted(second);
    QMap<QString, QByteArray> moved = before;
    moved.insert(u"diagnostics.1.log"_s, moved.take(kDiagnosticsFileName));
    expectKept(moved);
}

}  // namespace

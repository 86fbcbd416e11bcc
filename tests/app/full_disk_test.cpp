#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "database/terminal_identity.h"
#include "platform/diagnostics.h"
#include "platform/small_disk.h"
#include "support/plant_fixture.h"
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

// The disk is full while the operator works: the job's journal has no room, and the job end still reaches the
// database, once; conf.ini keeps every byte.
TEST_F(FullDiskTest, SavesReachTheDatabaseWhileTheDiskIsFull) {
    const QString order = u"20240510001"_s;
    const QString job = u"20240510001001"_s;
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    SqlFile& sql = plant.sql();
    Plant::AddProcess(sql, u"P010"_s, u"프레스"_s);
    Plant::AddEquipment(sql, u"R001"_s, u"프레스 1호기"_s, GetTerminalIp(), {u"P010"_s});
    Plant::AddProduct(sql, u"W1"_s, u"W-1"_s, u"용접 프레임"_s, u"반제품"_s);
    Plant::AddRunningJob(sql,
                         {.prodNo = order,
                          .seq = order,
                          .process = u"P010"_s,
                          .equipment = u"R001"_s,
                          .product = u"W1"_s,
                          .date = today},
                         {.seq = order,
                          .opSeq = order,
                          .opSeqSub = job,
                          .process = u"P010"_s,
                          .equipment = u"R001"_s,
                          .product = u"W1"_s,
                          .qty = 0,
                          .badQty = 0,
                          .startDate = today,
                          .startTime = u"00:00"_s,
                          .endDate = u""_s,
                          .endTime = u""_s,
                          .workers = 2,
                          .employeeNo = u"E1"_s});
    ASSERT_GT(disk.fill(), 0);
    const QByteArray config = ReadFileBytes(disk.file(u"conf.ini"_s));

    const QString mark = elsewhere.filePath(u"ended"_s);
    const QString script = elsewhere.filePath(u"touches"_s);
    WriteFileBytes(script, QStringList{u"touch btnEquipment(0)"_s, u"touch btnEquipment2(0)"_s, u"cell ss 2 1"_s,
                                       u"touch btnDayReport"_s, u"expect lblOp_seq_sub "_s + job, u"touch lblOk_Cnt"_s,
                                       u"touch cmd3"_s, u"touch cmd7"_s, u"touch Command13"_s, u"expect lblOk_Cnt 37"_s,
                                       u"touch btnEnd"_s, u"expect Lb_msg 저장이 완료되었습니다."_s,
                                       u"touch Command14"_s, u"mark "_s + mark}
                               .join(u'\n')
                               .toUtf8());
    QProcess terminal;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TMPDIR"_s, elsewhere.path());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"PANEL_TOUCH_SCRIPT"_s, script);
    terminal.setProcessEnvironment(environment);
    terminal.setProcessChannelMode(QProcess::MergedChannels);
    terminal.start(QStringLiteral(PANEL_TERMINAL_PATH), {u"--app-dir"_s, disk.path(), u"--database"_s, plant.path()});
    ASSERT_TRUE(terminal.waitForStarted());
    const bool ended =
        QTest::qWaitFor([&] { return QFile::exists(mark) || terminal.state() == QProcess::NotRunning; }, 90000);
    terminal.terminate();
    terminal.waitForFinished(10000);
    const QString output = QString::fromLocal8Bit(terminal.readAll());
    ASSERT_TRUE(ended && QFile::exists(mark)) << output.toStdString();

    EXPECT_EQ(sql.rows(u"SELECT end_yn, QTY FROM B_JAKUPJISI_MASTER"_s), QStringList({u"3 | 37"_s}));
    EXPECT_EQ(sql.rows(u"SELECT QTY, Edate FROM P_SANGSAN_MASTER"_s), QStringList({u"37 | "_s + today}));
    EXPECT_EQ(sql.scalar(u"SELECT COUNT(*) FROM S_PRODUCT_STORE WHERE CULGO_TYPE = '재공품추가'"_s).toInt(), 1);
    EXPECT_EQ(ReadFileBytes(disk.file(u"conf.ini"_s)), config);
    EXPECT_TRUE(output.contains(u"No space left on device"_s)) << output.toStdString();
}

}  // namespace

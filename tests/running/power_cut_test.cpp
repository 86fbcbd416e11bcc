#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "database/db_session.h"
#include "database/terminal_identity.h"
#include "running/job_journal.h"
#include "support/plant_fixture.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

// The real terminal program, driven by a touch script (PANEL_TOUCH_SCRIPT), loses its power after the operator
// keyed a good count: it is killed without a chance to do anything more. Started again on the same database and
// application folder, it shows the count as restored, and its job end books it once.
namespace {

const QString kOrder = u"20240510001"_s;
const QString kJob = u"20240510001001"_s;

class PowerCutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        plant_ = std::make_unique<TestDatabase>();
        DbSession::instance().release();  // the terminal reaches the database, not the test
        SqlFile& sql = plant_->sql();
        const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        Plant::AddProcess(sql, u"P010"_s, u"프레스"_s);
        Plant::AddEquipment(sql, u"R001"_s, u"프레스 1호기"_s, GetTerminalIp(), {u"P010"_s});
        Plant::AddProduct(sql, u"W1"_s, u"W-1"_s, u"용접 프레임"_s, u"반제품"_s);
        Plant::AddProduct(sql, u"M1"_s, u"M-1"_s, u"강판"_s, u"원자재"_s);
        sql.exec(
            u"INSERT INTO B_BOM (bom_code, high_bom_code, product_code, usage) VALUES ('B1', '', 'W1', 1), "
            "('B2', 'B1', 'M1', 2)"_s);
        sql.exec(
            u"INSERT INTO S_PRODUCT_STORE (PRODUCT_CODE, lot_no, IPGO_SU, JEGO_SU, REG_DATE, CULGO_TYPE) VALUES "
            "('M1', 'K-01', 500, 500, '2024-05-01', '입고')"_s);
        // Started at midnight, so that its minutes are never negative whenever the test runs.
        Plant::AddRunningJob(sql,
                             {.prodNo = kOrder,
                              .seq = kOrder,
                              .process = u"P010"_s,
                              .equipment = u"R001"_s,
                              .product = u"W1"_s,
                              .date = today},
                             {.seq = kOrder,
                              .opSeq = kOrder,
                              .opSeqSub = kJob,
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
        if (OnTestServer()) {
            const TerminalConfig server = TestServerConfig(plant_->path());
            const QStringList conf = {
                u"[DB_SETTING]"_s,        u"DBTYPE=POSTGRESQL"_s,       u"DBNAME="_s + server.DBNAME,
                u"IMIP="_s + server.IMIP, u"DBUSER="_s + server.DBUSER, u"DBPWD="_s + server.DBPWD};
            WriteFileBytes(appDir.filePath(u"conf.ini"_s), conf.join(u"\r\n"_s).toUtf8() + "\r\n");
        }
    }

    // Starts the terminal with its fingers' lines; it has done them all once `mark` exists.
    void start(QProcess& terminal, const QStringList& touches, const QString& mark) {
        const QString script = scratch.filePath(mark + u".touches"_s);
        WriteFileBytes(script, (touches + QStringList{u"mark "_s + scratch.filePath(mark)}).join(u'\n').toUtf8());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TMPDIR"_s, lockDir.path());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"PANEL_TOUCH_SCRIPT"_s, script);
        terminal.setProcessEnvironment(environment);
        terminal.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments = {u"--app-dir"_s, appDir.path()};
        if (!OnTestServer()) arguments << u"--database"_s << plant_->path();
        terminal.start(QStringLiteral(PANEL_TERMINAL_PATH), arguments);
        ASSERT_TRUE(terminal.waitForStarted());
    }
    // True once the terminal did every line; false when it ended or the time ran out first.
    bool reached(QProcess& terminal, const QString& mark) {
        const QString file = scratch.filePath(mark);
        return QTest::qWaitFor([&] { return QFile::exists(file) || terminal.state() == QProcess::NotRunning; },
                               90000) &&
               QFile::exists(file);
    }
    // No warning, no clean-up, no flush: the power is gone.
    void cutPower(QProcess& terminal) {
        terminal.kill();
        terminal.waitForFinished();
    }

    // The operator's way from the list to the running job.
    const QStringList toTheJob = {u"touch btnEquipment(0)"_s, u"touch btnEquipment2(0)"_s, u"cell ss 2 1"_s,
                                  u"touch btnDayReport"_s, u"expect lblOp_seq_sub "_s + kJob};

    QTemporaryDir appDir;
    QTemporaryDir lockDir;
    QTemporaryDir scratch;
    std::unique_ptr<TestDatabase> plant_;
};

TEST_F(PowerCutTest, KeyedCountSurvivesAndIsBookedOnce) {
    SqlFile& sql = plant_->sql();
    {
        QProcess terminal;
        start(terminal,
              toTheJob + QStringList{u"touch lblOk_Cnt"_s, u"touch cmd3"_s, u"touch cmd7"_s, u"touch Command13"_s,
                                     u"expect lblOk_Cnt 37"_s},
              u"keyed"_s);
        ASSERT_TRUE(reached(terminal, u"keyed"_s)) << terminal.readAll().toStdString();
        cutPower(terminal);
    }
    EXPECT_EQ(sql.scalar(u"SELECT Qty FROM P_SANGSAN_MASTER"_s).toInt(), 0) << "nothing is booked before the end";
    EXPECT_TRUE(QFile::exists(QDir(appDir.path()).filePath(u"journal/"_s + kJob + u".json"_s)));

    {
        QProcess terminal;
        start(terminal,
              toTheJob + QStringList{u"expect lblOk_Cnt 37"_s, u"visible lblRestored"_s, u"touch btnEnd"_s,
                                     u"expect Lb_msg 저장이 완료되었습니다."_s, u"touch Command14"_s,
                                     u"expect lblOk_Cnt 0"_s},
              u"ended"_s);
        ASSERT_TRUE(reached(terminal, u"ended"_s)) << terminal.readAll().toStdString();
        cutPower(terminal);
    }
    EXPECT_EQ(sql.rows(u"SELECT Qty, end_yn FROM B_JAKUPJISI_MASTER"_s), QStringList({u"37 | 3"_s}));
    EXPECT_EQ(sql.rows(u"SELECT Qty FROM P_SANGSAN_MASTER WHERE Edate IS NOT NULL AND Edate <> ''"_s),
              QStringList({u"37"_s}));
    EXPECT_EQ(sql.rows(u"SELECT CULGO_TYPE, lot_no, COALESCE(IPGO_SU, CULGO_SU) FROM S_PRODUCT_STORE "
                       "WHERE CULGO_TYPE <> '입고' ORDER BY idx"_s),
              QStringList({u"재공품추가 | 240510/P010 | 37"_s, u"재공품소모 | K-01 | 74"_s}));
    EXPECT_EQ(sql.scalar(u"SELECT COUNT(*) FROM S_LOT_HISTORY"_s).toInt(), 1);
    EXPECT_EQ(QDir(appDir.filePath(JobJournal::kFolderName)).entryList(QDir::Files), QStringList())
        << "the end leaves nothing to restore";
}

}  // namespace

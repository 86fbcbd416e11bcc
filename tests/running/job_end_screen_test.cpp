#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/quality_dialogs.h"
#include "database/terminal_identity.h"
#include "platform/clock.h"
#include "quality/defect_dialog.h"
#include "quality/defect_entry.h"
#include "running/running_job_screen.h"
#include "running_screen_driver.h"
#include "support/plant_fixture.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

// The job end as the operator reaches it on the running screen, checked in the ledgers it writes.

namespace {

const QString kJob = u"20240510001001"_s;

// A work-in-process product W1 made from the material M1 (2 a piece), which has 500 in stock in lot K-01
// and 300 in lot K-02; its job on R001 runs since 08:00 with nothing counted yet.
class JobEndScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TerminalClock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(10, 0)));
        SqlFile& sql = db.sql();
        Plant::AddProcess(sql, u"P010"_s, u"프레스"_s);
        Plant::AddEquipment(sql, u"R001"_s, u"프레스 1호기"_s, GetTerminalIp(), {u"P010"_s});
        Plant::AddProduct(sql, u"W1"_s, u"W-1"_s, u"용접 프레임"_s, u"반제품"_s);
        Plant::AddProduct(sql, u"M1"_s, u"M-1"_s, u"강판"_s, u"원자재"_s);
        Plant::AddEmployee(sql, u"E1"_s, u"김하늘"_s);
        sql.exec(
            u"INSERT INTO B_BOM (bom_code, high_bom_code, product_code, usage) VALUES ('B1', '', 'W1', 1), "
            "('B2', 'B1', 'M1', 2)"_s);
        sql.exec(
            u"INSERT INTO S_PRODUCT_STORE (PRODUCT_CODE, lot_no, IPGO_SU, JEGO_SU, REG_DATE, CULGO_TYPE) VALUES "
            "('M1', 'K-01', 500, 500, '2024-05-01', '입고'), ('M1', 'K-02', 300, 800, '2024-05-02', '입고')"_s);
        sql.exec(u"INSERT INTO B_PROCESSBAD (ProcessBad_code, PROCESSBAD_NAME) VALUES ('BD01', '찍힘')"_s);
        sql.exec(u"INSERT INTO B_PROCESSBAD1 (processbad_code, process_code) VALUES ('BD01', 'P010')"_s);
        Plant::AddRunningJob(sql,
                             {.prodNo = u"20240510001"_s,
                              .seq = u"20240510001"_s,
                              .process = u"P010"_s,
                              .equipment = u"R001"_s,
                              .product = u"W1"_s,
                              .date = u"2024-05-10"_s},
                             {.seq = u"20240510001"_s,
                              .opSeq = u"20240510001"_s,
                              .opSeqSub = kJob,
                              .process = u"P010"_s,
                              .equipment = u"R001"_s,
                              .product = u"W1"_s,
                              .qty = 0,
                              .badQty = 0,
                              .startDate = u"2024-05-10"_s,
                              .startTime = u"08:00"_s,
                              .endDate = u""_s,
                              .endTime = u""_s,
                              .workers = 2,
                              .employeeNo = u"E1"_s});
        screen.show();
        open();
    }
    void TearDown() override { TerminalClock::setReal(); }

    void open() {
        screen.openJob(u"R001"_s, u"20240510001"_s, u"P010"_s, kJob);
        ASSERT_TRUE(screen.jobShown());
        TickClock(&screen);  // as a second passes on the floor
    }
    void enterGood(const QString& count) {
        TypeOnNextKeypad(count);
        QTest::mouseClick(Control(&screen, u"lblOk_Cnt"_s), Qt::LeftButton);
    }
    // The defect dialog of the running screen: the quantity of its one code, then 등록.
    void saveDefects(const QString& count) {
        OnNextModal([&](QWidget* shown) {
            auto* dialog = qobject_cast<DefectDialog*>(shown);
            if (!dialog) return;
            EnterOnKeypad(Grid(dialog), Grid(dialog)->columnOf(DefectEntry::kQuantity.text()), 1, Digits(count));
            QTest::mouseClick(Control(dialog, u"cmdSave"_s), Qt::LeftButton);
            if (dialog->isVisible()) dialog->reject();
        });
        QTest::mouseClick(Control(&screen, u"lblBad_Cnt"_s), Qt::LeftButton);
    }
    QString endJob() { return MessageOfNextTouch(Control(&screen, u"btnEnd"_s)); }

    int issued() {
        return db.sql()
            .scalar(
                u"SELECT COALESCE(SUM(CULGO_SU), 0) FROM S_PRODUCT_STORE WHERE CULGO_TYPE = '재공품소모' "
                "AND CULGO_NO_SUB = ?"_s,
                {kJob})
            .toInt();
    }
    QString status() { return db.sql().scalar(u"SELECT end_yn FROM B_JAKUPJISI_MASTER"_s).toString(); }

    // Every ledger row continues its product's running balance: the one before it plus what it moves.
    QStringList balanceBreaks() {
        QStringList breaks;
        QMap<QString, qint64> balance;
        for (const QString& row :
             db.sql().rows(u"SELECT PRODUCT_CODE, COALESCE(IPGO_SU, 0), COALESCE(CULGO_SU, 0), JEGO_SU, idx FROM "
                           "S_PRODUCT_STORE ORDER BY REG_DATE, idx"_s)) {
            const QStringList cells = row.split(u" | "_s);
            const qint64 expected = balance.value(cells[0]) + cells[1].toLongLong() - cells[2].toLongLong();
            if (cells[3].toLongLong() != expected)
                breaks << row + u" (expected "_s + QString::number(expected) + u")"_s;
            balance[cells[0]] = cells[3].toLongLong();
        }
        return breaks;
    }
    // The genealogy links the job's output to exactly the lots it issued, one row each.
    void expectGenealogyMatchesIssues() {
        QStringList issues = db.sql().rows(
            u"SELECT PRODUCT_CODE, lot_no FROM S_PRODUCT_STORE WHERE CULGO_TYPE = '재공품소모' AND CULGO_NO_SUB = ?"_s,
            {kJob});
        QStringList history = db.sql().rows(
            u"SELECT culgo_product_code, culgo_lot_no FROM S_LOT_HISTORY WHERE ipgo_no_sub = ?"_s, {kJob});
        issues.sort();
        history.sort();
        EXPECT_EQ(history, issues);
    }

    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
    RunningJobScreen screen{&QualityJobDialogs()};
};

TEST_F(JobEndScreenTest, TemporaryLotsOfTheJobIssueTheRequirementOnce) {
    db.sql().exec(
        u"CREATE TABLE [##TEMP_REAL_LOT] (product_code TEXT, op_seq_sub TEXT, lot_no TEXT, lot_su NUMERIC)"_s);
    db.sql().exec(u"INSERT INTO [##TEMP_REAL_LOT] VALUES ('M1', ?, 'T-1', 150), ('M1', ?, 'T-2', 150)"_s, {kJob, kJob});
    open();
    enterGood(u"100"_s);
    EXPECT_EQ(endJob(), u"저장이 완료되었습니다."_s);

    EXPECT_EQ(issued(), 200) << "requirement 100 x 2, once";
    EXPECT_EQ(db.sql().rows(u"SELECT lot_no, CULGO_SU, JEGO_SU FROM S_PRODUCT_STORE WHERE CULGO_TYPE = '재공품소모'"_s),
              QStringList({u"K-01 | 200 | 600"_s}));
    EXPECT_EQ(balanceBreaks(), QStringList());
    expectGenealogyMatchesIssues();
}

// Defects stored by the dialog consume material at the end, whether or not the screen was opened again.
TEST_F(JobEndScreenTest, SavedDefectsConsumeMaterialWithOrWithoutAReopen) {
    for (const bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "reopened" : "never reopened");
        db.sql().exec(u"UPDATE B_JAKUPJISI_MASTER SET end_yn = '2'"_s);
        db.sql().exec(u"UPDATE P_SANGSAN_MASTER SET Qty = 0, Bad_Qty = 0, Edate = '', Etime = ''"_s);
        db.sql().exec(u"DELETE FROM S_PRODUCT_STORE WHERE CULGO_TYPE <> '입고'"_s);
        db.sql().exec(u"DELETE FROM S_LOT_HISTORY"_s);
        db.sql().exec(u"DELETE FROM P_BADQTY"_s);
        open();
        enterGood(u"10"_s);
        saveDefects(u"3"_s);
        ASSERT_EQ(db.sql().scalar(u"SELECT Bad_Qty FROM P_SANGSAN_MASTER"_s).toInt(), 3);
        if (reopen) {
            open();
            EXPECT_EQ(FieldText(&screen, u"lblBad_Cnt"_s), u"3"_s);
            enterGood(u"10"_s);  // the good count waits on the screen until the end: entered again
        }
        EXPECT_EQ(endJob(), u"저장이 완료되었습니다."_s);
        EXPECT_EQ(issued(), 26) << "10 good and 3 defects, 2 a piece";
        EXPECT_EQ(balanceBreaks(), QStringList());
        expectGenealogyMatchesIssues();
    }
}

// Output already booked cannot be taken back by lowering the count: the end is refused and nothing moves;
// counted above it, only the rise is booked.
TEST_F(JobEndScreenTest, CountLoweredBelowTheBookedOneIsRefused) {
    db.sql().exec(u"UPDATE P_SANGSAN_MASTER SET Qty = 50"_s);
    open();
    enterGood(u"45"_s);
    EXPECT_EQ(endJob(), u"양품 수량은 이미 등록된 수량(50)보다 적을 수 없습니다."_s);
    EXPECT_EQ(status(), u"2"_s);
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM S_PRODUCT_STORE"_s).toInt(), 2) << "only the two receipts";
    EXPECT_EQ(FieldText(&screen, u"lblOp_seq_sub"_s), kJob) << "the operator corrects the count and ends again";

    enterGood(u"60"_s);
    EXPECT_EQ(endJob(), u"저장이 완료되었습니다."_s);
    EXPECT_EQ(db.sql().scalar(u"SELECT IPGO_SU FROM S_PRODUCT_STORE WHERE CULGO_TYPE = '재공품추가'"_s).toInt(), 10);
    EXPECT_EQ(issued(), 20);
    EXPECT_EQ(balanceBreaks(), QStringList());
    expectGenealogyMatchesIssues();
}

// A job end that cannot be booked says which field stops it, and writes nothing.
TEST_F(JobEndScreenTest, RefusedEndNamesTheFieldAndWritesNothing) {
    const struct {
        const char* name;
        const char* change;
        QString message;
    } cases[] = {
        {"worker count empty", "UPDATE P_SANGSAN_MASTER SET employee_Su = NULL", u"작업 인원이 입력되지 않았습니다."_s},
        {"no start date", "UPDATE P_SANGSAN_MASTER SET Sdate = ''",
         u"경과시간을 알 수 없습니다. 시작일자와 시작시간을 확인하십시오."_s},
        {"start after now", "UPDATE P_SANGSAN_MASTER SET Stime = '11:30'",
         u"경과시간이 0보다 작습니다. 시작시간과 종료시간을 확인하십시오."_s},
    };
    for (const auto& c : cases) {
        db.sql().exec(u"UPDATE P_SANGSAN_MASTER SET employee_Su = 2, Sdate = '2024-05-10', Stime = '08:00'"_s);
        db.sql().exec(QString::fromUtf8(c.change));
        open();
        enterGood(u"10"_s);
        QString shown;
        OnNextModal([&](QWidget* dialog) {
            shown = Control<QLabel>(dialog, u"Lb_msg"_s)->text();
            SaveScreenshot(dialog, u"job_end_refusal_%1.png"_s.arg(&c - cases));
            QTest::mouseClick(Control<QPushButton>(dialog, u"Command14"_s), Qt::LeftButton);
        });
        QTest::mouseClick(Control(&screen, u"btnEnd"_s), Qt::LeftButton);
        EXPECT_EQ(shown, c.message) << c.name;
        EXPECT_EQ(status(), u"2"_s) << c.name;
        EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM S_LOT_HISTORY"_s).toInt(), 0) << c.name;
        EXPECT_EQ(FieldText(&screen, u"lblOk_Cnt"_s), u"10"_s) << c.name;
    }
}

// A bill of materials whose requirement no ledger row can hold refuses the proposal; the end names the
// material and books nothing.
TEST_F(JobEndScreenTest, UsageBeyondRangeRefusesTheEndNamingTheMaterial) {
    // SQLite reads a number past the largest double as infinity; the server needs it named.
    const bool server = OnTestServer();
    const QString infinity = server ? u"'Infinity'"_s : u"9e999"_s;
    const QString minusInfinity = server ? u"'-Infinity'"_s : u"-9e999"_s;
    for (const QString& usage : {u"1e300"_s, infinity, minusInfinity, u"1e9"_s}) {
        db.sql().exec(u"UPDATE B_BOM SET usage = "_s + usage + u" WHERE bom_code = 'B2'"_s);
        open();
        enterGood(u"10"_s);
        EXPECT_EQ(endJob(), u"자재 M1의 소요량이 범위를 벗어났습니다. BOM을 확인하십시오."_s) << usage.toStdString();
        EXPECT_EQ(status(), u"2"_s) << usage.toStdString();
        EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM S_PRODUCT_STORE"_s).toInt(), 2) << usage.toStdString();
    }
}

// The minutes shown and stored are the job's own: never those of the job shown before it.
TEST_F(JobEndScreenTest, MinutesAreThoseOfTheJobShown) {
    EXPECT_EQ(FieldText(&screen, u"lblMin"_s), u"120분"_s);
    db.sql().exec(u"UPDATE P_SANGSAN_MASTER SET Sdate = ''"_s);
    open();
    EXPECT_EQ(FieldText(&screen, u"lblMin"_s), u""_s) << "unknown, not the 120 of before";

    // A night job with its end time entered: start 21:00 yesterday, end 05:00 today.
    db.sql().exec(u"UPDATE B_JAKUPJISI_MASTER SET juya_gubun = '0'"_s);
    db.sql().exec(u"UPDATE P_SANGSAN_MASTER SET Sdate = '2024-05-09', Stime = '21:00', Etime = '05:00'"_s);
    open();
    EXPECT_EQ(FieldText(&screen, u"lblMin"_s), u"480분"_s);
    SaveScreenshot(&screen, u"frm_S_dayReport_night_job.png"_s);
    enterGood(u"10"_s);
    EXPECT_EQ(endJob(), u"저장이 완료되었습니다."_s);
    EXPECT_EQ(db.sql().scalar(u"SELECT Min FROM P_SANGSAN_MASTER"_s).toInt(), 480);
}

}  // namespace

/*
 * Exercises the running job screen as an operator would, clicking named labels and buttons and
 * then comparing what the fields show with what the database holds. One plain test checks the
 * elapsed minute arithmetic with explicit times; the others share a fixture that fixes the
 * terminal clock and plants one open job, S1 on equipment R001. A test opens the job on the
 * screen, prepares the answer to the next modal dialog, and only then clicks the control that
 * opens it, because the click returns after the dialog has closed. Faults are provoked by renaming
 * or dropping tables after the job has loaded.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "app/quality_dialogs.h"
#include "database/db_session.h"
#include "database/terminal_identity.h"
#include "platform/clock.h"
#include "running/running_job.h"
#include "running/running_job_screen.h"
#include "running_screen_driver.h"
#include "support/plant_fixture.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

// With no end the minutes run to the given now, cut to whole minutes, so 08:59:59 still gives 59.
// With an end, now plays no part: 08:00 to 17:30 is 570 although it is already 20:00. An end
// earlier than the start belongs to the next day, so 21:00 to 05:00 is 480, while an equal end is
// 0 and not a full day. A now before the start is not wrapped and gives -30. Text that is no time
// of day gives no value.
TEST(ElapsedMinutes, MinuteBoundariesFromTheStart) {
    const QDate may10(2013, 5, 10);
    const struct {
        QString start;
        QString end;
        QDateTime now;
        std::optional<qint64> minutes;
    } cases[] = {
        {u"08:00"_s, u""_s, QDateTime(may10, QTime(8, 59, 59)), 59},
        {u"08:00"_s, u""_s, QDateTime(may10, QTime(9, 0, 0)), 60},
        {u"08:00"_s, u""_s, QDateTime(may10.addDays(1), QTime(1, 30, 0)), 1050},
        {u"08:00"_s, u""_s, QDateTime(may10, QTime(7, 30, 0)), -30},  // a start set after now
        {u"08:00"_s, u"17:30"_s, QDateTime(may10, QTime(20, 0)), 570},
        {u"08:00"_s, u"08:00"_s, QDateTime(may10, QTime(20, 0)), 0},
        // Past midnight: a night shift, and a day job that ran late.
        {u"21:00"_s, u"05:00"_s, QDateTime(may10, QTime(22, 0)), 480},
        {u"21:15"_s, u"00:00"_s, QDateTime(may10.addDays(1), QTime(0, 5)), 165},
        {u"8시"_s, u""_s, QDateTime(may10, QTime(9, 0)), std::nullopt},
        {u"08:00"_s, u"17:75"_s, QDateTime(may10, QTime(9, 0)), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunningJob::ElapsedMinutes(u"2013-05-10"_s, c.start, c.end, c.now), c.minutes)
            << c.start.toStdString() << " to " << c.end.toStdString();
    // A missing start date gives no value either, even with a good start time and clock.
    EXPECT_EQ(RunningJob::ElapsedMinutes(u""_s, u"08:00"_s, u""_s, QDateTime(may10, QTime(9, 0))), std::nullopt);
}

// Gives each test a fresh database with one process, two pieces of equipment, one product, one
// employee and a single running job. R001 carries the order and the job; R002 has neither, so
// tests use it for the case of a screen without a job.
class RunningJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Half past nine is 90 minutes after the planted job's start at 08:00, which is the figure
        // the minute checks expect.
        TerminalClock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(9, 30)));
        SqlFile& sql = db.sql();
        // Both pieces of equipment are registered under this machine's own address, as the
        // terminal the screen runs on.
        const QString ip = GetTerminalIp();
        Plant::AddProcess(sql, u"P010"_s, u"프레스"_s);
        Plant::AddEquipment(sql, u"R001"_s, u"프레스 1호기"_s, ip, {u"P010"_s});
        Plant::AddEquipment(sql, u"R002"_s, u"프레스 2호기"_s, ip, {u"P010"_s});
        Plant::AddProduct(sql, u"F1"_s, u"DR-100"_s, u"앞문"_s);
        Plant::AddEmployee(sql, u"E1"_s, u"김하늘"_s);
        // 100 ordered less 30 good and 5 bad leaves the 65 shown as remaining. The shift is a null
        // value, and the screen is expected to show the day shift for it.
        addRunningOrder(u"S1"_s, u"R001"_s, 100, 30, 5, QVariant());
        // The job's own 12 good and 3 bad are separate from the order's 30 and 5. The end time is
        // empty, so the minutes follow the clock.
        Plant::AddJob(sql, {.seq = u"S1"_s,
                            .opSeq = u"20240510001"_s,
                            .opSeqSub = u"20240510001001"_s,
                            .equipment = u"R001"_s,
                            .qty = 12,
                            .badQty = 3,
                            .startDate = u"2024-05-10"_s,
                            .startTime = u"08:00"_s,
                            .endTime = u""_s,
                            .workers = 2,
                            .employeeNo = u"E1"_s});
    }
    // The fixed time is set through a static call and outlives the fixture, so it has to be undone
    // or later tests in the same process would still read 09:30.
    void TearDown() override { TerminalClock::setReal(); }

    // Uses one text as both production number and sequence. The status "2" is what the job end
    // tests later look for in end_yn to prove that the order was left alone.
    void addRunningOrder(const QString& seq, const QString& equipment, int order, int qty, int bad,
                         const QVariant& shift) {
        Plant::WorkOrder w;
        w.prodNo = seq;
        w.seq = seq;
        w.process = u"P010"_s;
        w.equipment = equipment;
        w.product = u"F1"_s;
        w.date = u"2024-05-10"_s;
        w.status = u"2"_s;
        w.shift = shift;
        w.orderQty = order;
        w.qty = qty;
        w.badQty = bad;
        Plant::AddWorkOrder(db.sql(), w);
    }

    // Members are built from top to bottom and destroyed in reverse, so the folder and the
    // notifier exist before the database and outlast it.
    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
};

TEST_F(RunningJobTest, OpeningAJobFillsItsFields) {
    RunningJobScreen screen{&QualityJobDialogs()};
    screen.openJob(u"R001"_s, u"S1"_s, u"P010"_s, u"20240510001001"_s);
    EXPECT_EQ(FieldText(&screen, u"lblOp_seq_sub"_s), u"20240510001001"_s);
    EXPECT_EQ(FieldText(&screen, u"lbl_jakupjisi_num"_s), u"S1"_s);
    EXPECT_EQ(FieldText(&screen, u"lbl_juya"_s), u"주간"_s);
    // This is the order's remainder, 100 - 30 - 5, whereas the good, bad and total counts below
    // come from the job: 12 + 3 = 15.
    EXPECT_EQ(FieldText(&screen, u"lblJisi_Cnt"_s), u"65"_s);
    EXPECT_EQ(FieldText(&screen, u"lblOk_Cnt"_s), u"12"_s);
    EXPECT_EQ(FieldText(&screen, u"lblBad_Cnt"_s), u"3"_s);
    EXPECT_EQ(FieldText(&screen, u"lblBad_Cnt2"_s), u"0"_s) << "no end has booked the stored defects yet";
    EXPECT_EQ(FieldText(&screen, u"lblJakup_Cnt"_s), u"15"_s);
    EXPECT_EQ(FieldText(&screen, u"lblEmployee_name"_s), u"김하늘"_s);
    EXPECT_EQ(FieldText(&screen, u"lblProduct_Gubun"_s), u"완제품"_s);
    EXPECT_EQ(FieldText(&screen, u"lblWC_name"_s), u"프레스 (프레스 1호기)"_s);
    EXPECT_EQ(FieldText(&screen, u"lbl_okcnt2"_s), u"12"_s);
    EXPECT_TRUE(TotalsRefreshing(&screen));
    EXPECT_EQ(Control<TouchButton>(&screen, u"btnEquipment2(0)"_s)->color(), ButtonColor::Selected);
    EXPECT_FALSE(Control(&screen, u"btnEquipment2(1)"_s)->isVisibleTo(&screen)) << "R002 runs no work order";

    // The tick is fired by hand, so the test need not wait a real second for the minutes to be
    // worked out.
    TickClock(&screen);
    EXPECT_EQ(FieldText(&screen, u"lblMin"_s), u"90분"_s);
}

// The material grid takes the bill of materials query's rows by position: both forms of the query name their
// columns as the grid does, in the same order.
TEST_F(RunningJobTest, MaterialGridColumnsAreThoseOfTheBillOfMaterialsQuery) {
    RunningJobScreen screen{&QualityJobDialogs()};
    const QStringList gridColumns = ColumnIds(Grid(&screen));
    // Checked first so that a grid without columns cannot pass by matching a result that has none.
    ASSERT_EQ(gridColumns.size(), 11);
    // Created by hand so that the form of the query with temporary lots can run. It stays empty
    // because only the column names are compared.
    db.sql().exec(
        u"CREATE TABLE [##TEMP_REAL_LOT] (product_code TEXT, op_seq_sub TEXT, lot_no TEXT, lot_su NUMERIC)"_s);
    for (const bool withTempLots : {false, true}) {
        const std::optional<DbResult> rows =
            DbQuery(BillOfMaterialsQuery(u"F1"_s, u"20240510001001"_s, withTempLots), u"x"_s);
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->columns(), gridColumns) << (withTempLots ? "with" : "without") << " temporary lots";
    }
}

// What the screen sends does not grow with the job's materials: opening it and a count change send as many
// statements for one material as for six, and a count change proposes from the bill of materials it holds.
TEST_F(RunningJobTest, ReadsDoNotGrowWithTheMaterials) {
    // Each material gets one lot of 100, named after its number, so M3 should be proposed from
    // K-3.
    for (int i = 1; i <= 6; ++i) {
        const QString code = u"M%1"_s.arg(i);
        Plant::AddProduct(db.sql(), code, code, u"자재"_s, u"원자재"_s);
        db.sql().exec(
            u"INSERT INTO S_PRODUCT_STORE (PRODUCT_CODE, lot_no, IPGO_SU, JEGO_SU, REG_DATE) VALUES "
            "(?, ?, 100, 100, '2024-05-01')"_s,
            {code, u"K-%1"_s.arg(i)});
    }
    QStringList sent;
    SetStatementObserver([&](const QString& text, const QVariantList&) { sent.append(text); });
    QList<qsizetype> opening, counting;
    for (const int materials : {1, 6}) {
        // Each pass rebuilds the bill from nothing: a root row for F1 and below it one or six
        // materials with a usage of 2.
        db.sql().exec(u"DELETE FROM B_BOM"_s);
        db.sql().exec(u"INSERT INTO B_BOM (bom_code, high_bom_code, product_code, usage) VALUES ('B0', '', 'F1', 1)"_s);
        for (int i = 1; i <= materials; ++i)
            db.sql().exec(u"INSERT INTO B_BOM (bom_code, high_bom_code, product_code, usage) VALUES (?, 'B0', ?, 2)"_s,
                          {u"B%1"_s.arg(i), u"M%1"_s.arg(i)});
        RunningJobScreen screen{&QualityJobDialogs()};
        screen.show();
        // Cleared after the setup and the building of the screen, so the size read below counts
        // only what opening the job sends.
        sent.clear();
        screen.openJob(u"R001"_s, u"S1"_s, u"P010"_s, u"20240510001001"_s);
        opening.append(sent.size());
        // The bill changes after the load: the count change proposes from the bill the load read.
        db.sql().exec(u"DELETE FROM B_BOM WHERE bom_code = 'B1'"_s);
        sent.clear();
        TypeOnNextKeypad(u"20"_s);
        QTest::mouseClick(Control(&screen, u"lblOk_Cnt"_s), Qt::LeftButton);
        counting.append(sent.size());
        EXPECT_FALSE(sent.join(u" "_s).contains(u"B_BOM"_s)) << materials;

        // M1's row has just been deleted from the bill, so a fresh read would miss it. The full
        // row count shows that the count change worked from the rows already loaded.
        ASSERT_EQ(Grid(&screen)->rowCount(), materials);
        for (int i = 1; i <= materials; ++i) {
            EXPECT_EQ(CellText(&screen, MaterialColumn::kLotNo, i), u"K-%1"_s.arg(i)) << materials;
            EXPECT_EQ(CellText(&screen, MaterialColumn::kInputQuantity, i), u"22"_s) << materials;
        }
    }
    SetStatementObserver(nullptr);
    // The two passes are compared with each other and not with a fixed number, so a new statement
    // is allowed as long as it is not sent once per material.
    EXPECT_EQ(opening[0], opening[1]);
    EXPECT_EQ(counting[0], counting[1]);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// Zero is shown only when the good count alone passes the order: 120 good of 100 would leave -25
// and shows 0. With 98 good and 5 bad the order is not overproduced, and the defects take the
// remainder to 100 - 98 - 5 = -3, which is shown as it is.
TEST_F(RunningJobTest, RemainingQuantityNeverCountsBelowZeroOnceOverproduced) {
    const struct {
        int qty;
        int bad;
        QString remaining;
    } cases[] = {{30, 5, u"65"_s}, {120, 5, u"0"_s}, {98, 5, u"-3"_s}};
    RunningJobScreen screen{&QualityJobDialogs()};
    for (const auto& c : cases) {
        // Needs no condition because the fixture holds a single order. Opening the job again on
        // the same screen is what reads the new totals.
        db.sql().exec(u"UPDATE B_JAKUPJISI_MASTER SET QTY = ?, bad_QTY = ?"_s, {c.qty, c.bad});
        screen.openJob(u"R001"_s, u"S1"_s, u"P010"_s, u"20240510001001"_s);
        EXPECT_EQ(FieldText(&screen, u"lblJisi_Cnt"_s), c.remaining) << c.qty;
    }
}

TEST_F(RunningJobTest, JobOfAnotherEquipmentClearsTheScreen) {
    RunningJobScreen screen{&QualityJobDialogs()};
    screen.openJob(u"R001"_s, u"S1"_s, u"P010"_s, u"20240510001001"_s);
    // The job runs on R001, so asking for it under R002 finds no match. It is opened second on the
    // same screen so that values left over from the first job would be noticed.
    screen.openJob(u"R002"_s, u"S1"_s, u"P010"_s, u"20240510001001"_s);
    EXPECT_TRUE(FieldText(&screen, u"lblOp_seq_sub"_s).isEmpty());
    EXPECT_EQ(FieldText(&screen, u"lblOk_Cnt"_s), u"0"_s);
    EXPECT_TRUE(FieldText(&screen, u"lblPumbun"_s).isEmpty());
    EXPECT_FALSE(TotalsRefreshing(&screen));
    EXPECT_EQ(FieldText(&screen, u"lblWC_name"_s), u"프레스 ()"_s) << "no button carries R002";
}

// Follows several touches on one screen, so each step starts from what the last one left. A
// confirmed good count changes the screen only and stops the totals refresh; the worker count is
// written at once.
TEST_F(RunningJobTest, CountsByTouch) {
    RunningJobScreen screen{&QualityJobDialogs()};
    screen.show();
    screen.openJob(u"R001"_s, u"S1"_s, u"P010"_s, u"20240510001001"_s);

    TypeOnNextKeypad(u"120"_s);
    QTest::mouseClick(Control(&screen, u"lblOk_Cnt"_s), Qt::LeftButton);
    EXPECT_EQ(FieldText(&screen, u"lblOk_Cnt"_s), u"120"_s);
    // The typed 120 good plus the 3 defects already stored.
    EXPECT_EQ(FieldText(&screen, u"lblJakup_Cnt"_s), u"123"_s);
    EXPECT_FALSE(TotalsRefreshing(&screen));
    EXPECT_EQ(db.sql().scalar(u"SELECT Qty FROM P_SANGSAN_MASTER"_s).toInt(), 12) << "the good count waits for the end";

    // The false makes the helper leave the keypad without confirming, so the typed 5 must be
    // dropped and the earlier 120 stay.
    TypeOnNextKeypad(u"5"_s, false);
    QTest::mouseClick(Control(&screen, u"lblOk_Cnt"_s), Qt::LeftButton);
    EXPECT_EQ(FieldText(&screen, u"lblOk_Cnt"_s), u"120"_s);
    EXPECT_TRUE(TotalsRefreshing(&screen)) << "the totals refresh also after a cancel";

    TypeOnNextKeypad(u"3"_s);
    QTest::mouseClick(Control(&screen, u"lblJakupsu"_s), Qt::LeftButton);
    EXPECT_EQ(FieldText(&screen, u"lblJakupsu"_s), u"3"_s);
    EXPECT_EQ(db.sql().scalar(u"SELECT employee_su FROM P_SANGSAN_MASTER"_s).toInt(), 3);

    TypeOnNextKeypad(u"99999999999"_s);
    QTest::mouseClick(Control(&screen, u"lblOk_Cnt"_s), Qt::LeftButton);
    EXPECT_EQ(FieldText(&screen, u"lblOk_Cnt"_s), u"120"_s) << "a count beyond 32 bits is refused";
    // A single box in the whole test also shows that the accepted counts and the cancel raised
    // none.
    EXPECT_EQ(boxes.boxes().size(), 1);
}

TEST_F(RunningJobTest, WorkerCountThatCannotBeSavedSaysSo) {
    RunningJobScreen screen{&QualityJobDialogs()};
    screen.show();
    screen.openJob(u"R001"_s, u"S1"_s, u"P010"_s, u"20240510001001"_s);
    // Renamed only after the job is open, since opening reads this table. From here the update of
    // the worker count fails.
    db.sql().exec(u"ALTER TABLE P_SANGSAN_MASTER RENAME TO P_SANGSAN_MASTER_OLD"_s);
    QString message;
    OnNextModal([&](QWidget* keypad) {
        QTest::mouseClick(Control<QPushButton>(keypad, u"cmd4"_s), Qt::LeftButton);
        // The message box opens while the keypad's confirm click is still being handled, so its
        // answer must be registered inside the first handler and before that click.
        OnNextModal([&](QWidget* shown) {
            message = Control<QLabel>(shown, u"Lb_msg"_s)->text();
            QTest::mouseClick(Control<QPushButton>(shown, u"Command14"_s), Qt::LeftButton);
        });
        QTest::mouseClick(Control<QPushButton>(keypad, u"Command13"_s), Qt::LeftButton);
    });
    QTest::mouseClick(Control(&screen, u"lblJakupsu"_s), Qt::LeftButton);
    EXPECT_EQ(message, u"저장 실패"_s);
    // The typed 4 stays on the screen although it was not stored; the message is what tells the
    // operator.
    EXPECT_EQ(FieldText(&screen, u"lblJakupsu"_s), u"4"_s);
}

// The worker count has one range where it is entered, stored and read back by the job end.
TEST_F(RunningJobTest, WorkerCountBeyondItsRangeIsRefusedWhereItIsEntered) {
    RunningJobScreen screen{&QualityJobDialogs()};
    screen.show();
    screen.openJob(u"R001"_s, u"S1"_s, u"P010"_s, u"20240510001001"_s);
    // One above the largest signed 16 bit number. The refusal must leave both the field and the
    // stored value at 2, while 32767 itself is accepted below.
    TypeOnNextKeypad(u"32768"_s);
    QTest::mouseClick(Control(&screen, u"lblJakupsu"_s), Qt::LeftButton);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, u"입력오류"_s);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(u"32767 이하"_s)) << boxes.boxes()[0].text.toStdString();
    EXPECT_EQ(FieldText(&screen, u"lblJakupsu"_s), u"2"_s);
    EXPECT_EQ(db.sql().scalar(u"SELECT employee_su FROM P_SANGSAN_MASTER"_s).toInt(), 2);

    TypeOnNextKeypad(u"32767"_s);
    QTest::mouseClick(Control(&screen, u"lblJakupsu"_s), Qt::LeftButton);
    EXPECT_EQ(db.sql().scalar(u"SELECT employee_su FROM P_SANGSAN_MASTER"_s).toInt(), 32767);
    EXPECT_EQ(MessageOfNextTouch(Control(&screen, u"btnEnd"_s)), u"저장이 완료되었습니다."_s)
        << "the end reads it back";
    EXPECT_EQ(db.sql().scalar(u"SELECT employee_su FROM P_SANGSAN_MASTER"_s).toInt(), 32767);
}

TEST_F(RunningJobTest, NoJobShownTouchesDoNothing) {
    RunningJobScreen screen{&QualityJobDialogs()};
    screen.show();
    // A null job number leaves the screen without a job. No keypad answer is prepared, because
    // neither touch may open one.
    screen.openJob(u"R002"_s, u"S1"_s, u"P010"_s, QString());
    QTest::mouseClick(Control(&screen, u"lblOk_Cnt"_s), Qt::LeftButton);
    QTest::mouseClick(Control(&screen, u"lblJakupsu"_s), Qt::LeftButton);
    EXPECT_EQ(FieldText(&screen, u"lblOk_Cnt"_s), u"0"_s);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace

namespace {

TEST_F(RunningJobTest, FailedJobEndKeepsEveryValue) {
    RunningJobScreen screen{&QualityJobDialogs()};
    screen.show();
    screen.openJob(u"R001"_s, u"S1"_s, u"P010"_s, u"20240510001001"_s);
    // Puts 90 minutes in the field first, so that there is a value the failed end could lose.
    TickClock(&screen);
    // The two lot tables are broken after the job has loaded, so the failure falls in the job end
    // and not in the opening. The order must keep its status and the screen its fields, so that
    // the operator can try again.
    db.sql().exec(u"DROP TABLE S_LOT_HISTORY"_s);
    db.sql().exec(u"ALTER TABLE S_PRODUCT_STORE RENAME TO S_PRODUCT_STORE_GONE"_s);
    EXPECT_EQ(MessageOfNextTouch(Control(&screen, u"btnEnd"_s)), u"저장 실패"_s);
    EXPECT_EQ(FieldText(&screen, u"lblOp_seq_sub"_s), u"20240510001001"_s);
    EXPECT_EQ(FieldText(&screen, u"lblOk_Cnt"_s), u"12"_s);
    EXPECT_EQ(FieldText(&screen, u"lblMin"_s), u"90분"_s);
    EXPECT_EQ(db.sql().scalar(u"SELECT end_yn FROM B_JAKUPJISI_MASTER"_s).toString(), u"2"_s);
}

TEST_F(RunningJobTest, JobEndNeedsAProductionCount) {
    RunningJobScreen screen{&QualityJobDialogs()};
    screen.show();
    // Done before the opening because the screen takes its counts from the database then. With
    // both at zero the end is refused and the order keeps its status.
    db.sql().exec(u"UPDATE P_SANGSAN_MASTER SET Qty = 0, Bad_Qty = 0"_s);
    screen.openJob(u"R001"_s, u"S1"_s, u"P010"_s, u"20240510001001"_s);
    EXPECT_EQ(MessageOfNextTouch(Control(&screen, u"btnEnd"_s)), u"생산수량이 0입니다."_s);
    EXPECT_EQ(db.sql().scalar(u"SELECT end_yn FROM B_JAKUPJISI_MASTER"_s).toString(), u"2"_s);
}

}  // namespace

/*
 * Drives the work order list and the running job screen with mouse clicks and checks each step
 * against labels, grids, message boxes and rows in the test database. The fixture builds a small
 * plant under a fixed clock, and the tests then start a job from the list, enter quantities,
 * defects and downtime, and end it. Inputs for keypads and dialogs are registered before the touch
 * that opens them. The clock and the terminal configuration are shared by the whole process, so
 * whoever sets them puts them back.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "app/main_windows.h"
#include "app/quality_dialogs.h"
#include "database/terminal_identity.h"
#include "platform/clock.h"
#include "platform/config.h"
#include "platform/diagnostics.h"
#include "quality/defect_dialog.h"
#include "quality/defect_entry.h"
#include "quality/downtime_dialog.h"
#include "quality/downtime_entry.h"
#include "running/running_job_screen.h"
#include "support/plant_fixture.h"
#include "support/screen_driver.h"
#include "support/test_support.h"
#include "workorders/work_order_list_screen.h"

using namespace Qt::StringLiterals;

namespace {

// One job from the list to its end, touched as an operator touches it, on a small plant: a press that
// makes a bracket from sheet steel (two pieces a bracket) kept in two lots.
class OperatorRoadTest : public ::testing::Test {
  protected:
    // The clock stands at 09:00 on the order's own date, so start times and minutes worked come
    // out exact. R001 is registered under this machine's own address, which ties it to the
    // terminal under test.
    void SetUp() override {
        TerminalClock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        SqlFile& sql = db.sql();
        Plant::AddProcess(sql, u"P010"_s, u"프레스"_s);
        Plant::AddEquipment(sql, u"R001"_s, u"프레스 1호기"_s, GetTerminalIp(), {u"P010"_s});
        Plant::AddProduct(sql, u"W1"_s, u"BR-100"_s, u"브래킷"_s, u"반제품"_s);
        Plant::AddProduct(sql, u"M1"_s, u"ST-1"_s, u"강판"_s, u"원자재"_s);
        // M1 hangs below W1 through high_bom_code B1 with usage 2, so 100 brackets need 200
        // sheets.
        sql.exec(
            u"INSERT INTO B_BOM (bom_code, high_bom_code, product_code, usage) VALUES ('B1', '', 'W1', 1), "
            "('B2', 'B1', 'M1', 2)"_s);
        // Lot A holds only 100 sheets, so 200 sheets cannot come from one lot and the split
        // between lots gets tested. The JEGO_SU of 600 in the second row equals both receipts
        // together, 100 + 500.
        sql.exec(
            u"INSERT INTO S_PRODUCT_STORE (PRODUCT_CODE, lot_no, IPGO_SU, JEGO_SU, REG_DATE) VALUES "
            "('M1', 'A', 100, 100, '2024-05-01'), ('M1', 'B', 500, 600, '2024-05-02')"_s);
        sql.exec(u"INSERT INTO B_PROCESSBAD (ProcessBad_code, PROCESSBAD_NAME) VALUES ('BD01', '찍힘')"_s);
        sql.exec(u"INSERT INTO B_PROCESSBAD1 (processbad_code, process_code) VALUES ('BD01', 'P010')"_s);
        sql.exec(u"INSERT INTO B_BIGADONG (bigadong_code, bigadong_name) VALUES ('BG01', '금형 교환')"_s);
        Plant::AddWorkOrder(sql, {.prodNo = u"20240510001"_s,
                                  .seq = u"20240510001001"_s,
                                  .process = u"P010"_s,
                                  .equipment = u"R001"_s,
                                  .product = u"W1"_s,
                                  .date = u"2024-05-10"_s});
    }
    // The fixed time is static state that outlives the fixture; left in place it would reach the
    // tests that run after this one.
    void TearDown() override { TerminalClock::setReal(); }

    // Works the modal dialog the touch opens; false when none opened.
    template <typename Dialog>
    bool inDialog(QWidget* touched, const std::function<void(Dialog*)>& work) {
        bool opened = false;
        // Registered before the click, because a modal dialog runs its own event loop and the
        // click returns only after the dialog closes. A dialog of another type is left alone and
        // opened stays false.
        OnNextModal([&](QWidget* shown) {
            auto* dialog = qobject_cast<Dialog*>(shown);
            if (!dialog) return;
            opened = true;
            work(dialog);
            // Closes a dialog that the work left open, for instance after a refused save;
            // otherwise the click below would not return.
            if (dialog->isVisible()) dialog->reject();
        });
        QTest::mouseClick(touched, Qt::LeftButton);
        return opened;
    }

    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
};

// A kiosk's task switcher and support tell the two main windows apart by their titles, both the terminal's.
TEST_F(OperatorRoadTest, ListAndRunningScreenHaveTitlesOfTheirOwn) {
    MainWindows windows{QualityJobDialogs()};
    const QString list = windows.list()->windowTitle();
    const QString running = windows.running()->windowTitle();
    EXPECT_NE(list, running);
    for (const QString& title : {list, running})
        EXPECT_TRUE(title.startsWith(u"PANEL_Torvanel - "_s)) << title.toStdString();
}

// Follows one order through its whole life. The quantities build on each other: 100 good pieces,
// then 3 bad ones, and the rows checked after the job's end depend on both.
TEST_F(OperatorRoadTest, FromTheListThroughTheJobToItsEnd) {
    MainWindows windows{QualityJobDialogs()};
    WorkOrderListScreen* list = windows.list();
    list->show();
    QTest::mouseClick(Control(list, u"btnEquipment(0)"_s), Qt::LeftButton);
    QTest::mouseClick(Control(list, u"btnEquipment2(0)"_s), Qt::LeftButton);
    ASSERT_EQ(Grid(list)->rowCount(), 1);
    // Column 2, row 1: grid rows count from 1, so this is the only order in the list.
    Grid(list)->setActiveCell(2, 1);
    QTest::mouseClick(Control(list, u"btnStart"_s), Qt::LeftButton);

    RunningJobScreen* job = windows.running();
    ASSERT_EQ(Control<QLabel>(job, u"lblOp_seq_sub"_s)->text(), u"20240510001001"_s);
    EXPECT_TRUE(job->isVisible());
    // Status 2 is a running order and 3 a finished one, as the refusals in
    // JobStartRefusalsInTheirOrder show.
    EXPECT_EQ(db.sql().scalar(u"SELECT end_yn FROM B_JAKUPJISI_MASTER"_s).toString(), u"2"_s);
    EXPECT_EQ(Control<QLabel>(job, u"lblStTime"_s)->text(), u"09:00"_s);

    TypeOnNextKeypad(u"100"_s);
    QTest::mouseClick(Control(job, u"lblOk_Cnt"_s), Qt::LeftButton);
    EXPECT_EQ(Control<QLabel>(job, u"lblJakup_Cnt"_s)->text(), u"100"_s);
    using namespace MaterialColumn;
    // 100 pieces at 2 sheets each need 200: lot A gives its whole 100 and lot B the other 100.
    EXPECT_EQ(ShownRows(job, {kMaterialCode, kLotNo, kInputQuantity}),
              QStringList({u"M1 | A | 100"_s, u"M1 | B | 100"_s}));

    ASSERT_TRUE(inDialog<DefectDialog>(Control(job, u"lblBad_Cnt"_s), [](DefectDialog* dialog) {
        EnterOnKeypad(Grid(dialog), Grid(dialog)->columnOf(DefectEntry::kQuantity.text()), 1, Digits(u"3"_s));
        QTest::mouseClick(Control(dialog, u"cmdSave"_s), Qt::LeftButton);
    }));
    // Defects use up material too: 100 good + 3 bad = 103 pieces, or 206 sheets. Lot A is already
    // used up, so the 6 extra sheets come from lot B.
    EXPECT_EQ(Control<QLabel>(job, u"lblBad_Cnt"_s)->text(), u"3"_s);
    EXPECT_EQ(Control<QLabel>(job, u"lblJakup_Cnt"_s)->text(), u"103"_s);
    EXPECT_EQ(ShownRows(job, {kLotNo, kInputQuantity}), QStringList({u"A | 100"_s, u"B | 106"_s}));

    job->resize(1280, 1024);
    SaveScreenshot(job, u"frm_S_dayReport.png"_s);
    TypeOnNextKeypad(u"2"_s);
    QTest::mouseClick(Control(job, u"lblJakupsu"_s), Qt::LeftButton);
    // The number of workers is in the database right after the keypad closes, without waiting for
    // the job's end.
    EXPECT_EQ(db.sql().scalar(u"SELECT employee_su FROM P_SANGSAN_MASTER"_s).toInt(), 2);

    ASSERT_TRUE(inDialog<DowntimeDialog>(Control(job, u"btnBigadong"_s), [](DowntimeDialog* dialog) {
        EnterOnKeypad(Grid(dialog), Grid(dialog)->columnOf(DowntimeEntry::kMinutes.text()), 1, Digits(u"15"_s));
        QTest::mouseClick(Control(dialog, u"cmdSave"_s), Qt::LeftButton);
    }));
    EXPECT_EQ(db.sql().rows(u"SELECT Bigadong_Code, Min FROM P_BIGADONG"_s), QStringList({u"BG01 | 15"_s}));

    // Moving the fixed clock does not make a timer fire, so its timeout is invoked by hand. From
    // 09:00 to 10:15 is 75 minutes.
    TerminalClock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(10, 15)));
    QMetaObject::invokeMethod(Control<QTimer>(job, u"Timer1"_s), "timeout");
    EXPECT_EQ(Control<QLabel>(job, u"lblMin"_s)->text(), u"75분"_s);
    EXPECT_EQ(MessageOfNextTouch(Control(job, u"btnEnd"_s)), u"저장이 완료되었습니다."_s);

    // The receipts from SetUp have no CULGO_TYPE and drop out here. Only the 100 good pieces enter
    // the store, while the sheets taken, 100 + 106, cover the 3 bad pieces as well.
    EXPECT_EQ(db.sql().rows(u"SELECT CULGO_TYPE, lot_no, IPGO_SU, CULGO_SU FROM S_PRODUCT_STORE "
                            "WHERE CULGO_TYPE IS NOT NULL ORDER BY idx"_s),
              QStringList({u"재공품추가 | 240510/P010 | 100 | "_s, u"재공품소모 | A |  | 100"_s,
                           u"재공품소모 | B |  | 106"_s}));
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM S_LOT_HISTORY"_s).toInt(), 2);
    EXPECT_EQ(db.sql().rows(u"SELECT end_yn, ORDER_QTY, QTY, bad_QTY FROM B_JAKUPJISI_MASTER"_s),
              QStringList({u"3 | 100 | 100 | 3"_s}));
    EXPECT_EQ(db.sql().rows(u"SELECT Qty, Bad_Qty, Etime, Min, employee_Su FROM P_SANGSAN_MASTER"_s),
              QStringList({u"100 | 3 | 10:15 | 75 | 2"_s}));
    // Once the end is saved the screen holds no job: number, count and material rows are cleared.
    EXPECT_TRUE(Control<QLabel>(job, u"lblOp_seq_sub"_s)->text().isEmpty());
    EXPECT_EQ(Control<QLabel>(job, u"lblOk_Cnt"_s)->text(), u"0"_s);
    EXPECT_EQ(Grid(job)->rowCount(), 0);

    QTest::mouseClick(Control(job, u"btnJakupJisi"_s), Qt::LeftButton);
    EXPECT_EQ(CellText(list, ListColumn::kStatus, 1), u"완료"_s);
}

// Each refusal is reached by passing the checks before it, so the order of the touches matters.
// Orders 002 and 003 on R001 are running and finished; 004 on R006 is running and 005 is waiting.
// Order 001 from SetUp waits on R001.
TEST_F(OperatorRoadTest, JobStartRefusalsInTheirOrder) {
    Plant::AddEquipment(db.sql(), u"R006"_s, u"도장 부스"_s, GetTerminalIp(), {u"P010"_s});
    for (const auto& [seq, equipment, status] :
         {std::tuple{u"20240510002001"_s, u"R001"_s, u"2"_s}, std::tuple{u"20240510003001"_s, u"R001"_s, u"3"_s},
          std::tuple{u"20240510004001"_s, u"R006"_s, u"2"_s}, std::tuple{u"20240510005001"_s, u"R006"_s, u"1"_s}}) {
        Plant::AddWorkOrder(db.sql(), {.prodNo = seq.left(11),
                                       .seq = seq,
                                       .process = u"P010"_s,
                                       .equipment = equipment,
                                       .product = u"W1"_s,
                                       .date = u"2024-05-10"_s,
                                       .status = status});
    }
    WorkOrderListScreen list;
    list.show();
    // Finds the row by order number, so the test does not depend on how the list sorts.
    const auto startOn = [&](const QString& seq) {
        Grid(&list)->setActiveCell(2, RowWith(&list, ListColumn::kSeq, seq));
        return MessageOfNextTouch(Control(&list, u"btnStart"_s));
    };
    EXPECT_EQ(MessageOfNextTouch(Control(&list, u"btnStart"_s)), u"공정을 먼저 선택하십시오."_s);
    QTest::mouseClick(Control(&list, u"btnEquipment(0)"_s), Qt::LeftButton);
    // The order's own status is checked before the machine: no machine is chosen yet, and still
    // 002 and 003 are refused for their status. Only the waiting order 001 gets as far as the
    // question for a machine.
    EXPECT_EQ(startOn(u"20240510002001"_s), u"이미 진행중인 작업입니다."_s);
    EXPECT_EQ(startOn(u"20240510003001"_s), u"이미 완료된 작업입니다."_s);
    EXPECT_EQ(startOn(u"20240510001001"_s), u"설비를 선택해주십시오."_s);
    QTest::mouseClick(Control(&list, u"btnEquipment2(0)"_s), Qt::LeftButton);  // R001, running 002
    EXPECT_EQ(startOn(u"20240510001001"_s), u"이미 가동중인 설비입니다."_s);

    // R006 may run several orders at once.
    QStringList started;
    // This list stands alone without MainWindows, so the signal is what shows that a start went
    // through. Order 005 starts although 004 already runs on R006.
    QObject::connect(&list, &WorkOrderListScreen::runningJobRequested,
                     [&](const QString&, const QString& seq, const QString&, const QString&) { started << seq; });
    Control<TouchButton>(&list, u"btnEquipment2(1)"_s)->click();
    ASSERT_EQ(Control<TouchButton>(&list, u"btnEquipment2(1)"_s)->tag(), u"R006"_s);
    Grid(&list)->setActiveCell(2, RowWith(&list, ListColumn::kSeq, u"20240510005001"_s));
    QTest::mouseClick(Control(&list, u"btnStart"_s), Qt::LeftButton);
    EXPECT_EQ(started, QStringList({u"20240510005001"_s}));

    // With every order deleted, touching a machine again leaves the start nothing to work on.
    db.sql().exec(u"DELETE FROM B_JAKUPJISI_MASTER"_s);
    QTest::mouseClick(Control(&list, u"btnEquipment2(0)"_s), Qt::LeftButton);
    EXPECT_EQ(MessageOfNextTouch(Control(&list, u"btnStart"_s)), u"작업지시가 없습니다."_s);
}

// IT reads what happened to a job from the diagnostics log: its start, a save the database refused, its end,
// and never a password of the installation.
TEST_F(OperatorRoadTest, DiagnosticsLogTellsEachSaveOfTheJobAndNoSecret) {
    TerminalConfig config;
    config.DBNAME = u"MES_TORVANEL"_s;
    config.DBPWD = u"Db-Pass-4711"_s;
    config.SharePass = u"Share-Pass-0815"_s;
    config.FTPPass = u"Ftp-Pass-2024"_s;
    SetConfigForTests(config);
    // The log opens before the windows exist, so the job's start is already in it.
    StartDiagnosticsLog(app.path());

    MainWindows windows{QualityJobDialogs()};
    WorkOrderListScreen* list = windows.list();
    list->show();
    QTest::mouseClick(Control(list, u"btnEquipment(0)"_s), Qt::LeftButton);
    QTest::mouseClick(Control(list, u"btnEquipment2(0)"_s), Qt::LeftButton);
    Grid(list)->setActiveCell(2, 1);
    QTest::mouseClick(Control(list, u"btnStart"_s), Qt::LeftButton);
    RunningJobScreen* job = windows.running();
    const QString jobNumber = Control<QLabel>(job, u"lblOp_seq_sub"_s)->text();
    ASSERT_FALSE(jobNumber.isEmpty());

    // Only inserts into P_BADQTY are refused, so the job's start is already saved and just the
    // defect save fails. The refusal is lifted again before the good count and the job's end.
    const QString refusal = RefuseWrites(db.sql(), u"INSERT"_s, u"P_BADQTY"_s, u"defects refused by the test"_s);
    ASSERT_TRUE(inDialog<DefectDialog>(Control(job, u"lblBad_Cnt"_s), [](DefectDialog* dialog) {
        EnterOnKeypad(Grid(dialog), Grid(dialog)->columnOf(DefectEntry::kQuantity.text()), 1, Digits(u"3"_s));
        QTest::mouseClick(Control(dialog, u"cmdSave"_s), Qt::LeftButton);
    }));
    StopRefusing(db.sql(), refusal, u"P_BADQTY"_s);
    TypeOnNextKeypad(u"10"_s);
    QTest::mouseClick(Control(job, u"lblOk_Cnt"_s), Qt::LeftButton);
    EXPECT_EQ(MessageOfNextTouch(Control(job, u"btnEnd"_s)), u"저장이 완료되었습니다."_s);
    StopDiagnosticsLog();
    // Puts the shared configuration back to its defaults for later tests; the local config keeps
    // the passwords for the search below.
    SetConfigForTests(TerminalConfig());

    const QString log = QString::fromUtf8(ReadFileBytes(app.file(kDiagnosticsFileName)));
    const QString job_ = u"(job "_s + jobNumber + u')';
    EXPECT_TRUE(log.contains(u"info terminal.save: job start "_s + job_ + u": saved: work order 20240510001001"_s))
        << log.toStdString();
    EXPECT_TRUE(log.contains(u"warning terminal.save: defect save "_s + job_ + u": NOT saved"_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"defects refused by the test"_s)) << "the driver's words are logged";
    EXPECT_TRUE(log.contains(u"info terminal.save: job end "_s + job_ + u": saved: good 10"_s)) << log.toStdString();
    // indexOf gives -1 for a missing text, which would pass as earlier; the contains checks above
    // catch that case.
    EXPECT_LT(log.indexOf(u"job start"_s), log.indexOf(u"defect save"_s));
    EXPECT_LT(log.indexOf(u"defect save"_s), log.indexOf(u"job end"_s));
    for (const QString& secret : {config.DBPWD, config.SharePass, config.FTPPass})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}

}  // namespace

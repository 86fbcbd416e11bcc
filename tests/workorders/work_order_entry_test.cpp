/*
 * Enters and cancels work orders through the list's buttons and checks the order table afterwards.
 * The fixture seeds one process, one machine, two products and the orders A, B and C in states 1,
 * 2 and 3. The entry form is looked up as a child of the list: it appears once btnJakup is
 * accepted and hides after a save. A saved order is numbered by its date plus a three-digit count,
 * and the last tests call SaveNewWorkOrder directly to check that count beside a malformed key and
 * from two threads.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <thread>

#include "database/terminal_identity.h"
#include "platform/clock.h"
#include "platform/error_log.h"
#include "platform/local_text.h"
#include "support/plant_fixture.h"
#include "support/screen_driver.h"
#include "support/test_support.h"
#include "workorders/work_order_entry.h"
#include "workorders/work_order_entry_screen.h"
#include "workorders/work_order_list_screen.h"

using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2024, 5, 10), QTime(10, 11, 12));

class WorkOrderEntryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TerminalClock::setFixed(kNow);
        SqlFile& sql = db.sql();
        Plant::AddProcess(sql, u"P010"_s, u"프레스"_s);
        Plant::AddEquipment(sql, u"R001"_s, u"프레스 1호기"_s, GetTerminalIp(), {u"P010"_s});
        Plant::AddProduct(sql, u"F1"_s, u"DR-100"_s, u"앞문"_s);
        Plant::AddProduct(sql, u"F2"_s, u"DR-200"_s, u"뒷문"_s);
        // The row already present is tied to F1 and a second one is added for F2, so the entry
        // form offers two products for P010 on R001.
        sql.exec(u"UPDATE B_EQUIPMENT_TIME SET product_code = 'F1'"_s);
        sql.exec(
            u"INSERT INTO B_EQUIPMENT_TIME (equipment_code, process_code, product_code) "
            "VALUES ('R001', 'P010', 'F2')"_s);
        // 1 is an order not yet started, 2 a running one and 3 a finished one.
        for (const auto& [seq, status] : {std::pair{u"A"_s, u"1"_s}, {u"B"_s, u"2"_s}, {u"C"_s, u"3"_s}}) {
            Plant::WorkOrder w;
            // The prefix keeps these orders out of the day's numbering, so the first order entered
            // by a test gets 001.
            w.prodNo = u"PROD-"_s + seq;
            w.seq = seq;
            w.process = u"P010"_s;
            w.equipment = u"R001"_s;
            w.product = u"F1"_s;
            w.date = u"2024-05-10"_s;
            w.status = status;
            Plant::AddWorkOrder(sql, w);
        }
    }
    void TearDown() override { TerminalClock::setReal(); }

    void selectRow(WorkOrderListScreen& list, const QString& seq) {
        // The row is looked up by its seq, so the tests do not depend on how the list is sorted.
        Grid(&list)->setActiveCell(2, RowWith(&list, ListColumn::kSeq, seq));
    }
    QStringList orders() { return db.sql().rows(u"SELECT SEQ FROM B_JAKUPJISI_MASTER ORDER BY SEQ"_s); }

    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
};

TEST_F(WorkOrderEntryTest, OnlyANotStartedOrderIsCancelled) {
    WorkOrderListScreen list;
    list.show();
    // The refused orders come first, because cancelling A succeeds and reloads the list. The
    // expected text says that the item is already in progress or completed.
    for (const QString& seq : {u"B"_s, u"C"_s}) {
        selectRow(list, seq);
        EXPECT_EQ(MessageOfNextTouch(Control(&list, u"btnCancel"_s)), u"이미 진행,완료 된 품번입니다."_s)
            << seq.toStdString();
    }
    EXPECT_EQ(orders(), QStringList({u"A"_s, u"B"_s, u"C"_s}));

    selectRow(list, u"A"_s);
    EXPECT_EQ(MessageOfNextTouch(Control(&list, u"btnCancel"_s)), u"작업취소가 완료되었습니다."_s);
    EXPECT_EQ(orders(), QStringList({u"B"_s, u"C"_s}));
    EXPECT_EQ(Grid(&list)->rowCount(), 2) << "the list is refreshed";
}

TEST_F(WorkOrderEntryTest, OrderStartedElsewhereSinceTheListWasReadIsNotCancelled) {
    WorkOrderListScreen list;
    list.show();
    selectRow(list, u"A"_s);
    // The row on screen still shows A as not started, so the list alone cannot refuse. The
    // cancelling must go by the order's state in the database, or it would delete a running order.
    db.sql().exec(u"UPDATE B_JAKUPJISI_MASTER SET end_yn = '2' WHERE SEQ = 'A'"_s);
    EXPECT_EQ(MessageOfNextTouch(Control(&list, u"btnCancel"_s)), u"취소 실패"_s);
    EXPECT_EQ(orders(), QStringList({u"A"_s, u"B"_s, u"C"_s}));
}

TEST_F(WorkOrderEntryTest, EnteredOrdersAreNumberedPerDayWithEveryValue) {
    WorkOrderListScreen list;
    list.show();
    // The first click picks the process, the second the machine; the form takes both over.
    QTest::mouseClick(Control(&list, u"btnEquipment(0)"_s), Qt::LeftButton);
    QTest::mouseClick(Control(&list, u"btnEquipment2(0)"_s), Qt::LeftButton);
    QTest::mouseClick(Control(&list, u"btnJakup"_s), Qt::LeftButton);
    QWidget* entry = Control(&list, u"frm_S_Jakup"_s);
    EXPECT_EQ(Control<QLineEdit>(entry, u"txtprocess_name"_s)->text(), u"프레스"_s);
    EXPECT_EQ(Control<QLineEdit>(entry, u"txtequipment_name"_s)->text(), u"프레스 1호기"_s);
    ASSERT_EQ(Grid(entry)->rowCount(), 2);
    if (qEnvironmentVariableIsSet("TERMINAL_SCREENSHOT_DIR"))
        entry->grab().save(qEnvironmentVariable("TERMINAL_SCREENSHOT_DIR") + u"/frm_S_Jakup.png"_s);

    Grid(entry)->setActiveCell(4, 1);
    // Read from the grid, so the check below holds whichever product stands in the first row.
    const QString firstProduct = CellText(entry, EntryColumn::kProductCode, 1);
    EXPECT_EQ(MessageOfNextTouch(Control(entry, u"cmdSave"_s)), u"저장이 완료되었습니다."_s);
    EXPECT_FALSE(entry->isVisible());
    // The pattern leaves out A, B and C. The order's seq is its prod_no plus 001, and last_time
    // 101112 is kNow's 10:11:12 without colons.
    EXPECT_EQ(db.sql().rows(u"SELECT prod_no, seq, process_code, jisi_date, equipment_code, cproduct_code, "
                            "product_code, palette_code, Plan_Qty, order_qty, end_yn, employee_Su, employee, "
                            "employee_No, Bom_Code, Juya_Gubun, jisi_time, sunbun, last_date, last_time, user_id "
                            "FROM B_JAKUPJISI_MASTER WHERE prod_no LIKE '20240510%'"_s),
              QStringList({u"20240510001 | 20240510001001 | P010 | 2024-05-10 | R001 | "_s + firstProduct + u" | "_s +
                           firstProduct + u" |  | 0 | 1 | 1 | 1 |  |  |  | 1 |  | 1 | 2024-05-10 | 101112 | "_s}));

    // The form pointer found earlier is used again, so opening the form a second time must show
    // the same object and not a new one.
    QTest::mouseClick(Control(&list, u"btnJakup"_s), Qt::LeftButton);
    Grid(entry)->setActiveCell(4, 2);
    EXPECT_EQ(MessageOfNextTouch(Control(entry, u"cmdSave"_s)), u"저장이 완료되었습니다."_s);
    // The pattern matters here: A, B and C sort above digits, and without it the maximum would be
    // C.
    EXPECT_EQ(db.sql().scalar(u"SELECT MAX(seq) FROM B_JAKUPJISI_MASTER WHERE seq LIKE '2024%'"_s).toString(),
              u"20240510002001"_s);
}

TEST_F(WorkOrderEntryTest, EntryAfterARowClickCarriesTheButtonsLastPressed) {
    WorkOrderListScreen list;
    list.show();
    selectRow(list, u"A"_s);
    // The Click signal is sent by hand, since setting the active cell alone does not stand for a
    // touch on the row.
    emit Grid(&list)->Click(2, Grid(&list)->activeRow());
    QTest::mouseClick(Control(&list, u"btnJakup"_s), Qt::LeftButton);
    QWidget* entry = Control(&list, u"frm_S_Jakup"_s);
    // The row click is enough for the form to open, yet its codes come from the process and
    // machine buttons. None was pressed, so the fields are blank and no products are offered,
    // although row A has both codes.
    EXPECT_TRUE(Control<QLineEdit>(entry, u"txtprocess_code"_s)->text().isEmpty());
    EXPECT_TRUE(Control<QLineEdit>(entry, u"txtequipment_code"_s)->text().isEmpty());
    EXPECT_EQ(Grid(entry)->rowCount(), 0);

    // The text asks for a product to be chosen first; the form stays open so that the user can
    // still do so.
    EXPECT_EQ(MessageOfNextTouch(Control(entry, u"cmdSave"_s)), u"제품을 먼저 선택하십시오."_s);
    EXPECT_EQ(orders().size(), 3) << "nothing is written without a product";
    EXPECT_TRUE(entry->isVisible());
}

TEST_F(WorkOrderEntryTest, EntryNeedsProcessThenEquipment) {
    WorkOrderListScreen list;
    list.show();
    // Without a process the first message asks for one; once it is chosen, the next press asks for
    // the machine.
    EXPECT_EQ(MessageOfNextTouch(Control(&list, u"btnJakup"_s)), u"공정을 먼저 선택하십시오."_s);
    QTest::mouseClick(Control(&list, u"btnEquipment(0)"_s), Qt::LeftButton);
    EXPECT_EQ(MessageOfNextTouch(Control(&list, u"btnJakup"_s)), u"설비를 선택해주십시오."_s);
    // The refused presses must not even have created the form.
    EXPECT_EQ(list.findChild<QWidget*>(u"frm_S_Jakup"_s), nullptr);
}

// The product grid is filled by position from the product query: the two name the same columns in the same order.
TEST_F(WorkOrderEntryTest, ProductQueryNamesTheGridsColumnsInOrder) {
    WorkOrderEntryScreen entry;
    const std::optional<DbResult> products = DbQuery(EntryProductsQuery(u"P010"_s, u"R001"_s), u"test"_s);
    ASSERT_TRUE(products.has_value());
    EXPECT_EQ(products->rowCount(), 2);
    // Equal names in equal order are what keeps a value from landing under the wrong heading; a
    // column added to only one side fails here.
    EXPECT_EQ(products->columns(), ColumnIds(&entry));
    EXPECT_EQ(ColumnIds(&entry).size(), 5);
}

// Another program left a key that is no day number and sorts above the day's numbers.
TEST_F(WorkOrderEntryTest, ForeignKeyOfTheDayIsSkippedAndTheNumbersCountOn) {
    // Numbers are taken from prod_no, so seq can stay empty. The key ending in a space sorts above
    // 20240510004, yet the count must go on to 005.
    for (const QString& key : {u"20240510004"_s, u"2024051055 "_s})
        db.sql().exec(u"INSERT INTO B_JAKUPJISI_MASTER (prod_no, seq) VALUES (?, '')"_s, {key});
    const NewWorkOrder order{u"P010"_s, u"R001"_s, u"F1"_s, u"DR-100"_s};
    EXPECT_EQ(SaveNewWorkOrder(DbSession::instance(), order, kNow), u"20240510005"_s);
    EXPECT_EQ(SaveNewWorkOrder(DbSession::instance(), order, kNow), u"20240510006"_s);
    EXPECT_TRUE(FromLocalText(ReadFileBytes(ErrorLogPath(kNow))).contains(u"\"2024051055 \""_s));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST(WorkOrderEntryConcurrency, TwoConnectionsNeverShareANumber) {
    TempAppFolder app;
    TestDatabase db;
    std::atomic<int> ready{0};
    QStringList numbers[2];
    const auto terminal = [&](int which) {
        DbSession session(u"entry_terminal_%1"_s.arg(which));
        UseTestDatabase(session, db.path(), 10000);
        session.open();
        // Both sessions are open before either thread goes on, so the saves really overlap.
        ++ready;
        while (ready < 2) std::this_thread::yield();
        for (int i = 0; i < 5; ++i)
            if (auto number = SaveNewWorkOrder(session, {u"P010"_s, u" R001 "_s, u"F1"_s, u"DR-100"_s}, kNow))
                numbers[which].append(*number);
    };
    std::thread first(terminal, 0);
    std::thread second(terminal, 1);
    first.join();
    second.join();
    QStringList all = numbers[0] + numbers[1];
    // Two terminals with five saves each: ten numbers show that no save failed, and still ten
    // without duplicates that none was shared.
    EXPECT_EQ(all.size(), 10);
    all.removeDuplicates();
    EXPECT_EQ(all.size(), 10);
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(DISTINCT prod_no) FROM B_JAKUPJISI_MASTER"_s).toInt(), 10);
    // The threads pass the machine code with a space on each side. A space sorts below any letter,
    // so a single untrimmed value would come out as the minimum.
    EXPECT_EQ(db.sql().scalar(u"SELECT MIN(equipment_code) FROM B_JAKUPJISI_MASTER"_s), u"R001"_s);
}

}  // namespace

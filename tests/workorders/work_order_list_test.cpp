/*
 * Checks the work order list against a small plant kept in a test database, partly by running its
 * query directly and partly by driving the screen with mouse events. The fixture pins the clock
 * and stores processes, machines and orders around one day. The tests then either read the rows of
 * WorkOrderListQuery or build a WorkOrderListScreen, press its buttons and read back titles,
 * colours, rows and the states stored in the database. Data and clock have to be in place before a
 * screen is built, because its constructor already runs the queries. The demo test at the end does
 * without the fixture and opens its own database file through the DbSession singleton.
 */
#include <gtest/gtest.h>

#include <random>

#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "database/db_session.h"
#include "database/demo_database.h"
#include "database/tables.h"
#include "database/terminal_identity.h"
#include "grid/grid_view.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "support/plant_fixture.h"
#include "support/screen_driver.h"
#include "support/test_support.h"
#include "touch/message_dialogs.h"
#include "workorders/work_order_list_screen.h"
#include "workorders/work_order_queries.h"

using namespace Qt::StringLiterals;
using namespace ListColumn;

namespace {

// The tests pass this day to WorkOrderListQuery themselves, while the screen takes its day from
// the clock. SetUp pins the clock to the same day so that both routes list the same orders.
const QDate kToday(2024, 5, 10);

// Gives a day relative to kToday in the text form in which orders store their date, so day(-1) is
// yesterday and day(1) is tomorrow.
QString day(int offset) {
    return DateText(kToday.addDays(offset));
}

// Two processes on this terminal's two machines, one machine of another terminal, and orders around today.
class WorkOrderListTest : public ::testing::Test {
  protected:
    // The machines get the address this terminal really has, since the list shows the orders of
    // machines that carry it. X001 gets a different one, so its orders must stay out.
    void SetUp() override {
        TerminalClock::setFixed(QDateTime(kToday, QTime(9, 0)));
        ip = GetTerminalIp();
        SqlFile& sql = db.sql();
        Plant::AddProcess(sql, u"P010"_s, u"프레스"_s);
        Plant::AddProcess(sql, u"P020"_s, u"용접"_s);
        Plant::AddEquipment(sql, u"R001"_s, u"프레스 1호기"_s, ip, {u"P010"_s});
        Plant::AddEquipment(sql, u"R002"_s, u"프레스 2호기"_s, ip, {u"P010"_s});
        Plant::AddEquipment(sql, u"R003"_s, u"용접 로봇"_s, ip, {u"P020"_s});
        Plant::AddEquipment(sql, u"X001"_s, u"다른 단말기 설비"_s, u"10.255.0.1"_s, {u"P010"_s});
        Plant::AddProduct(sql, u"F1"_s, u"DR-100"_s, u"앞문"_s);
        Plant::AddEmployee(sql, u"E1"_s, u"김하늘"_s);

        order(u"T001"_s, u"R001"_s, u"P010"_s, day(0), u"1"_s, QVariant());  // shift null: day
        order(u"T002"_s, u"R001"_s, u"P010"_s, day(0), u"1"_s, u"1"_s, 0);   // order quantity 0: never listed
        order(u"T003"_s, u"X001"_s, u"P010"_s, day(0), u"1"_s);              // another terminal's machine
        order(u"T004"_s, u"R003"_s, u"P020"_s, day(0), u"3"_s, u"0"_s);      // night, finished
        order(u"T005"_s, u"R002"_s, u"P010"_s, day(0), u"2"_s);
        // Yesterday has one running, one finished and one not started order. Form A keeps just the
        // running Y001, form B lists all three.
        order(u"Y001"_s, u"R001"_s, u"P010"_s, day(-1), u"2"_s);
        order(u"Y002"_s, u"R001"_s, u"P010"_s, day(-1), u"3"_s);
        order(u"Y003"_s, u"R002"_s, u"P010"_s, day(-1), u"1"_s);
        // Two days back, a running order is still listed in both forms, while the finished D002
        // appears in neither.
        order(u"D001"_s, u"R003"_s, u"P020"_s, day(-2), u"2"_s);
        order(u"D002"_s, u"R003"_s, u"P020"_s, day(-2), u"3"_s);
    }
    // The pinned time is static state of TerminalClock and would otherwise carry over into tests
    // that expect the real date, such as the demo test below.
    void TearDown() override { TerminalClock::setReal(); }

    // Stores one order of product F1 for employee E1. The production number comes from the first
    // letter of the sequence, so T001 and T005 share T-PROD, and sorting by production number and
    // then sequence puts the D orders before the T orders and those before the Y orders. Passing a
    // null QVariant as the shift stores no shift at all, which is different from leaving the
    // argument out.
    void order(const QString& seq, const QString& equipment, const QString& process, const QString& date,
               const QString& status, const QVariant& shift = u"1"_s, int quantity = 100) {
        Plant::WorkOrder o;
        o.prodNo = seq.left(1) + u"-PROD"_s;
        o.seq = seq;
        o.equipment = equipment;
        o.process = process;
        o.product = u"F1"_s;
        o.date = date;
        o.status = status;
        o.shift = shift;
        o.orderQty = quantity;
        o.employeeNo = u"E1"_s;
        Plant::AddWorkOrder(db.sql(), o);
    }

    // Work order number, shift and state of each listed row.
    QStringList listed(ListVariant variant, const ListFilter& filter = {}) {
        QStringList rows;
        // Without a result the loop is skipped and the list comes back empty, so a failed query
        // shows up as a mismatch in any test that expects rows.
        std::optional<DbResult> r = DbQuery(WorkOrderListQuery(variant, filter, kToday, ip), u"test"_s);
        for (; r && !r->atEnd(); r->moveNext())
            rows.append(r->text(kSeq) + u" "_s + r->text(kShift) + u" "_s + r->text(kStatus));
        return rows;
    }

    // Members are destroyed in reverse order, so the temporary folder outlives the notifier and
    // the database.
    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
    QString ip;
};

// Both forms list today's orders and running orders of any other day; form B adds yesterday's
// orders in every state. Of the ten stored orders form B drops T002 (quantity 0), T003 (another
// terminal's machine) and D002 (finished two days ago), which leaves seven. The expected rows also
// pin the order, and that a null shift reads as the day shift, as for T001.
TEST_F(WorkOrderListTest, EachFormListsExactlyItsDays) {
    EXPECT_EQ(listed(ListVariant::B),
              QStringList({u"D001 주간 진행중"_s, u"T001 주간 미완료"_s, u"T004 야간 완료"_s, u"T005 주간 진행중"_s,
                           u"Y001 주간 진행중"_s, u"Y002 주간 완료"_s, u"Y003 주간 미완료"_s}));
    // Y002 and Y003 belong to this process too, but they are yesterday's and not running, so form
    // A leaves them out.
    EXPECT_EQ(listed(ListVariant::A, {ListFilter::Process, u"P010"_s, {}}),
              QStringList({u"T001 주간 미완료"_s, u"T005 주간 진행중"_s, u"Y001 주간 진행중"_s}));
    EXPECT_EQ(listed(ListVariant::A, {ListFilter::Process, u"P020"_s, {}}),
              QStringList({u"D001 주간 진행중"_s, u"T004 야간 완료"_s}));
    EXPECT_EQ(listed(ListVariant::A, {ListFilter::EquipmentAndProcess, u"P010"_s, u"R002"_s}),
              QStringList({u"T005 주간 진행중"_s}));
}

// The list shows each order's state as a caption; the screen reads it back as the state the order is stored in, and
// text that is no state's caption as none.
TEST_F(WorkOrderListTest, ListedCaptionReadsBackAsTheStoredState) {
    QList<std::pair<QString, QString>> shown;  // sequence, caption
    std::optional<DbResult> r = DbQuery(WorkOrderListQuery(ListVariant::B, {}, kToday, ip), u"test"_s);
    for (; r && !r->atEnd(); r->moveNext()) shown.append({r->text(kSeq), r->text(kStatus)});
    // Seven rows cover all three states, and the count keeps the loop below from passing on an
    // empty result.
    ASSERT_EQ(shown.size(), 7);
    for (const auto& [seq, caption] : shown) {
        // The state is fetched from the table by sequence rather than taken from the list, so the
        // caption is compared with what is really stored.
        const QString stored =
            db.sql().scalar(u"SELECT end_yn FROM B_JAKUPJISI_MASTER WHERE SEQ = ?"_s, {seq}).toString();
        ASSERT_TRUE(StatusFromCode(stored).has_value()) << seq.toStdString();
        EXPECT_EQ(StatusFromCaption(caption), StatusFromCode(stored)) << seq.toStdString();
    }
    // Near misses: no text, the running caption without its last syllable, the finished caption
    // with a leading space, and a stored code in place of a caption. The match has to be exact.
    for (const QString& text : {QString(), u"진행"_s, u" 완료"_s, u"3"_s})
        EXPECT_EQ(StatusFromCaption(text), std::nullopt) << text.toStdString();
}

// The list finds its orders through the date and running-state indexes; it must list exactly the rows, in
// the order, that the plain condition "running on another day, or of a listed day" gives, on any mix of
// days (null ones too), states, machines and quantities.
TEST_F(WorkOrderListTest, ListsWhatThePlainConditionListsOnGeneratedOrders) {
    // With a fixed seed the engine gives the same numbers on every platform, so a failure can be
    // repeated. The index is taken with a plain remainder because the standard distributions may
    // differ between library implementations.
    std::mt19937 random(5);
    auto pick = [&](const QVariantList& from) { return from[int(random() % unsigned(from.size()))]; };
    // Repeated entries make a value more likely: today and yesterday each take two of eight
    // places. A null date can never be listed, as comparing it with any day gives null in SQL,
    // even when the order is running. A null state is still listed if the order is of a listed
    // day.
    const QVariantList dates = {day(0), day(0), day(-1), day(-1), day(-2), day(-30), day(1), QVariant()};
    const QVariantList states = {u"1"_s, u"2"_s, u"2"_s, u"3"_s, QVariant()};
    const QVariantList machines = {u"R001"_s, u"R002"_s, u"R003"_s, u"X001"_s};
    // The generated orders come on top of the fixture's own. 400 orders share 37 production
    // numbers, so the sort has to use the sequence within each number. Both numbers are padded
    // with zeros, which makes text order equal to numeric order. Every eleventh order, starting
    // with the first, has quantity 0 and must not be listed.
    for (int i = 0; i < 400; ++i) {
        const QString machine = pick(machines).toString();
        db.sql().exec(
            u"INSERT INTO B_JAKUPJISI_MASTER (PROD_NO, SEQ, process_code, equipment_code, PRODUCT_CODE, jisi_date, "
            "end_yn, order_qty) VALUES (?, ?, ?, ?, 'F1', ?, ?, ?)"_s,
            {u"G%1"_s.arg(i % 37, 3, 10, QLatin1Char('0')), u"G%1"_s.arg(i, 4, 10, QLatin1Char('0')),
             machine == u"R003"_s ? u"P020"_s : u"P010"_s, machine, pick(dates), pick(states), i % 11 == 0 ? 0 : 50});
    }
    // The reference query binds the filter kind as a number and tests it inside the condition: 0
    // takes everything, 1 compares the process, 2 compares machine and process. This relies on the
    // numeric values of the ListFilter kinds, so reordering that enumeration breaks the test.
    const QString plain =
        u"SELECT A.SEQ FROM B_JAKUPJISI_MASTER A "
        "INNER JOIN B_PRODUCT_MASTER M ON M.product_code = A.PRODUCT_CODE "
        "LEFT JOIN B_PROCESS P ON P.process_code = A.process_code "
        "INNER JOIN B_EQUIPMENT E ON E.equipment_code = A.equipment_code "
        "WHERE ((A.jisi_date <> ? AND A.end_yn = '2') OR A.jisi_date = ? OR A.jisi_date = ?) AND E.ipaddress = ? "
        "AND A.order_qty <> 0 AND (? = 0 OR (? = 1 AND P.process_code = ?) "
        "OR (? = 2 AND A.equipment_code = ? AND A.process_code = ?)) ORDER BY A.PROD_NO, A.SEQ"_s;
    const ListFilter filters[] = {
        {}, {ListFilter::Process, u"P010"_s, {}}, {ListFilter::EquipmentAndProcess, u"P020"_s, u"R003"_s}};
    for (const ListVariant variant : {ListVariant::A, ListVariant::B}) {
        // Form A has no second day. Binding today twice makes the third date condition repeat the
        // second, so one statement serves both forms.
        const QString otherDay = variant == ListVariant::B ? day(-1) : day(0);
        for (const ListFilter& filter : filters) {
            const int kind = static_cast<int>(filter.kind);
            // The values follow the question marks from left to right: three days, the address,
            // then the kind before each place that tests it. For the machine filter the equipment
            // code comes before the process code.
            const QStringList expected =
                db.sql().rows(plain, {day(0), day(0), otherDay, ip, kind, kind, filter.processCode, kind,
                                      filter.equipmentCode, filter.processCode});
            QStringList seqs;
            // Sequences contain no blank, so the first word of a listed row is its sequence.
            for (const QString& row : listed(variant, filter)) seqs.append(row.section(u' ', 0, 0));
            EXPECT_EQ(seqs, expected) << "form " << int(variant) << ", filter " << kind;
            // Two empty lists would be equal as well; this makes sure that each combination really
            // compares rows.
            EXPECT_GT(expected.size(), 5);
        }
    }
}

// The list's controls by the names the plant gives them.
TouchButton* Button(const QWidget& list, const QString& name) {
    return Control<TouchButton>(&list, name);
}
// Despite the word in their names, the btnEquipment buttons carry processes and the btnEquipment2
// buttons carry machines. Both are counted from 0, unlike grid rows, which start at 1.
TouchButton* ProcessButtonAt(const QWidget& list, int index) {
    return Button(list, u"btnEquipment(%1)"_s.arg(index));
}
TouchButton* MachineButtonAt(const QWidget& list, int index) {
    return Button(list, u"btnEquipment2(%1)"_s.arg(index));
}
QString Title(const QWidget& list) {
    return Control<QLabel>(&list, u"lblWC_name"_s)->text();
}

// The process and machine codes the work order entry opens with, which the list hands it; the entry is closed
// again.
QString EntryCodes(const QWidget& list) {
    // The entry does not block the click, so it can be looked up and read right after it. For this
    // the button must respond, which needs a machine to be selected.
    QTest::mouseClick(Button(list, u"btnJakup"_s), Qt::LeftButton);
    auto* entry = Control<QWidget>(&list, u"frm_S_Jakup"_s);
    const QString codes = Control<QLineEdit>(entry, u"txtprocess_code"_s)->text() + u"/"_s +
                          Control<QLineEdit>(entry, u"txtequipment_code"_s)->text();
    entry->close();
    return codes;
}

// The result and the grid are read with the same column numbers, such as kSeq and kStatus. A
// column added or moved in just one of them would put values under the wrong heading, so names and
// order are compared for both forms.
TEST_F(WorkOrderListTest, ListQueryNamesTheGridsColumnsInOrder) {
    WorkOrderListScreen list;
    for (const ListVariant variant : {ListVariant::A, ListVariant::B}) {
        const std::optional<DbResult> rows = DbQuery(WorkOrderListQuery(variant, {}, kToday, ip), u"test"_s);
        ASSERT_TRUE(rows.has_value());
        EXPECT_EQ(rows->columns(), ColumnIds(&list)) << "form " << int(variant);
    }
    EXPECT_EQ(ColumnIds(&list).size(), 21);
}

// Follows the screen from the full list to one process and on to one machine, checking after each
// press the title, the lit buttons, the rows and which buttons are on offer.
TEST_F(WorkOrderListTest, ScreenNarrowsByProcessThenEquipment) {
    WorkOrderListScreen list;
    list.show();
    // Seven rows are the full form B list, which the screen opens with.
    EXPECT_EQ(Grid(&list)->rowCount(), 7);
    EXPECT_EQ(Title(list), u"작업 전체조회"_s);
    EXPECT_EQ(Button(list, u"btnFind"_s)->color(), ButtonColor::Selected);
    EXPECT_EQ(Button(list, u"btnJakupJisi"_s)->color(), ButtonColor::Selected);
    ASSERT_TRUE(ProcessButtonAt(list, 0)->isVisibleTo(&list));
    ASSERT_TRUE(ProcessButtonAt(list, 1)->isVisibleTo(&list));
    EXPECT_FALSE(ProcessButtonAt(list, 2)->isVisibleTo(&list));
    EXPECT_EQ(ProcessButtonAt(list, 0)->text(), u"프레스"_s);
    EXPECT_FALSE(MachineButtonAt(list, 0)->isVisibleTo(&list));

    QTest::mouseClick(ProcessButtonAt(list, 0), Qt::LeftButton);
    EXPECT_EQ(Title(list), u"프레스"_s);
    EXPECT_EQ(ProcessButtonAt(list, 0)->color(), ButtonColor::Selected);
    EXPECT_EQ(Button(list, u"btnFind"_s)->color(), ButtonColor::Unselected);
    // Pressing a process also changes to form A: P010 has five orders in form B, but just T001,
    // T005 and Y001 remain here.
    EXPECT_EQ(Grid(&list)->rowCount(), 3);
    ASSERT_TRUE(MachineButtonAt(list, 1)->isVisibleTo(&list));
    EXPECT_FALSE(MachineButtonAt(list, 2)->isVisibleTo(&list));

    // The button's tag holds the machine code. Looking R002 up by its tag keeps the test
    // independent of the order in which the two machines are placed on the buttons.
    TouchButton* second = MachineButtonAt(list, MachineButtonAt(list, 0)->tag() == u"R002"_s ? 0 : 1);
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(Title(list), u"프레스 (프레스 2호기)"_s);
    ASSERT_EQ(Grid(&list)->rowCount(), 1);
    EXPECT_EQ(CellText(&list, kSeq, 1), u"T005"_s);
    EXPECT_EQ(EntryCodes(list), u"P010/R002"_s);

    // Another process with one machine: nothing is selected until one of its buttons is pressed.
    QTest::mouseClick(ProcessButtonAt(list, 1), Qt::LeftButton);
    EXPECT_TRUE(MachineButtonAt(list, 0)->isVisibleTo(&list));
    EXPECT_FALSE(MachineButtonAt(list, 1)->isVisibleTo(&list));
    EXPECT_EQ(MachineButtonAt(list, 0)->color(), ButtonColor::Unselected);
    // A row click lights its machine up, so the entry opens: with the machine last pressed.
    emit Grid(&list)->Click(2, RowWith(&list, kSeq, u"T004"_s));
    EXPECT_EQ(EntryCodes(list), u"P020/R002"_s) << "the last pressed equipment is kept for work order entry";
}

TEST_F(WorkOrderListTest, RowsAreColouredByState) {
    WorkOrderListScreen list;
    for (int row = 1; row <= Grid(&list)->rowCount(); ++row) {
        const QString state = CellText(&list, kStatus, row);
        const QColor background(Grid(&list)->backColor(3, row));
        if (state == u"완료"_s)
            EXPECT_EQ(background, QColor(0xFF8080)) << row;
        else if (state == u"진행중"_s)
            EXPECT_EQ(background, QColor(0x00C000)) << row;
        else
            EXPECT_EQ(background, QColor(Qt::white)) << row;
    }
}

// A row click marks the process and machine of its order but does not filter, unlike a press on
// those buttons. All seven rows therefore stay, although T005 alone belongs to R002.
TEST_F(WorkOrderListTest, RowClickSelectsItsButtonsAndKeepsTheFullList) {
    WorkOrderListScreen list;
    list.show();
    const int row = RowWith(&list, kSeq, u"T005"_s);
    ASSERT_GT(row, 0);
    // Emitting Click does not move the active cell the way a touch does, so the cell is set first.
    Grid(&list)->setActiveCell(2, row);
    emit Grid(&list)->Click(2, row);

    EXPECT_EQ(Grid(&list)->rowCount(), 7);
    EXPECT_EQ(Title(list), u"프레스 (프레스 2호기)"_s);
    EXPECT_EQ(ProcessButtonAt(list, 0)->color(), ButtonColor::Selected);
    EXPECT_EQ(ProcessButtonAt(list, 1)->color(), ButtonColor::Unselected);
    EXPECT_TRUE(MachineButtonAt(list, 0)->isVisibleTo(&list));
    // P010 has two machines, yet after the row click the first machine button has to carry the
    // machine of the clicked order.
    EXPECT_EQ(MachineButtonAt(list, 0)->tag(), u"R002"_s);
    EXPECT_EQ(MachineButtonAt(list, 0)->color(), ButtonColor::Selected);
    EXPECT_EQ(Button(list, u"btnFind"_s)->color(), ButtonColor::Unselected);
    EXPECT_EQ(EntryCodes(list), u"/"_s) << "a row click changes no remembered button";
}

// Where a finger touches the list's row of an order, in the grid's viewport.
QPoint RowPoint(WorkOrderListScreen& list, const QString& seq) {
    GridWidget* grid = Grid(&list);
    // RowWith gives 0 for a sequence that is not in the grid, which ends in the failure below and
    // a default point.
    if (const int r = RowWith(&list, kSeq, seq)) {
        // A hidden column has no place to touch, so the first visible one is used. The grid counts
        // columns from 1 and the Qt view from 0, hence the difference of one.
        int column = 1;
        while (grid->view()->isColumnHidden(column - 1)) ++column;
        QWidget* viewport = nullptr;
        return CellCenter(grid, column, r, &viewport);
    }
    ADD_FAILURE() << "order not listed: " << seq.toStdString();
    return {};
}

// Reads the state from the table instead of the grid, so it shows what the screen has really
// written. A null state comes back as empty text.
QString Status(SqlFile& sql, const QString& seq) {
    return sql.scalar(u"SELECT end_yn FROM B_JAKUPJISI_MASTER WHERE SEQ = ?"_s, {seq}).toString();
}

// A finger that slides from one order to another has chosen the first: the title names its machine, 작업시작
// starts it, and nothing is chosen before the first touch, so 작업취소 (which asks nothing) touches nothing.
TEST_F(WorkOrderListTest, OnlyATapChoosesTheOrderAndASlideNeverChoosesAnother) {
    db.sql().exec(u"UPDATE B_JAKUPJISI_MASTER SET end_yn = '3' WHERE SEQ = 'Y001'"_s);  // machine 1 is free
    WorkOrderListScreen list;
    list.resize(1280, 1024);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QWidget* viewport = Grid(&list)->view()->viewport();
    EXPECT_EQ(Grid(&list)->activeRow(), 0) << "no order is chosen before a touch";

    // With no row active the press has to end in this message, and T001, the first order that
    // could be cancelled, must keep its state.
    EXPECT_EQ(MessageOfNextTouch(Button(list, u"btnCancel"_s)), u"이미 진행,완료 된 품번입니다."_s);
    EXPECT_EQ(Status(db.sql(), u"T001"_s), u"1"_s);

    QTest::mouseClick(viewport, Qt::LeftButton, {}, RowPoint(list, u"T001"_s));
    EXPECT_EQ(Title(list), u"프레스 (프레스 1호기)"_s);
    // The slide begins on the chosen T001 and is released over T005, which is on another machine.
    // Title and active row must both still belong to T001.
    Slide(viewport, RowPoint(list, u"T001"_s), RowPoint(list, u"T005"_s));
    EXPECT_EQ(Title(list), u"프레스 (프레스 1호기)"_s);
    EXPECT_EQ(CellText(&list, kSeq, Grid(&list)->activeRow()), u"T001"_s);

    QStringList started;
    QObject::connect(&list, &WorkOrderListScreen::runningJobRequested,
                     [&](const QString& equipment, const QString& seq, const QString&, const QString&) {
                         started << equipment + u"/"_s + seq;
                     });
    // A refusal box is closed and seen, so a wrong choice fails instead of waiting for a finger.
    EXPECT_EQ(MessageOfNextTouch(Button(list, u"btnStart"_s)), QString());
    EXPECT_EQ(started, QStringList({u"R001/T001"_s}));
    EXPECT_EQ(Status(db.sql(), u"T001"_s), u"2"_s);
    EXPECT_EQ(Status(db.sql(), u"T005"_s), u"2"_s) << "was running before, untouched";
    // T005 was already in state 2, so its state alone could not show a wrong start. The missing
    // production record does.
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM P_SANGSAN_MASTER WHERE Seq = 'T005'"_s).toInt(), 0);
}

// A day with more orders than the list shows: a finger drags the list up, and the chosen order stays chosen.
TEST_F(WorkOrderListTest, ADragScrollsTheList) {
    // Together with the seven orders of the fixture this makes 47 rows, all of them for today or
    // otherwise listed in form B.
    for (int i = 1; i <= 40; ++i) order(u"M%1"_s.arg(i, 3, 10, QLatin1Char('0')), u"R001"_s, u"P010"_s, day(0), u"1"_s);
    WorkOrderListScreen list;
    list.resize(1280, 1024);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QTableView* view = Grid(&list)->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowPoint(list, u"T001"_s));
    const int chosen = Grid(&list)->activeRow();
    ASSERT_GT(chosen, 0);

    const QRect area = view->viewport()->rect();
    // The finger starts 10 pixels above the bottom edge and ends 10 below the top, so it stays
    // inside the viewport for nearly its full height.
    Slide(view->viewport(), QPoint(area.center().x(), area.bottom() - 10), QPoint(area.center().x(), area.top() + 10));
    // Scrolling can go on after the finger is lifted, so the position is read once it has come to
    // rest.
    WaitForScrollToRest(view->viewport());

    EXPECT_GT(view->verticalScrollBar()->value(), 0) << "the drag scrolled the list";
    EXPECT_EQ(Grid(&list)->activeRow(), chosen);
}

TEST_F(WorkOrderListTest, RefreshHidesButtonsOfProcessesThatLeft) {
    WorkOrderListScreen list;
    // isVisibleTo tells whether the button would be visible if the list were, so it works here
    // although the screen is never shown.
    ASSERT_TRUE(ProcessButtonAt(list, 1)->isVisibleTo(&list));
    // This removes the link between P020 and its machine while process, machine and orders remain.
    // The refresh must hide the button that was filled when the screen was built, not just fill
    // the ones still needed.
    db.sql().exec(u"DELETE FROM B_EQUIPMENT_TIME WHERE process_code = 'P020'"_s);
    QTest::mouseClick(Button(list, u"btnFind"_s), Qt::LeftButton);
    EXPECT_TRUE(ProcessButtonAt(list, 0)->isVisibleTo(&list));
    for (int i = 1; i < WorkOrderListScreen::kProcessButtons; ++i)
        EXPECT_FALSE(ProcessButtonAt(list, i)->isVisibleTo(&list)) << i;
}

TEST_F(WorkOrderListTest, DayReportRefusesNotStartedAndFinishedOrders) {
    WorkOrderListScreen list;
    list.show();
    QStringList running;
    QObject::connect(&list, &WorkOrderListScreen::runningJobRequested,
                     [&](const QString& equipment, const QString& seq, const QString& process, const QString&) {
                         running << equipment + u"/"_s + seq + u"/"_s + process;
                     });
    // Makes the order's row active, presses the day report button and returns the message shown,
    // or empty text if none is expected.
    const auto pressOn = [&](const QString& seq) {
        Grid(&list)->setActiveCell(2, RowWith(&list, kSeq, seq));
        QString shown;
        // The handler has to be set before the press, because a modal dialog holds up the click
        // until it is closed. T005 is running and gets no dialog, so no handler is left waiting
        // for a later one. The handler runs during the click, while the captured text still
        // exists.
        if (seq != u"T005"_s) {
            OnNextModal([&](QWidget* dialog) {
                shown = Control<QLabel>(dialog, u"Lb_msg"_s)->text();
                QTest::mouseClick(Control<QPushButton>(dialog, u"Command14"_s), Qt::LeftButton);
            });
        }
        QTest::mouseClick(Button(list, u"btnDayReport"_s), Qt::LeftButton);
        return shown;
    };
    EXPECT_EQ(pressOn(u"T001"_s), u"미완료인 품번은 작업시작을 눌러주세요."_s);
    EXPECT_EQ(pressOn(u"T004"_s), u"완료된 품번입니다."_s);
    // Neither refusal may request the running job screen; the request comes with T005 alone.
    EXPECT_TRUE(running.isEmpty());
    pressOn(u"T005"_s);
    EXPECT_EQ(running, QStringList({u"R002/T005/P010"_s}));
}

TEST_F(WorkOrderListTest, ExitConfirmationCancelKeepsTheScreen) {
    WorkOrderListScreen list;
    list.show();
    QString question;
    // Set before the press for the same reason as above: the click does not return until the
    // dialog is answered. Command1 is the answer that keeps the screen open.
    OnNextModal([&](QWidget* dialog) {
        question = Control<QLabel>(dialog, u"Lb_msg"_s)->text();
        QTest::mouseClick(Control<QPushButton>(dialog, u"Command1"_s), Qt::LeftButton);
    });
    QTest::mouseClick(Button(list, u"btnExit"_s), Qt::LeftButton);
    EXPECT_EQ(question, u"정말로 종료하시겠습니까?"_s);
    EXPECT_TRUE(list.isVisible());
}

// A terminal whose address no equipment carries says so over the list instead of showing an empty grid, and
// the diagnostics log records it once; once IT has given a machine the address, the next refresh lists again.
TEST_F(WorkOrderListTest, AddressOfNoEquipmentIsSaidOnTheListAndLogged) {
    // Moves this terminal's machines to an address that neither it nor X001 has, so nothing in the
    // plant belongs to the terminal any more.
    db.sql().exec(u"UPDATE B_EQUIPMENT SET ipaddress = '10.255.0.9' WHERE ipaddress = ?"_s, {ip});
    // The log has to be running before the screen is built, as the first refresh takes place in
    // the constructor.
    StartDiagnosticsLog(app.path());
    WorkOrderListScreen list;
    list.resize(1024, 768);
    list.show();
    auto* noEquipment = Control<QLabel>(&list, u"lblNoEquipment"_s);
    EXPECT_EQ(Grid(&list)->rowCount(), 0);
    ASSERT_TRUE(noEquipment->isVisible());
    EXPECT_EQ(noEquipment->text(), u"이 단말기의 IP 주소 "_s + ip + u" 에 연결된 설비가 없습니다.\n"_s +
                                       u"설비 등록(B_EQUIPMENT)의 IP 주소를 확인하여 주십시요."_s);
    if (qEnvironmentVariableIsSet("TERMINAL_SCREENSHOT_DIR"))
        list.grab().save(qEnvironmentVariable("TERMINAL_SCREENSHOT_DIR") + u"/work_order_list_no_equipment.png"_s);
    // A second refresh in the same situation. The count of 1 further down shows that it adds no
    // second entry to the log.
    QTest::mouseClick(Button(list, u"btnFind"_s), Qt::LeftButton);

    // One machine is enough for the label to go away and for rows to return; the log then reports
    // 1 machine for the address.
    db.sql().exec(u"UPDATE B_EQUIPMENT SET ipaddress = ? WHERE equipment_code = 'R001'"_s, {ip});
    QTest::mouseClick(Button(list, u"btnFind"_s), Qt::LeftButton);
    EXPECT_FALSE(noEquipment->isVisible());
    EXPECT_GT(Grid(&list)->rowCount(), 0);
    // The log is stopped before its file is read.
    StopDiagnosticsLog();

    const QString log = QString::fromUtf8(ReadFileBytes(app.file(kDiagnosticsFileName)));
    EXPECT_EQ(log.count(u"no equipment carries the terminal address "_s + ip), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(u"terminal address "_s + ip + u" - 1 machines"_s)) << log.toStdString();
    // With no address at all the text points to the network settings instead of the equipment
    // records.
    EXPECT_EQ(NoEquipmentText(QString()),
              u"이 단말기의 IP 주소를 찾지 못했습니다.\n네트워크 설정을 확인하여 주십시요."_s);
}

TEST_F(WorkOrderListTest, ScreenshotOfTheList) {
    WorkOrderListScreen list;
    list.resize(1280, 1024);
    list.show();
    QTest::mouseClick(ProcessButtonAt(list, 0), Qt::LeftButton);
    const QString file = app.file(u"list.png"_s);
    // The image is saved to the temporary folder and loaded again, which shows that a readable
    // picture was written. A copy is kept elsewhere just when the environment variable names a
    // folder.
    ASSERT_TRUE(list.grab().save(file));
    if (qEnvironmentVariableIsSet("TERMINAL_SCREENSHOT_DIR"))
        list.grab().save(qEnvironmentVariable("TERMINAL_SCREENSHOT_DIR") + u"/work_order_list.png"_s);
    EXPECT_FALSE(QImage(file).isNull());
}

}  // namespace

namespace {

TEST_F(WorkOrderListTest, FailingQueriesLeaveAnEmptyListAndHiddenButtons) {
    // With the table renamed, queries that use it fail. The screen must still be built, with no
    // rows and no process buttons.
    db.sql().exec(u"ALTER TABLE B_EQUIPMENT RENAME TO B_EQUIPMENT_GONE"_s);
    WorkOrderListScreen list;
    EXPECT_EQ(Grid(&list)->rowCount(), 0);
    for (int i = 0; i < WorkOrderListScreen::kProcessButtons; ++i)
        EXPECT_FALSE(ProcessButtonAt(list, i)->isVisibleTo(&list)) << i;
    // The error file is named after year and month of the pinned clock, so this name depends on
    // kToday. It is decoded with the local 8-bit encoding, whereas the diagnostics log above is
    // read as UTF-8.
    const QString log = QString::fromLocal8Bit(ReadFileBytes(app.file(u"202405.err"_s)));
    EXPECT_TRUE(log.contains(u"ERR LOCATION : frm_S_jakupjisi_list / "_s)) << log.toStdString();
}

}  // namespace

namespace {

// The demo plant's list on the terminal's screen and on a wide one: every caption fits its button.
TEST(WorkOrderListDemo, CaptionsFitOnEveryScreenSize) {
    TempAppFolder app;
    RecordingNotifier boxes;
    const QString file = app.file(u"demo.db"_s);
    QString error;
    // The demo plant is built around the real date and this terminal's address, so that the
    // screen, which runs on the real clock here, finds orders to show.
    ASSERT_TRUE(PrepareDemoDatabase(file, QDate::currentDate(), GetTerminalIp(), &error)) << error.toStdString();
    DbSession::instance().useSqliteFile(file);
    ASSERT_TRUE(DbSession::instance().open());
    {
        // The inner block destroys the screen before the database session is released.
        WorkOrderListScreen list;
        list.show();
        // Pressing a process brings up its machine buttons, so their captions are measured too.
        QTest::mouseClick(ProcessButtonAt(list, 0), Qt::LeftButton);
        for (const QSize size : {QSize(1280, 1024), QSize(1920, 1080), QSize(1024, 768)}) {
            list.resize(size);
            // Lets the resize take effect, so that the widths measured below belong to the new
            // size.
            QApplication::processEvents();
            for (TouchButton* button : list.findChildren<TouchButton*>()) {
                // Buttons without a process or machine are hidden and take no part in the
                // comparison.
                if (!button->isVisibleTo(&list)) continue;
                EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width())
                    << button->objectName().toStdString() << " at " << size.width();
            }
            if (qEnvironmentVariableIsSet("TERMINAL_SCREENSHOT_DIR"))
                list.grab().save(qEnvironmentVariable("TERMINAL_SCREENSHOT_DIR") +
                                 u"/work_order_list_demo_%1x%2.png"_s.arg(size.width()).arg(size.height()));
        }
    }
    DbSession::instance().release();
}

}  // namespace

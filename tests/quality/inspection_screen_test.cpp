/*
 * Drives the inspection screen through the widgets an operator touches and compares its labels,
 * grid cells and stored rows with expected values. The fixture seeds a database, fixes the clock
 * and opens a job on the running screen, whose button then opens the inspection screen. Keypad,
 * message and inspector chooser are modal, so the handler for the next dialog is registered before
 * the touch that opens it. Saved results are read back by SQL, and later openings must show them
 * in the same screen object, which is reused instead of rebuilt. Two tests stand apart: one
 * measures heap growth over repeated openings, the other runs on the demo plant's data without the
 * fixture.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <optional>

#include "app/quality_dialogs.h"
#include "database/db_session.h"
#include "database/demo_database.h"
#include "database/terminal_identity.h"
#include "grid/grid_view.h"
#include "platform/clock.h"
#include "quality/inspection_handover.h"
#include "quality/inspection_screen.h"
#include "quality/inspector_dialog.h"
#include "quality_fixture.h"
#include "running/running_job_screen.h"
#include "support/plant_fixture.h"
#include "support/screen_driver.h"
#include "support/test_support.h"
#include "touch/design_layout.h"
#include "touch/message_dialogs.h"
#include "viewer/image_viewer.h"

using namespace Qt::StringLiterals;
using namespace Inspection;

namespace {

// Both colours are written without an alpha byte because colorOf masks it off: an opaque red
// 0xFFFF0000 becomes 0xFF0000 and compares equal.
constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kBlack = 0x000000;

// Pictures are written when TERMINAL_SCREENSHOT_DIR is set; without it the call does nothing, so
// no test result depends on it. The name is given without its extension.
void saveShot(QWidget* widget, const QString& name) {
    if (qEnvironmentVariableIsSet("TERMINAL_SCREENSHOT_DIR"))
        widget->grab().save(qEnvironmentVariable("TERMINAL_SCREENSHOT_DIR") + u"/"_s + name + u".png"_s);
}

// The lookup covers all descendants of the dialog, and a missing button is reported by its object
// name. ASSERT_NE leaves this helper alone, so the calling test carries on after such a failure.
void click(QWidget* dialog, const QString& name) {
    auto* button = dialog->findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// Touches a data cell of a grid, as the operator's finger would.
void touchCell(const QObject* screen, ColumnId column, int row) {
    // Rows and grid columns count from 1 while the Qt model counts from 0, hence the two
    // subtractions: row 2 of the grid is model row 1.
    GridView* view = Grid(screen)->view();
    const QModelIndex cell = view->model()->index(row - 1, ColumnOf(screen, column) - 1);
    // An item view receives its mouse events on the viewport, and visualRect is given in viewport
    // coordinates, so both must be used together. A click on the view itself would be offset by
    // headers and frame.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
}

// Typing on a connected keyboard; Korean arrives committed by the input method.
void typeOn(QWidget* field, const QString& text) {
    // Callers pass the result of a lookup by name straight in, so a field that was not found shows
    // up here as a null pointer.
    ASSERT_NE(field, nullptr);
    for (const QChar c : text) {
        // ASCII characters go in as key presses; others have no key to press. In a mixed text each
        // character takes its own route, in the order written.
        if (c.unicode() < 0x80) {
            QTest::keyClicks(field, QString(c));
        } else {
            // One event for each character, carrying committed text and no composition in
            // progress. sendEvent delivers it before returning, so the event can live on the stack
            // and the characters keep their order.
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(field, &commit);
        }
    }
}

// What the operator does on the inspection keypad that the next touch opens: keys of the keypad ('0'-'9',
// '.', '-' for the sign, 'O' for OK, 'N' for NG), or text typed on a connected keyboard; then accept or cancel.
struct KeypadEntry {
    // Left non-explicit so that tests can write an entry in braces: {u"1.0"_s} presses 1.0 and
    // accepts, {u"1.5"_s, QString(), false} presses 1.5 and cancels.
    KeypadEntry(QString pressed, QString typedText = {}, bool accepted = true)
        : keys(std::move(pressed)), typed(std::move(typedText)), accept(accepted) {}
    // Pressed before the typed text is sent, so the two add up: keys "1.." with typed "2" give
    // "1..2" in the field.
    QString keys;
    QString typed;
    bool accept;
};

// Registers what happens on the keypad and returns at once; the touch that opens the keypad comes
// afterwards. The entry is captured by value because a caller may pass a temporary that is gone by
// the time the keypad appears.
void onNextKeypad(const KeypadEntry& entry) {
    OnNextModal([entry](QWidget* keypad) {
        EXPECT_EQ(keypad->objectName(), u"frmKey2_jaju"_s);
        for (const QChar key : entry.keys) {
            // Turns a key into the object name of its button: the four special keys have names of
            // their own, and a digit is appended to "cmd", so '7' presses cmd7. A character
            // outside the documented set yields a name that click reports as missing.
            const QString name = key == u'.'   ? u"Command3"_s
                                 : key == u'-' ? u"cmdSign"_s
                                 : key == u'O' ? u"cmdOK"_s
                                 : key == u'N' ? u"cmd_NG"_s
                                               : u"cmd"_s + key;
            click(keypad, name);
        }
        if (!entry.typed.isEmpty()) typeOn(keypad->findChild<QLineEdit*>(u"Text2"_s), entry.typed);
        // The handler must end by closing the keypad, since the touch that opened it does not
        // return before that. Command13 takes the value over, Command14 discards it.
        click(keypad, entry.accept ? u"Command13"_s : u"Command14"_s);
    });
}

// Reads the message the next MessageDialog shows and confirms it.
void onNextMessage(QString* text) {
    // The text is written later, while the dialog is up, so the string behind the pointer must
    // outlive the touch that triggers the message.
    OnNextModal([text](QWidget* dialog) {
        // If another kind of dialog comes up, the text stays as it was and the test's comparison
        // of the message shows the mismatch. The label is read before the click, while the dialog
        // is still open.
        if (auto* message = qobject_cast<MessageDialog*>(dialog)) *text = Control<QLabel>(message, u"Lb_msg"_s)->text();
        click(dialog, u"Command14"_s);
    });
}

// Whatever modal opens within a moment is closed and reported; nothing is expected to open.
bool opensAModal(const std::function<void()>& touch) {
    // Set from the timer's callback through a reference, so this function must not return before
    // the timer has fired.
    bool opened = false;
    // The timer is started before the touch: if a modal does open, touch blocks in the dialog's
    // own event loop, and the timer fires there to close it. Started afterwards, it would come too
    // late to free the test.
    QTimer::singleShot(300, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    touch();
    // Waits longer than the timer's 300 ms. When no modal opens, touch returns at once and this
    // wait is what lets the timer run and look; it also keeps the captured flag alive until then.
    QTest::qWait(400);
    return opened;
}

// A product with a standard of four items: no limits, both limits, an upper limit only, a lower limit only.
void addStandard(SqlFile& sql) {
    // Two item types, so that the type column differs between rows: the first item belongs to T1,
    // the other three to T2.
    sql.exec(
        u"INSERT INTO B_TESTLIST_TYPE (testlist_type_code, testlist_type_name) VALUES ('T1', '외관'), "
        "('T2', '치수')"_s);
    sql.exec(
        u"INSERT INTO B_TESTLIST (testlist_code, testlist_name, testlist_type_code) VALUES "
        "('TL1', '외관 상태', 'T1'), ('TL2', '전장', 'T2'), ('TL3', '버 높이', 'T2'), ('TL4', '인장강도', 'T2')"_s);
    // The same product has two standards and only QS-1 is registered as active. QS-0 is there to
    // be passed over, and serves one test as the other standard a stored inspection can belong to.
    sql.exec(
        u"INSERT INTO Q_CHOJUNGJONGTEST_STD (process_test_num, product_code, reg_yn) VALUES "
        "('QS-0', 'F1', '0'), ('QS-1', 'F1', '1')"_s);
    // Rows are inserted out of order, the fourth item first, so the expected 1, 2, 3, 4 on the
    // screen comes from sortby and not from insertion. The tests' grid rows follow from it: row 1
    // has no limits, row 2 runs from 1.0 to 2.0, row 3 goes up to 0.5, row 4 starts at 3. The QS-0
    // item would show up as an extra row if the standard were not filtered.
    sql.exec(
        u"INSERT INTO Q_CHOJUNGJONGTEST_STD_SUB (process_test_num, process_test_num_sub, testlist_code, spec_std, "
        "spec_min, spec_max, spec_unit, process_test_gu, process_siryo_su, sortby) VALUES "
        "('QS-1', 'QS-1-04', 'TL4', '3 이상', '3', '', 'kN', '시험기', '2', 4), "
        "('QS-1', 'QS-1-01', 'TL1', '찍힘 없을 것', '', '', '', '육안', '1', 1), "
        "('QS-1', 'QS-1-02', 'TL2', '1.0 ~ 2.0', '1.0', '2.0', 'mm', '줄자', '3', 2), "
        "('QS-1', 'QS-1-03', 'TL3', '0.5 이하', '', '0.5', 'mm', '캘리퍼스', '3', 3), "
        "('QS-0', 'QS-0-01', 'TL1', '옛 기준', '', '', '', '육안', '1', 1)"_s);
}

// Gives each test its own database with one running job, S1, already shown on the running screen,
// and the helpers to open the inspection screen, make entries and read the result. GoogleTest
// builds a new fixture object for each test, so stored rows do not carry over from one to the
// next.
class InspectionScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Fixed before the job is opened, because dates on the screen, stored dates and the
        // inspection number are compared literally. 2024-05-10 is what makes the first number
        // 20240510001.
        TerminalClock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(9, 30)));
        SqlFile& sql = db.sql();
        Plant::AddProcess(sql, u"P010"_s, u"프레스"_s);
        Plant::AddEquipment(sql, u"R001"_s, u"프레스 1호기"_s, GetTerminalIp(), {u"P010"_s});
        Plant::AddProduct(sql, u"F1"_s, u"DR-100"_s, u"앞문 패널"_s);
        Plant::AddProduct(sql, u"F2"_s, u"DR-200"_s, u"뒷문 패널"_s);
        // Q2 is added before Q1 on purpose for the chooser test: the list is expected as E1, Q1,
        // Q2, which differs from the order of insertion.
        Plant::AddEmployee(sql, u"E1"_s, u"김하늘"_s);
        Plant::AddEmployee(sql, u"Q2"_s, u"하윤서"_s);
        Plant::AddEmployee(sql, u"Q1"_s, u"오세린"_s);
        addStandard(sql);
        // The job's rows must exist before openJob looks them up, and the product and standard
        // come before the job that refers to them.
        addRunningJob(u"S1"_s, u"F1"_s, u"1"_s, u"20240510001001"_s);
        job.openJob(u"R001"_s, u"S1"_s, u"P010"_s, u"20240510001001"_s);
    }
    // The fixed time is process-wide, so it is taken back here; otherwise later tests in the same
    // program would still see 2024-05-10.
    void TearDown() override { TerminalClock::setReal(); }

    // Seeds a work order and its current operation under one sequence number. The operation number
    // is the first 11 characters of the job number: 20240510001001 gives 20240510001. Both records
    // carry the date 2024-05-10 whatever the job number says.
    void addRunningJob(const QString& seq, const QString& product, const QVariant& shift, const QString& jobNumber) {
        Plant::AddRunningJob(db.sql(),
                             {.prodNo = seq,
                              .seq = seq,
                              .process = u"P010"_s,
                              .equipment = u"R001"_s,
                              .product = product,
                              .date = u"2024-05-10"_s,
                              .shift = shift,
                              .qty = 30,
                              .badQty = 5,
                              .employeeNo = u"E1"_s},
                             {.seq = seq,
                              .opSeq = jobNumber.left(11),
                              .opSeqSub = jobNumber,
                              .equipment = u"R001"_s,
                              .qty = 12,
                              .badQty = 3,
                              .startDate = u"2024-05-10"_s,
                              .startTime = u"08:00"_s,
                              .endTime = u""_s,
                              .workers = 1,
                              .employeeNo = u"E1"_s});
    }

    // The running screen shows its job again, the work order now run in the given shift ("주간", "야간").
    void showShift(const QString& shift) {
        // The shift is stored as '0' for night and '1' for day, so any word other than 야간 sets the
        // day shift. Only S1 is changed; jobs added by a test keep theirs.
        db.sql().exec(u"UPDATE B_JAKUPJISI_MASTER SET juya_gubun = ? WHERE seq = 'S1'"_s,
                      {shift == u"야간"_s ? u"0"_s : u"1"_s});
        job.openJob(u"R001"_s, u"S1"_s, u"P010"_s, u"20240510001001"_s);
    }

    // The screen the running screen's button opens; none when it did not open.
    InspectionScreen* open() {
        // Goes through the real button, so the running screen's own checks decide whether anything
        // opens. Calling this while the inspection screen is still open refreshes it.
        QTest::mouseClick(Control<QPushButton>(&job, u"btnProcess_test"_s), Qt::LeftButton);
        auto* screen = job.findChild<InspectionScreen*>();
        // A closed screen stays a child of the running screen, so finding it is no proof that it
        // opened; visibility decides. Without this check a refused second opening would return the
        // old hidden screen.
        return screen && screen->isVisible() ? screen : nullptr;
    }

    // The visible columns of the grid, row by row.
    static QStringList shownRows(const InspectionScreen* screen) {
        // Joins eight cells with " | " for each row, empty cells included, so the second item with
        // one sample of 1.5 reads "치수 | 전장 | 1.0 | 2.0 | 1.5 |  |  | 합격". A value in the wrong
        // column therefore fails the comparison.
        QStringList rows;
        for (int row = 1; row <= Grid(screen)->rowCount(); ++row) {
            QStringList cells;
            for (const ColumnId id :
                 {kItemType, kItemName, kSpecMin, kSpecMax, kSamples[0], kSamples[1], kSamples[2], kVerdict})
                cells << CellText(screen, id, row);
            rows << cells.join(u" | "_s);
        }
        return rows;
    }

    // Makes one entry the way the operator does: the keypad's script is registered first, since
    // the touch returns only after the keypad has closed. On return the cell is judged and can be
    // checked at once.
    static void enter(InspectionScreen* screen, ColumnId sample, int row, const KeypadEntry& entry) {
        onNextKeypad(entry);
        touchCell(screen, sample, row);
    }

    // Touches 등록 and confirms the message that follows; its text.
    static QString save(InspectionScreen* screen) {
        // Empty until a message is shown, so a save that reports nothing fails the caller's
        // comparison with the expected text.
        QString message;
        onNextMessage(&message);
        QTest::mouseClick(Control<QPushButton>(screen, u"btn_Savejaju"_s), Qt::LeftButton);
        return message;
    }

    // Takes the column by its identifier and drops the alpha byte, which leaves a plain RGB value
    // to set against kRed and kBlack.
    static QRgb colorOf(const InspectionScreen* screen, ColumnId id, int row) {
        return Grid(screen)->foreColor(ColumnOf(screen, id), row) & 0xFFFFFF;
    }

    // Members are built in this order and destroyed in reverse. The running screen comes last, so
    // it goes first, together with the inspection screen it owns as a child, while the database
    // and the folder still exist.
    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
    RunningJobScreen job{&QualityJobDialogs()};
};

// Checks a first opening, with nothing stored: job data, proposed inspector, dates, item rows,
// header layout and which sample columns show.
TEST_F(InspectionScreenTest, OpensWithTheJobAndTheItemsOfTheActiveStandard) {
    InspectionScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->windowTitle(), u"자주검사등록"_s);
    EXPECT_EQ(Control<QLabel>(screen, u"lbl_seq"_s)->text(), u"S1"_s);
    // The fixture's operation supplies 12 good and 3 defective pieces; with the 65 remaining shown
    // below as lblJisi_Cnt that makes 3 + 65 + 12 = 80. The 5 defects of the work order itself are
    // not part of the sum.
    EXPECT_EQ(Control<QLabel>(screen, u"lblipha_su"_s)->text(), u"80"_s) << "defects 3 + remaining 65 + good 12";
    EXPECT_EQ(Control<QLabel>(screen, u"lbltest_num"_s)->text(), u"QS-1"_s);
    EXPECT_EQ(Control<QLabel>(screen, u"lblproduct_code"_s)->text(), u"F1"_s);
    EXPECT_EQ(Control<QLabel>(screen, u"lblpumbun"_s)->text(), u"DR-100"_s);
    EXPECT_EQ(Control<QLabel>(screen, u"lblproduct_name"_s)->text(), u"앞문 패널"_s);
    EXPECT_EQ(Control<QLabel>(screen, u"lbljuya"_s)->text(), u"주간"_s);
    EXPECT_EQ(Control<QLabel>(screen, u"lblJisi_Cnt"_s)->text(), u"65"_s);
    // No number is given out at opening; the label is filled once an inspection has been stored,
    // as the tests that reopen a saved one show.
    EXPECT_TRUE(Control<QLabel>(screen, u"lbl_jaju_num"_s)->text().isEmpty());
    EXPECT_TRUE(Control<QRadioButton>(screen, u"optPass"_s)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(screen, u"optCheck"_s)->isChecked());
    // Nothing stored yet: the work order's worker is proposed.
    EXPECT_EQ(Control<TouchLabel>(screen, u"lbl_employee"_s)->text(), u"김하늘"_s);
    EXPECT_EQ(Control<QLabel>(screen, u"lblemployee_no"_s)->text(), u"E1"_s);
    EXPECT_EQ(Control<QDateEdit>(screen, u"dtptest_date"_s)->date(), QDate(2024, 5, 10));
    // Both date fields only display: they are disabled, so the operator cannot date an inspection
    // differently.
    EXPECT_FALSE(Control<QDateEdit>(screen, u"dtptest_date"_s)->isEnabled());
    EXPECT_FALSE(Control<QDateEdit>(screen, u"dtpSt_date"_s)->isEnabled());
    EXPECT_EQ(Control<QLabel>(screen, u"lblDate"_s)->text(), u"2024-05-10"_s);
    EXPECT_EQ(Control<QLabel>(screen, u"lblTime"_s)->text(), u"09:30:00"_s);

    EXPECT_EQ(shownRows(screen),
              QStringList({u"외관 | 외관 상태 |  |  |  |  |  | "_s, u"치수 | 전장 | 1.0 | 2.0 |  |  |  | "_s,
                           u"치수 | 버 높이 |  | 0.5 |  |  |  | "_s, u"치수 | 인장강도 | 3 |  |  |  |  | "_s}));
    // Two header rows: the stage words over the samples, the groups over the item and the limits.
    GridWidget* ss = Grid(screen);
    EXPECT_EQ(ss->headerRowCount(), 2);
    int col = 0, row = 0, cols = 0, rows = 0;
    // spanAt writes the top left cell of the merged area and its size into the four variables.
    // Asking from the second header row must still find the span that starts above it and covers
    // both rows.
    ASSERT_TRUE(ss->spanAt(ColumnOf(screen, kSamples[0]), GridAddress::HeaderRow2, &col, &row, &cols, &rows));
    EXPECT_EQ(ss->text(col, row), u"초물"_s);
    EXPECT_EQ(rows, 2);
    // MAX lies inside the SPEC group, not necessarily at its left edge, so the group's text is
    // read at the column spanAt returned. The second header row keeps the column's own title,
    // checked below.
    ASSERT_TRUE(ss->spanAt(ColumnOf(screen, kSpecMax), GridAddress::HeaderRow1, &col, &row, &cols, &rows));
    EXPECT_EQ(ss->text(col, row), u"SPEC"_s);
    EXPECT_EQ(cols, 4);
    EXPECT_EQ(ss->text(ColumnOf(screen, kSpecMax), GridAddress::HeaderRow2), u"MAX"_s);
    // The grid has nine sample columns but the screen uses three; the fourth being hidden marks
    // where the visible ones end.
    EXPECT_FALSE(ss->isColHidden(ColumnOf(screen, kSamples[2])));
    EXPECT_TRUE(ss->isColHidden(ColumnOf(screen, kSamples[3])));
    saveShot(screen, u"frm_S_jajutest_new"_s);
}

// Both grids are filled by position: each query must name its grid's columns in the grid's order.
TEST_F(InspectionScreenTest, QueriesNameTheGridsColumnsInOrder) {
    InspectionScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    // The expected order is written out by hand, so a column moved in the grid or in the query
    // alone breaks the comparison. Moving one means changing both, and this list.
    QList<ColumnId> items{kItemNumber, kItemType, kItemCode, kItemName, kSpec,
                          kSpecMin,    kSpecMax,  kUnit,     kGauge,    kSampleCount};
    items.append(QList<ColumnId>(std::begin(kSamples), std::end(kSamples)));
    items.append({kCheck, kVerdict, kRemark, kInspectorNumber, kInputComplete, kInspectorName});
    // Ten columns up to the sample count, nine samples and six closing columns: 10 + 9 + 6 = 25. A
    // change in the number of samples stops the test here, before the longer lists are compared.
    ASSERT_EQ(items.size(), 25);
    EXPECT_EQ(ColumnIds(screen), Texts(items));
    // The names the query returns are compared with the same list as the grid's, position by
    // position. Since filling goes by position, two swapped names would put values under the wrong
    // heading without any error.
    EXPECT_EQ(QueryColumns(ItemsQuery(u"F1"_s, u"QS-1"_s, 1, u"S1"_s)), Texts(items));
    EXPECT_EQ(Grid(screen)->headerRowCount(), 2);

    InspectorDialog inspectors(screen);
    const QStringList employees = Texts({kEmployeeIdx, kEmployeeNumber, kEmployeeName});
    EXPECT_EQ(ColumnIds(&inspectors), employees);
    EXPECT_EQ(QueryColumns(InspectorListQuery()), employees);
}

TEST_F(InspectionScreenTest, ProductWithoutStandardIsRefusedAndNothingOpens) {
    // F2 exists as a product but addStandard gives it no standard, which is the one thing that
    // sets this job apart from S1.
    addRunningJob(u"S2"_s, u"F2"_s, u"1"_s, u"20240510002001"_s);
    job.openJob(u"R001"_s, u"S2"_s, u"P010"_s, u"20240510002001"_s);
    // Makes sure the running screen really moved on to S2; if it still showed F1, the refusal
    // below would be tested against a product that has a standard.
    ASSERT_EQ(Control<QLabel>(&job, u"lblProduct_code"_s)->text(), u"F2"_s);
    QString message;
    onNextMessage(&message);
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(message, u"기준서 등록이 되어있지 않는 품번입니다."_s);

    job.openJob(u"R001"_s, u"S9"_s, u"P010"_s, u"20240510009001"_s);  // no such job: no work order shown
    // Without a work order the button must stay silent: no inspection screen and no message
    // either, unlike the product without a standard above. open runs inside the check so that an
    // unexpected dialog is closed instead of blocking the test.
    EXPECT_FALSE(opensAModal([&] { EXPECT_EQ(open(), nullptr); }));
}

// Walks through the kinds of limits and checks the verdict of the item, the colour of the cell and
// the verdict of the whole inspection after the entries.
TEST_F(InspectionScreenTest, EntriesAreJudgedAsTheyAreMade) {
    InspectionScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    // Both limits, inclusive.
    enter(screen, kSamples[0], 2, {u"1.0"_s});
    // 1.0 and 2.0 are exactly the limits of row 2, and both pass; a strict comparison would fail
    // here.
    enter(screen, kSamples[1], 2, {u"2.0"_s});
    EXPECT_EQ(CellText(screen, kVerdict, 2), u"합격"_s);
    EXPECT_TRUE(Control<QRadioButton>(screen, u"optPass"_s)->isChecked());
    // Just above the upper limit of 2.0. One bad sample of three is enough to fail the item and,
    // through it, the inspection, but only the offending cell and the verdict turn red.
    enter(screen, kSamples[2], 2, {u"2.01"_s});
    EXPECT_EQ(CellText(screen, kSamples[2], 2), u"2.01"_s);
    EXPECT_EQ(CellText(screen, kVerdict, 2), u"불합격"_s);
    EXPECT_EQ(colorOf(screen, kSamples[2], 2), kRed);
    EXPECT_EQ(colorOf(screen, kSamples[0], 2), kBlack);
    EXPECT_EQ(colorOf(screen, kVerdict, 2), kRed);
    EXPECT_TRUE(Control<QRadioButton>(screen, u"optNotpass"_s)->isChecked());
    // The tick in the row header marks rows that received an entry; row 1 has had none yet.
    EXPECT_EQ(Grid(screen)->text(GridAddress::RowHeader, 2), u"√"_s);
    EXPECT_TRUE(Grid(screen)->text(GridAddress::RowHeader, 1).isEmpty());

    // Corrected, the item and the inspection pass again.
    enter(screen, kSamples[2], 2, {u"1.5"_s});
    // Here the failing value itself was replaced, so judging the row again finds 1.0, 2.0 and 1.5,
    // all within limits. Text colours must go back to black as well, not just the verdict.
    EXPECT_EQ(CellText(screen, kVerdict, 2), u"합격"_s);
    EXPECT_EQ(colorOf(screen, kSamples[2], 2), kBlack);
    EXPECT_EQ(colorOf(screen, kVerdict, 2), kBlack);
    EXPECT_TRUE(Control<QRadioButton>(screen, u"optPass"_s)->isChecked());

    // Upper limit only: a fail shows in the verdict, the cell stays black; a later pass does not undo it.
    enter(screen, kSamples[0], 3, {u"0.6"_s});
    // 0.6 is over the limit of 0.5 and 0.4 is not. The first sample still stands, so the item
    // stays failed even though the latest entry is good.
    enter(screen, kSamples[1], 3, {u"0.4"_s});
    EXPECT_EQ(CellText(screen, kVerdict, 3), u"불합격"_s);
    EXPECT_EQ(colorOf(screen, kSamples[0], 3), kBlack);
    EXPECT_TRUE(Control<QRadioButton>(screen, u"optNotpass"_s)->isChecked());

    // No limits: a measurement fails, the words pass, NG fails red.
    enter(screen, kSamples[0], 1, {u"5"_s});
    EXPECT_EQ(CellText(screen, kVerdict, 1), u"불합격"_s);
    // Overwrites the 5 in the same cell: the O key enters the word OK, which replaces the earlier
    // fail with a pass.
    enter(screen, kSamples[0], 1, {u"O"_s});
    EXPECT_EQ(CellText(screen, kSamples[0], 1), u"OK"_s);
    EXPECT_EQ(CellText(screen, kVerdict, 1), u"합격"_s);
    // Goes into the second sample while the first still holds OK, so a single NG outweighs a pass
    // in the same row.
    enter(screen, kSamples[1], 1, {u"N"_s});
    EXPECT_EQ(colorOf(screen, kSamples[1], 1), kRed);
    EXPECT_EQ(CellText(screen, kVerdict, 1), u"불합격"_s);
    saveShot(screen, u"frm_S_jajutest_judged"_s);
}

// Covers text the keypad's digits cannot produce: a malformed number, Korean words, overlong input
// and typing directly into the grid.
TEST_F(InspectionScreenTest, KeyboardTextIsJudgedAsText) {
    InspectionScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    enter(screen, kSamples[0], 2, {u"1.."_s, u"2"_s});
    // The text is kept as entered, with both dots. It does not read as a number, so against the
    // limits 1.0 to 2.0 it counts as a fail, shown in red.
    EXPECT_EQ(CellText(screen, kSamples[0], 2), u"1..2"_s);
    EXPECT_EQ(CellText(screen, kVerdict, 2), u"불합격"_s);
    EXPECT_EQ(colorOf(screen, kSamples[0], 2), kRed);

    enter(screen, kSamples[0], 1, {QString(), u"양호"_s});
    // Row 1 has no limits, so a word such as 양호 passes, while the digits entered next fail the
    // same row.
    EXPECT_EQ(CellText(screen, kVerdict, 1), u"합격"_s);
    enter(screen, kSamples[1], 1, {QString(), QString(80, u'9')});
    EXPECT_EQ(CellText(screen, kSamples[1], 1), QString(60, u'9')) << "a cell holds 60 characters";
    EXPECT_EQ(CellText(screen, kVerdict, 1), u"불합격"_s);

    // Typed straight into the grid cell.
    GridWidget* ss = Grid(screen);
    // The active cell must be set first, since editActiveCell opens the editor there. This path
    // bypasses the keypad but must lead to the same judging and the same tick in the row header.
    ss->setActiveCell(ColumnOf(screen, kSamples[2]), 4);
    ASSERT_TRUE(ss->editActiveCell());
    // The editor exists as a child of the grid while the cell is being edited, so it is looked up
    // after editing has started.
    auto* editor = ss->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Lower case on purpose: ng must count like the keypad's NG. Return then commits the editor
    // and triggers the judging.
    QTest::keyClicks(editor, u"ng"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(CellText(screen, kSamples[2], 4), u"ng"_s);
    EXPECT_EQ(CellText(screen, kVerdict, 4), u"불합격"_s);
    EXPECT_EQ(colorOf(screen, kSamples[2], 4), kRed);
    EXPECT_EQ(ss->text(GridAddress::RowHeader, 4), u"√"_s);
}

TEST_F(InspectionScreenTest, CancelledKeypadAndTouchesOutsideTheSamplesChangeNothing) {
    InspectionScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    // 9 is outside 1.0 to 2.0 and 1.5 is inside, so if the cancelled entry had any effect, the
    // cell, the verdict and the inspection's result would all change.
    enter(screen, kSamples[0], 2, {u"9"_s});
    enter(screen, kSamples[0], 2, {u"1.5"_s, QString(), false});
    EXPECT_EQ(CellText(screen, kSamples[0], 2), u"9"_s);
    EXPECT_EQ(CellText(screen, kVerdict, 2), u"불합격"_s);
    EXPECT_TRUE(Control<QRadioButton>(screen, u"optNotpass"_s)->isChecked());

    // Only sample cells open the keypad; a limit and a verdict are tried as examples of the
    // others. The missing tick on row 1 shows that the touch did not count as an entry either.
    EXPECT_FALSE(opensAModal([&] { touchCell(screen, kSpecMax, 2); }));
    EXPECT_FALSE(opensAModal([&] { touchCell(screen, kVerdict, 1); }));
    EXPECT_TRUE(Grid(screen)->text(GridAddress::RowHeader, 1).isEmpty());
}

TEST_F(InspectionScreenTest, InputCompleteOnceEveryItemHasItsThreeSamples) {
    InspectionScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    // Fills 11 of the 12 sample cells, leaving out the third sample of row 4, so that a single
    // entry later decides completeness.
    for (int row = 1; row <= 4; ++row)
        for (const ColumnId sample : {kSamples[0], kSamples[1], kSamples[2]})
            if (row != 4 || sample != kSamples[2]) FillCell(screen, sample, row, u"OK"_s);
    // Row 4 now has two samples, which is also the sample count its standard names ('2'), yet the
    // mark stays off: three are required for each item whatever that count says.
    enter(screen, kSamples[1], 4, {u"4"_s});
    EXPECT_FALSE(Control<QRadioButton>(screen, u"optCheck"_s)->isChecked());
    enter(screen, kSamples[2], 4, {u"5"_s});
    EXPECT_TRUE(Control<QRadioButton>(screen, u"optCheck"_s)->isChecked());

    // Emptying a sample afterwards leaves the mark.
    GridWidget* ss = Grid(screen);
    // Empties a cell of a finished inspection through the grid's editor, leaving 11 of 12 filled
    // again.
    ss->setActiveCell(ColumnOf(screen, kSamples[1]), 1);
    ASSERT_TRUE(ss->editActiveCell());
    auto* editor = ss->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(CellText(screen, kSamples[1], 1).isEmpty());
    EXPECT_TRUE(Control<QRadioButton>(screen, u"optCheck"_s)->isChecked());
}

// One stray touch on the mark must not save a complete inspection as incomplete; only the refresh clears it,
// from what is stored.
TEST_F(InspectionScreenTest, ATouchNeverClearsTheInputCompleteMark) {
    InspectionScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    for (int row = 1; row <= 4; ++row)
        for (const ColumnId sample : {kSamples[0], kSamples[1], kSamples[2]}) FillCell(screen, sample, row, u"OK"_s);
    // A keypad entry after the cells have been filled brings the completeness check into play; the
    // value itself repeats what is already there.
    enter(screen, kSamples[0], 1, {u"O"_s});
    ASSERT_TRUE(Control<QRadioButton>(screen, u"optCheck"_s)->isChecked());
    // Clicking a checked button is the stray touch in question. The stored '1' below proves that
    // the mark also reaches the database unchanged.
    QTest::mouseClick(Control<QRadioButton>(screen, u"optCheck"_s), Qt::LeftButton);
    EXPECT_TRUE(Control<QRadioButton>(screen, u"optCheck"_s)->isChecked());
    ASSERT_EQ(save(screen), u"저장이 완료되었습니다."_s);
    EXPECT_EQ(db.sql().scalar(u"SELECT process_test_check FROM Q_CHOJUNGJONGTEST_RESULT"_s), u"1"_s);

    screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(Control<QRadioButton>(screen, u"optCheck"_s)->isChecked());
    // The same touch on a mark that came from storage instead of from an entry in this opening.
    QTest::mouseClick(Control<QRadioButton>(screen, u"optCheck"_s), Qt::LeftButton);
    EXPECT_TRUE(Control<QRadioButton>(screen, u"optCheck"_s)->isChecked());
    // Stored as incomplete meanwhile: the running screen's button refreshes the open screen.
    db.sql().exec(u"UPDATE Q_CHOJUNGJONGTEST_RESULT SET process_test_check = '0'"_s);
    // The screen is still open, so the button yields the same object and reloads it. The mark
    // follows the stored '0', although all samples are still filled.
    ASSERT_EQ(open(), screen);
    EXPECT_FALSE(Control<QRadioButton>(screen, u"optCheck"_s)->isChecked());
}

TEST_F(InspectionScreenTest, InspectorIsChosenFromAllEmployees) {
    InspectionScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    QStringList listed;
    // Runs inside the chooser: it collects the whole list, picks the second row and saves. The
    // list is compared after the dialog has closed.
    OnNextModal([&listed](QWidget* dialog) {
        auto* chooser = qobject_cast<InspectorDialog*>(dialog);
        ASSERT_NE(chooser, nullptr);
        for (int row = 1; row <= Grid(chooser)->rowCount(); ++row)
            listed << CellText(chooser, kEmployeeNumber, row) + u" "_s + CellText(chooser, kEmployeeName, row);
        saveShot(dialog, u"frm_S_jaju_employee"_s);
        // Rows are ordered by name, so row 2 is 오세린, number Q1. A different proposal from E1 is
        // needed to see that the choice took effect.
        touchCell(chooser, kEmployeeName, 2);
        click(dialog, u"cmdSave"_s);
    });
    QTest::mouseClick(Control<TouchLabel>(screen, u"lbl_employee"_s), Qt::LeftButton);
    EXPECT_EQ(listed, QStringList({u"E1 김하늘"_s, u"Q1 오세린"_s, u"Q2 하윤서"_s}));
    EXPECT_EQ(Control<TouchLabel>(screen, u"lbl_employee"_s)->text(), u"오세린"_s);
    EXPECT_EQ(Control<QLabel>(screen, u"lblemployee_no"_s)->text(), u"Q1"_s);

    // Closing changes nothing; saving without a touch takes the first by name.
    OnNextModal([](QWidget* dialog) { click(dialog, u"Command14"_s); });
    QTest::mouseClick(Control<TouchLabel>(screen, u"lbl_employee"_s), Qt::LeftButton);
    EXPECT_EQ(Control<QLabel>(screen, u"lblemployee_no"_s)->text(), u"Q1"_s);
    // No row is touched in this opening, and the current inspector is Q1. The result E1 therefore
    // comes from the list's first row, not from the previous choice.
    OnNextModal([](QWidget* dialog) { click(dialog, u"cmdSave"_s); });
    QTest::mouseClick(Control<TouchLabel>(screen, u"lbl_employee"_s), Qt::LeftButton);
    EXPECT_EQ(Control<TouchLabel>(screen, u"lbl_employee"_s)->text(), u"김하늘"_s);
    EXPECT_EQ(Control<QLabel>(screen, u"lblemployee_no"_s)->text(), u"E1"_s);

    // The employees are read as the screen opens.
    db.sql().exec(u"DELETE FROM B_EMPLOYEE"_s);
    // Opening again reloads the employees, here none. Saving the chooser with an empty list clears
    // both name and number, so the two still agree.
    ASSERT_EQ(open(), screen);
    OnNextModal([](QWidget* dialog) { click(dialog, u"cmdSave"_s); });
    QTest::mouseClick(Control<TouchLabel>(screen, u"lbl_employee"_s), Qt::LeftButton);
    EXPECT_TRUE(Control<TouchLabel>(screen, u"lbl_employee"_s)->text().isEmpty());
    EXPECT_TRUE(Control<QLabel>(screen, u"lblemployee_no"_s)->text().isEmpty());
}

// Name and number come from one person: the stored inspector while that person is an employee, else the work
// order's worker. What is shown is what is saved.
TEST_F(InspectionScreenTest, TheInspectorShownIsTheInspectorSaved) {
    // Each case names the stored inspector and the pair expected on the screen. A missing
    // inspection and one with an empty inspector are separate cases, because only the second has a
    // head row to read.
    const struct {
        std::optional<QString> stored;  // process_tester_id of a stored inspection; none for a new one
        QString name;
        QString number;
    } cases[] = {
        {std::nullopt, u"김하늘"_s, u"E1"_s},
        {u""_s, u"김하늘"_s, u"E1"_s},
        {u"Q1"_s, u"오세린"_s, u"Q1"_s},
        {u"X9"_s, u"김하늘"_s, u"E1"_s},  // no longer an employee
    };
    for (const auto& c : cases) {
        // Used in failure messages only; it tells a stored empty text ('') from no stored
        // inspection (none).
        const std::string stored = c.stored ? "'" + c.stored->toStdString() + "'" : "none";
        // Starts each case from its own head row, since the previous one ended with a save.
        db.sql().exec(u"DELETE FROM Q_CHOJUNGJONGTEST_RESULT"_s);
        if (c.stored)
            db.sql().exec(
                u"INSERT INTO Q_CHOJUNGJONGTEST_RESULT (process_num, seq, product_code, process_test_num, "
                "process_juya, process_tester_id, process_test_check, process_test_date) "
                "VALUES ('20240509001', 'S1', 'F1', 'QS-1', 1, ?, '0', '2024-05-09')"_s,
                {*c.stored});
        InspectionScreen* screen = open();
        ASSERT_NE(screen, nullptr) << stored;
        EXPECT_EQ(Control<TouchLabel>(screen, u"lbl_employee"_s)->text(), c.name) << stored;
        EXPECT_EQ(Control<QLabel>(screen, u"lblemployee_no"_s)->text(), c.number) << stored;
        ASSERT_EQ(save(screen), u"저장이 완료되었습니다."_s) << stored;
        // One row is expected, so the save must update the stored head instead of adding a second.
        // For X9 it replaces the departed employee by E1, the person shown.
        EXPECT_EQ(db.sql().rows(u"SELECT process_tester_id FROM Q_CHOJUNGJONGTEST_RESULT"_s), QStringList({c.number}))
            << stored;
    }
}

TEST_F(InspectionScreenTest, SavedInspectionClosesTheScreenAndComesBackStored) {
    // Held in a QPointer, which turns null if the object is deleted. That lets the test tell a
    // closed screen from a destroyed one after the save.
    QPointer<InspectionScreen> screen = open();
    ASSERT_TRUE(screen);
    enter(screen, kSamples[0], 2, {u"1.5"_s});
    enter(screen, kSamples[0], 3, {u"0.7"_s});
    OnNextModal([](QWidget* dialog) { click(dialog, u"cmdSave"_s); });
    QTest::mouseClick(Control<TouchLabel>(screen, u"lbl_employee"_s), Qt::LeftButton);
    QString message;
    onNextMessage(&message);
    QTest::mouseClick(Control<QPushButton>(screen, u"btn_Savejaju"_s), Qt::LeftButton);
    EXPECT_EQ(message, u"저장이 완료되었습니다."_s);
    // Still alive after closing: the screen is hidden and kept for the next opening.
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->isVisible()) << "the screen closed";

    // The number is the day plus a three-digit counter, 20240510 and 001. Since 0.7 exceeds the
    // limit of 0.5, the result is '0' and the whole quantity is booked as bad: 80 inspected, 0
    // passed, 80 bad. The check is '0' because samples are missing.
    EXPECT_EQ(db.sql().rows(u"SELECT process_num, seq, product_code, process_test_num, process_juya, "
                            "process_test_check, process_test_result, process_test_su, process_pass_su, "
                            "process_bad_su, process_tester_id, process_test_date FROM Q_CHOJUNGJONGTEST_RESULT"_s),
              QStringList({u"20240510001 | S1 | F1 | QS-1 | 1 | 0 | 0 | 80 | 0 | 80 | E1 | 2024-05-10"_s}));
    // All four items are stored, also the two without entries, which get empty values and no
    // verdict.
    EXPECT_EQ(
        db.sql().rows(u"SELECT process_test_num_sub, x1, process_test_result_sub FROM "
                      "Q_CHOJUNGJONGTEST_RESULT_SUB ORDER BY process_test_num_sub"_s),
        QStringList({u"QS-1-01 |  | "_s, u"QS-1-02 | 1.5 | 합격"_s, u"QS-1-03 | 0.7 | 불합격"_s, u"QS-1-04 |  | "_s}));

    // The next opening fills the same screen anew, with what was stored.
    InspectionScreen* const closed = screen;
    // The pointer must be the same as before, but the contents come from the database: number,
    // verdict, inspector and both entered samples.
    screen = open();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen, closed);
    EXPECT_EQ(Control<QLabel>(screen, u"lbl_jaju_num"_s)->text(), u"20240510001"_s);
    EXPECT_TRUE(Control<QRadioButton>(screen, u"optNotpass"_s)->isChecked());
    EXPECT_EQ(Control<TouchLabel>(screen, u"lbl_employee"_s)->text(), u"김하늘"_s);
    EXPECT_EQ(Control<QLabel>(screen, u"lblemployee_no"_s)->text(), u"E1"_s);
    EXPECT_EQ(
        shownRows(screen),
        QStringList({u"외관 | 외관 상태 |  |  |  |  |  | "_s, u"치수 | 전장 | 1.0 | 2.0 | 1.5 |  |  | 합격"_s,
                     u"치수 | 버 높이 |  | 0.5 | 0.7 |  |  | 불합격"_s, u"치수 | 인장강도 | 3 |  |  |  |  | "_s}));

    // Saved again: the same head and items are updated.
    enter(screen, kSamples[0], 3, {u"0.3"_s});
    // Replacing 0.7 by 0.3 removes the only failed item, so the inspection turns to pass before it
    // is saved.
    ASSERT_TRUE(Control<QRadioButton>(screen, u"optPass"_s)->isChecked());
    onNextMessage(&message);
    QTest::mouseClick(Control<QPushButton>(screen, u"btn_Savejaju"_s), Qt::LeftButton);
    // The number stays 20240510001 and there is still one row. The quantity moves over as a whole:
    // result '1' and 80 passed.
    EXPECT_EQ(db.sql().rows(u"SELECT process_num, process_test_result, process_pass_su FROM "
                            "Q_CHOJUNGJONGTEST_RESULT"_s),
              QStringList({u"20240510001 | 1 | 80"_s}));
    EXPECT_EQ(db.sql().scalar(u"SELECT x1 FROM Q_CHOJUNGJONGTEST_RESULT_SUB WHERE process_test_num_sub = 'QS-1-03'"_s),
              u"0.3"_s);
}

// A database failure, and a day whose 999 numbers are used up: the save is refused and nothing is lost.
TEST_F(InspectionScreenTest, FailedSaveKeepsEveryEntry) {
    // Each case sets up one fault and names the database text expected in a notifier box; an empty
    // text means that no box may appear. The row added by the second fault is not removed, so a
    // case placed after it would meet that fault too.
    const struct {
        QString fault;
        QString shownByTheSession;  // the database's own text, shown before the screen's outcome
    } cases[] = {
        {u"CREATE TRIGGER refuse BEFORE INSERT ON Q_CHOJUNGJONGTEST_RESULT_SUB "
         "BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s,
         u"disk full"_s},
        {u"INSERT INTO Q_CHOJUNGJONGTEST_RESULT (process_num, seq, product_code, process_juya, process_test_date) "
         "VALUES ('20240510999', 'S9', 'F9', 1, '2024-05-10')"_s,
         QString()},
    };
    for (const auto& c : cases) {
        db.sql().exec(c.fault);
        // Boxes left over from the previous case would spoil the count below.
        boxes.clear();
        InspectionScreen* screen = open();
        ASSERT_NE(screen, nullptr);
        // Fails against the upper limit of 2.0, so the judged verdict is a fail. The operator's
        // choice of pass, set two lines on, then differs from it and shows whether the failed save
        // judges anew.
        enter(screen, kSamples[0], 2, {u"2.5"_s});
        enter(screen, kSamples[1], 1, {u"O"_s});
        Control<QRadioButton>(screen, u"optPass"_s)->setChecked(true);
        QString message;
        onNextMessage(&message);
        QTest::mouseClick(Control<QPushButton>(screen, u"btn_Savejaju"_s), Qt::LeftButton);
        EXPECT_EQ(message, u"저장 실패"_s);
        // The trigger raises a database error, which appears in a box of its own before 저장 실패.
        // Running out of numbers is found without such an error, so the message stands alone.
        if (c.shownByTheSession.isEmpty()) {
            EXPECT_TRUE(boxes.boxes().isEmpty());
        } else {
            ASSERT_EQ(boxes.boxes().size(), 1);
            EXPECT_TRUE(boxes.boxes().first().text.contains(c.shownByTheSession));
        }

        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(CellText(screen, kSamples[0], 2), u"2.5"_s);
        EXPECT_EQ(CellText(screen, kSamples[1], 1), u"OK"_s);
        EXPECT_EQ(CellText(screen, kVerdict, 2), u"불합격"_s);
        EXPECT_TRUE(Control<QRadioButton>(screen, u"optPass"_s)->isChecked()) << "the operator's own verdict stays";
        EXPECT_TRUE(Control<QLabel>(screen, u"lbl_jaju_num"_s)->text().isEmpty());
        // Restricted to S1 because the second fault inserts a head for S9. In the trigger case the
        // items fail, and the count of 0 shows that no head is left behind without them.
        EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM Q_CHOJUNGJONGTEST_RESULT WHERE seq = 'S1'"_s).toInt(), 0);
        EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM Q_CHOJUNGJONGTEST_RESULT_SUB"_s).toInt(), 0);
        // The next case must open the screen afresh, and with the trigger gone it meets nothing
        // but its own fault.
        screen->close();
        db.sql().exec(u"DROP TRIGGER IF EXISTS refuse"_s);
    }
}

// Both shifts store a head under the same number, so only the number together with the shift
// identifies an inspection.
TEST_F(InspectionScreenTest, NightShiftSharesTheNumberAndKeepsItsOwnValues) {
    InspectionScreen* day = open();
    ASSERT_NE(day, nullptr);
    enter(day, kSamples[0], 2, {u"1.1"_s});
    QString message;
    onNextMessage(&message);
    QTest::mouseClick(Control<QPushButton>(day, u"btn_Savejaju"_s), Qt::LeftButton);
    ASSERT_EQ(message, u"저장이 완료되었습니다."_s);

    showShift(u"야간"_s);
    InspectionScreen* night = open();
    ASSERT_NE(night, nullptr);
    EXPECT_EQ(Control<QLabel>(night, u"lbljuya"_s)->text(), u"야간"_s);
    EXPECT_EQ(Control<QLabel>(night, u"lbl_jaju_num"_s)->text(), u"20240510001"_s);
    EXPECT_EQ(Grid(night)->rowCount(), 4);
    // The day shift's 1.1 is already stored under this number; it must not appear in the night
    // shift's cells.
    EXPECT_TRUE(CellText(night, kSamples[0], 2).isEmpty());
    enter(night, kSamples[0], 2, {u"1.9"_s});
    onNextMessage(&message);
    QTest::mouseClick(Control<QPushButton>(night, u"btn_Savejaju"_s), Qt::LeftButton);
    ASSERT_EQ(message, u"저장이 완료되었습니다."_s);
    EXPECT_EQ(db.sql().rows(u"SELECT process_num, process_juya FROM Q_CHOJUNGJONGTEST_RESULT "
                            "ORDER BY process_juya DESC"_s),
              QStringList({u"20240510001 | 1"_s, u"20240510001 | 0"_s}));

    // Each shift's screen lists every item once, with its own values.
    for (const auto& [shift, value] : {std::pair{u"주간"_s, u"1.1"_s}, std::pair{u"야간"_s, u"1.9"_s}}) {
        // With both shifts stored, values matched by number alone would be found twice for each
        // item, and the grid would list more than four rows.
        showShift(shift);
        InspectionScreen* screen = open();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(Grid(screen)->rowCount(), 4) << shift.toStdString();
        EXPECT_EQ(CellText(screen, kSamples[0], 2), value) << shift.toStdString();
        screen->close();
    }
}

// Replacing the product's standard does not move a stored inspection: it goes on, head and items, under the
// standard it was first saved against. An inspection begun afterwards (here the night shift) takes the new one.
TEST_F(InspectionScreenTest, AStoredInspectionStaysUnderItsStandardWhenTheStandardIsReplaced) {
    // Saves one sample under QS-1 first; that stored head is what ties the day shift to the old
    // standard from here on.
    InspectionScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    enter(screen, kSamples[0], 2, {u"1.5"_s});
    ASSERT_EQ(save(screen), u"저장이 완료되었습니다."_s);

    // Exactly one standard stays active: QS-1 is switched off before QS-2 is added. QS-2 has a
    // single item with narrower limits, so a glance at the rows tells which standard a screen
    // uses.
    db.sql().exec(u"UPDATE Q_CHOJUNGJONGTEST_STD SET reg_yn = '0' WHERE process_test_num = 'QS-1'"_s);
    db.sql().exec(
        u"INSERT INTO Q_CHOJUNGJONGTEST_STD (process_test_num, product_code, reg_yn) VALUES ('QS-2', 'F1', '1')"_s);
    db.sql().exec(
        u"INSERT INTO Q_CHOJUNGJONGTEST_STD_SUB (process_test_num, process_test_num_sub, testlist_code, spec_std, "
        "spec_min, spec_max, spec_unit, process_test_gu, process_siryo_su, sortby) "
        "VALUES ('QS-2', 'QS-2-01', 'TL2', '1.2 ~ 1.8', '1.2', '1.8', 'mm', '줄자', '3', 1)"_s);

    screen = open();
    ASSERT_NE(screen, nullptr);
    // QS-1 is no longer active, yet the stored head names it and wins over the active standard.
    EXPECT_EQ(Control<QLabel>(screen, u"lbltest_num"_s)->text(), u"QS-1"_s);
    EXPECT_EQ(shownRows(screen),
              QStringList({u"외관 | 외관 상태 |  |  |  |  |  | "_s, u"치수 | 전장 | 1.0 | 2.0 | 1.5 |  |  | 합격"_s,
                           u"치수 | 버 높이 |  | 0.5 |  |  |  | "_s, u"치수 | 인장강도 | 3 |  |  |  |  | "_s}));
    enter(screen, kSamples[1], 2, {u"1.9"_s});
    ASSERT_EQ(save(screen), u"저장이 완료되었습니다."_s);

    showShift(u"야간"_s);
    screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Control<QLabel>(screen, u"lbltest_num"_s)->text(), u"QS-2"_s);
    EXPECT_EQ(shownRows(screen), QStringList({u"치수 | 전장 | 1.2 | 1.8 |  |  |  | "_s}));
    // The night screen has one row, so the item that was row 2 under QS-1 is row 1 here.
    enter(screen, kSamples[0], 1, {u"1.3"_s});
    ASSERT_EQ(save(screen), u"저장이 완료되었습니다."_s);

    // Joined on number, shift and sequence together, because the two shifts share the number.
    // Sorting the shift in descending order puts the day's four items before the night's one.
    EXPECT_EQ(db.sql().rows(u"SELECT H.process_juya, H.process_test_num, S.process_test_num, S.process_test_num_sub, "
                            "S.x1, S.x2 FROM Q_CHOJUNGJONGTEST_RESULT H INNER JOIN Q_CHOJUNGJONGTEST_RESULT_SUB S "
                            "ON S.process_num = H.process_num AND S.process_juya = H.process_juya AND S.seq = H.seq "
                            "ORDER BY H.process_juya DESC, S.process_test_num_sub"_s),
              QStringList({u"1 | QS-1 | QS-1 | QS-1-01 |  | "_s, u"1 | QS-1 | QS-1 | QS-1-02 | 1.5 | 1.9"_s,
                           u"1 | QS-1 | QS-1 | QS-1-03 |  | "_s, u"1 | QS-1 | QS-1 | QS-1-04 |  | "_s,
                           u"0 | QS-2 | QS-2 | QS-2-01 | 1.3 | "_s}));
    // Four items of the day and one of the night make 5. More would mean rows without a matching
    // head, which the join above cannot show.
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM Q_CHOJUNGJONGTEST_RESULT_SUB"_s).toInt(), 5);
}

// Another terminal saved this shift's inspection under another standard while the screen was open: its
// entries would split from that head, so the save is refused and everything stays on the screen.
TEST_F(InspectionScreenTest, ASaveOverAnInspectionStoredMeanwhileUnderAnotherStandardIsRefused) {
    InspectionScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    enter(screen, kSamples[0], 2, {u"1.5"_s});
    // Written directly to the table after the screen has loaded QS-1, to stand for the other
    // terminal. It has the same job, day shift and number as the screen's own save would use, and
    // differs in the standard, QS-0.
    db.sql().exec(
        u"INSERT INTO Q_CHOJUNGJONGTEST_RESULT (process_num, seq, product_code, process_test_num, process_juya, "
        "process_test_date) VALUES ('20240510001', 'S1', 'F1', 'QS-0', 1, '2024-05-10')"_s);
    EXPECT_EQ(save(screen), u"이 검사는 다른 기준서로 저장되어 있습니다.\n화면을 닫고 다시 여십시오."_s);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(CellText(screen, kSamples[0], 2), u"1.5"_s);
    // The other terminal's head is untouched, and no items of QS-1 were stored beneath it.
    EXPECT_EQ(db.sql().rows(u"SELECT process_test_num FROM Q_CHOJUNGJONGTEST_RESULT"_s), QStringList({u"QS-0"_s}));
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM Q_CHOJUNGJONGTEST_RESULT_SUB"_s).toInt(), 0);
}

// An item measured around zero: the keypad's sign key takes a value below zero, which is judged as a number.
TEST_F(InspectionScreenTest, ValuesBelowZeroAreEnteredWithTheSignKey) {
    // Done before opening, as the limits are loaded then. Row 3 now has both limits, so a fail
    // also colours its cell, unlike in the tests with an upper limit only.
    db.sql().exec(
        u"UPDATE Q_CHOJUNGJONGTEST_STD_SUB SET spec_min = '-0.5', spec_max = '0.5' "
        "WHERE process_test_num_sub = 'QS-1-03'"_s);
    InspectionScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    enter(screen, kSamples[0], 3, {u"-0.3"_s});
    EXPECT_EQ(CellText(screen, kSamples[0], 3), u"-0.3"_s);
    // -0.3 lies between -0.5 and 0.5 and passes.
    EXPECT_EQ(CellText(screen, kVerdict, 3), u"합격"_s);
    // The sign goes in front also when it is touched last.
    enter(screen, kSamples[1], 3, {u"0.6-"_s});
    // Pressed as 0, ., 6 and then the sign, it becomes -0.6, which is below -0.5. Judged without
    // its sign it would also fail, so the text in the cell is checked as well.
    EXPECT_EQ(CellText(screen, kSamples[1], 3), u"-0.6"_s);
    EXPECT_EQ(CellText(screen, kVerdict, 3), u"불합격"_s);
    EXPECT_EQ(colorOf(screen, kSamples[1], 3), kRed);
    EXPECT_TRUE(Control<QRadioButton>(screen, u"optNotpass"_s)->isChecked());
}

TEST_F(InspectionScreenTest, PictureTouchShowsItEnlargedAndTheClockRuns) {
    InspectionScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    // A picture must be present before the touch, since the enlarged view is what the touch is
    // meant to open.
    ASSERT_FALSE(Control<TouchLabel>(screen, u"imgProduct"_s)->pixmap().isNull());
    QTest::mouseClick(Control<TouchLabel>(screen, u"imgProduct"_s), Qt::LeftButton);
    auto* viewer = screen->findChild<ImageViewer*>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());

    EXPECT_EQ(Control<QTimer>(screen, u"Timer1"_s)->interval(), 1000);
    // The fixed clock moves to just after midnight of the next day, so a single tick has to change
    // both date and time. The wait of 1100 ms leaves room for one tick of the 1000 ms timer.
    TerminalClock::setFixed(QDateTime(QDate(2024, 5, 11), QTime(0, 0, 5)));
    QTest::qWait(1100);
    EXPECT_EQ(Control<QLabel>(screen, u"lblDate"_s)->text(), u"2024-05-11"_s);
    EXPECT_EQ(Control<QLabel>(screen, u"lblTime"_s)->text(), u"00:00:05"_s);

    QTest::mouseClick(Control<QPushButton>(screen, u"btnExit"_s), Qt::LeftButton);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(viewer->isVisible()) << "the picture closes with the screen";
    EXPECT_FALSE(Control<QTimer>(screen, u"Timer1"_s)->isActive()) << "no clock runs on a closed screen";
    // Leaving by the exit button stores nothing, not even an empty head.
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM Q_CHOJUNGJONGTEST_RESULT"_s).toInt(), 0);
}

// Built once per running screen: opened again the next day for another job, the screen shows that job alone, with
// nothing left of the first opening's entries, judgements, inspector or picture.
TEST_F(InspectionScreenTest, OpenedAgainForAnotherJobShowsNothingOfTheFirst) {
    InspectionScreen* first = open();
    ASSERT_NE(first, nullptr);
    // Leaves as many traces as possible: a red cell, a failed verdict, a ticked row, another
    // inspector and an open picture. Each is looked for again in the second opening.
    enter(first, kSamples[2], 2, {u"2.5"_s});
    ASSERT_EQ(colorOf(first, kSamples[2], 2), kRed);
    OnNextModal([](QWidget* dialog) {
        touchCell(dialog, kEmployeeName, 2);
        click(dialog, u"cmdSave"_s);
    });
    QTest::mouseClick(Control<TouchLabel>(first, u"lbl_employee"_s), Qt::LeftButton);
    ASSERT_EQ(Control<QLabel>(first, u"lblemployee_no"_s)->text(), u"Q1"_s);
    QTest::mouseClick(Control<TouchLabel>(first, u"imgProduct"_s), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(first, u"btnExit"_s), Qt::LeftButton);

    TerminalClock::setFixed(QDateTime(QDate(2024, 5, 11), QTime(8, 0)));
    // S2 uses the same product and standard, so the rows match those of S1 and any difference
    // would be a leftover. It runs in the night shift and is opened on the following day.
    addRunningJob(u"S2"_s, u"F1"_s, u"0"_s, u"20240511001001"_s);
    job.openJob(u"R001"_s, u"S2"_s, u"P010"_s, u"20240511001001"_s);
    InspectionScreen* second = open();
    ASSERT_EQ(second, first);
    EXPECT_EQ(Control<QLabel>(second, u"lbl_seq"_s)->text(), u"S2"_s);
    EXPECT_EQ(Control<QLabel>(second, u"lbljuya"_s)->text(), u"야간"_s);
    EXPECT_EQ(Control<TouchLabel>(second, u"lbl_employee"_s)->text(), u"김하늘"_s);
    EXPECT_EQ(Control<QLabel>(second, u"lblemployee_no"_s)->text(), u"E1"_s);
    EXPECT_TRUE(Control<QRadioButton>(second, u"optPass"_s)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(second, u"optCheck"_s)->isChecked());
    EXPECT_EQ(shownRows(second),
              QStringList({u"외관 | 외관 상태 |  |  |  |  |  | "_s, u"치수 | 전장 | 1.0 | 2.0 |  |  |  | "_s,
                           u"치수 | 버 높이 |  | 0.5 |  |  |  | "_s, u"치수 | 인장강도 | 3 |  |  |  |  | "_s}));
    // Emptied text does not prove a reset colour: a red left here would appear with the next entry
    // in this cell.
    EXPECT_EQ(colorOf(second, kSamples[2], 2), kBlack);
    EXPECT_TRUE(Grid(second)->text(GridAddress::RowHeader, 2).isEmpty());
    EXPECT_EQ(Control<QDateEdit>(second, u"dtptest_date"_s)->date(), QDate(2024, 5, 11));
    EXPECT_EQ(Control<QDateEdit>(second, u"dtpSt_date"_s)->date(), QDate(2024, 5, 11));
    // The viewer object is kept along with the screen, so it is found but must stay hidden.
    EXPECT_FALSE(second->findChild<ImageViewer*>()->isVisible());

    ASSERT_EQ(save(second), u"저장이 완료되었습니다."_s);
    // The first opening was left without saving, so S2 is the only row. The job's records are
    // dated 2024-05-10; the stored date 2024-05-11 is the clock's, and the number starts at 001
    // for that day.
    EXPECT_EQ(db.sql().rows(u"SELECT seq, process_juya, process_tester_id, process_test_date, process_num "
                            "FROM Q_CHOJUNGJONGTEST_RESULT"_s),
              QStringList({u"S2 | 0 | E1 | 2024-05-11 | 20240511001"_s}));
    EXPECT_EQ(job.findChildren<InspectionScreen*>().size(), 1);
}

// An assembly line opens the screen for every job, dozens of times a shift, on a terminal that runs for weeks:
// the screen is built once, and each opening and closing must give back what it took, also what painting took.
TEST_F(InspectionScreenTest, OpeningAndClosingAgainAndAgainLeavesNothingBehind) {
    if (!HeapInUse()) GTEST_SKIP() << "measures the heap through glibc";
    // The running screen's button, a look at the screen, then 취소, as the operator does it.
    const auto openAndClose = [this] {
        QTest::mouseClick(Control<QPushButton>(&job, u"btnProcess_test"_s), Qt::LeftButton);
        auto* screen = job.findChild<InspectionScreen*>();
        // Waits until the window is really on display, so that painting is part of what is
        // measured.
        if (!screen || !QTest::qWaitForWindowExposed(screen)) return false;
        QCoreApplication::processEvents();
        QTest::mouseClick(Control<QPushButton>(screen, u"btnExit"_s), Qt::LeftButton);
        QCoreApplication::processEvents();
        // Objects passed to deleteLater are freed here explicitly. Left pending, they would be
        // counted as memory the screen failed to give back.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !screen->isVisible() && job.findChildren<InspectionScreen*>().size() == 1;
    };
    // Pictures that a screen leaves in the process-wide pixmap cache stay only until the cache is full; from an
    // empty cache they all count, whatever the tests before this one painted.
    QPixmapCache::clear();
    // The first openings fill what is filled once per process (fonts, styles, the driver's statements).
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(openAndClose());
    constexpr int kOpenings = 40;
    // Taken after the ten warm-up openings, so one-time costs are outside the measurement.
    const qint64 before = *HeapInUse();
    for (int i = 0; i < kOpenings; ++i) ASSERT_TRUE(openAndClose());
    // An average over 40 openings: the total growth must stay below 40 × 8192 = 327,680 bytes. A
    // one-off allocation is spread thin, while something kept at each opening counts in full.
    EXPECT_LT((*HeapInUse() - before) / kOpenings, 8192) << "bytes left on the heap by each opening";
}

// The demo plant's running job, inspected: the screen lies on the screen it runs on and every control stays
// inside it (the three terminal sizes are the all-screens test's). The picture serves a look at the screen.
TEST(InspectionScreenDemo, DemoPlantsRunningJobIsInspectedOnTheScreen) {
    // Runs without the fixture, so this test sets up folder, notifier, clock and database session
    // itself and gives back session and clock at the end.
    TempAppFolder app;
    RecordingNotifier boxes;
    const QDate today(2024, 11, 20);
    TerminalClock::setFixed(QDateTime(today, QTime(10, 42, 7)));
    const QString file = app.file(u"demo.db"_s);
    QString error;
    ASSERT_TRUE(PrepareDemoDatabase(file, today, GetTerminalIp(), &error)) << error.toStdString();
    DbSession::instance().useSqliteFile(file);
    ASSERT_TRUE(DbSession::instance().open());
    {
        // The inner block ends before the session is released, so the running screen and this
        // connection are gone by then.
        SqlFile sql(file);
        // Picks running jobs whose product has an active standard; for others the screen would
        // refuse to open. The four columns are in the order openJob takes them.
        const QStringList running = sql.rows(
            u"SELECT S.Equipment_Code, S.Seq, S.Process_Code, S.Op_Seq_sub FROM P_SANGSAN_MASTER S "
            "INNER JOIN B_JAKUPJISI_MASTER A ON A.SEQ = S.Seq INNER JOIN Q_CHOJUNGJONGTEST_STD Q "
            "ON Q.product_code = A.PRODUCT_CODE AND Q.reg_yn = '1' WHERE A.end_yn = '2' ORDER BY S.idx"_s);
        ASSERT_FALSE(running.isEmpty());
        // rows joins its columns with " | ", so splitting on the same text gives the four values
        // back.
        const QStringList jobKey = running.first().split(u" | "_s);
        RunningJobScreen job{&QualityJobDialogs()};
        job.openJob(jobKey[0], jobKey[1], jobKey[2], jobKey[3]);
        {
            // Opens the inspection directly for the running screen's job instead of through the
            // button; the screen still becomes its child, which the lookup relies on.
            OpenInspection(*job.job(), &job);
            auto* screen = job.findChild<InspectionScreen*>();
            ASSERT_NE(screen, nullptr);
            // At least two items are needed, because the entries below touch rows 1 and 2.
            ASSERT_GT(Grid(screen)->rowCount(), 1);
            EXPECT_FALSE(Control<QLabel>(screen, u"lbltest_num"_s)->text().isEmpty());
            EXPECT_TRUE(ScreenArea(screen).contains(screen->geometry()));
            // Direct children only, since geometry is relative to the parent and nested controls
            // could not be compared with the screen's own rectangle. Windows such as dialogs are
            // left out for the same reason.
            for (QWidget* control : screen->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (control->isVisible() && !control->isWindow()) {
                    EXPECT_TRUE(screen->rect().contains(control->geometry())) << control->objectName().toStdString();
                }
            }
            // The handler outlives this statement's temporary entry, which works because
            // onNextKeypad keeps a copy. These two entries put judged values on the picture taken
            // next.
            onNextKeypad({u"O"_s});
            touchCell(screen, kSamples[0], 1);
            onNextKeypad({u"99"_s});
            touchCell(screen, kSamples[1], 2);
            saveShot(screen, u"frm_S_jajutest_demo"_s);
            screen->close();
            // Pending deletions are carried out while the running screen and the database session
            // still exist.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    DbSession::instance().release();
    TerminalClock::setReal();
}

}  // namespace

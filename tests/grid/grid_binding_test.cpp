/*
 * Drives a GridBinding attached to a real GridWidget and checks both sides: what the binding reads
 * back and what the widget holds, signals or paints. A test declares columns first, then adds rows
 * by a query, by records or by count, and then reads or edits cells. Data columns and rows count
 * from 1; column 0 holds the row marks, and header rows have addresses of their own. The database
 * tests share one session, released after each test. Mouse and key events are sent to the widget's
 * inner view, and the rendering tests also sample pixels of the grabbed picture.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <functional>

#include "database/db_session.h"
#include "grid/grid_binding.h"
#include "grid/grid_presets.h"
#include "grid/grid_view.h"
#include "platform/clock.h"
#include "platform/error_log.h"
#include "platform/local_text.h"
#include "support/test_support.h"
#include "touch/touch_button.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kEnter = 13;  // the key code of Enter

// Cells are looked up by these identifiers, not by captions. The two coincide here, but the
// inspection grid below shows them apart: its column x2 has the caption 2회, and asking for the
// caption finds nothing.
constexpr ColumnId kCode{u"코드"};
constexpr ColumnId kName{u"이름"};
constexpr ColumnId kQuantity{u"수량"};

// Three columns as a screen declares them: a locked code, an editable name, a number with separators.
void DeclareThree(GridBinding& spread) {
    // setUp drops the columns and rows of an earlier declaration, so it has to come before
    // setColumns. The tests rely on the resulting positions: code 1, name 2, quantity 3.
    spread.setUp(ListGrid(3));
    // The quantity takes six digits, so its largest entry is 999999, and it shows separators: a
    // stored 1500 reads 1,500. Only the code is left locked by default; changing that breaks the
    // Delete key and editing tests.
    spread.setColumns({
        {.header = u"코드"_s, .id = kCode, .width = 10, .maxLength = 20},
        {.header = u"이름"_s, .id = kName, .width = 20, .maxLength = 20, .locked = false},
        CountColumn(u"수량"_s, 8, 6, true, kQuantity),
    });
}

// An editable column of the given type, left-aligned unless told.
GridColumn Editable(ColumnId id, int type, int align = GridAlign::Left) {
    // The identifier's text also serves as the caption. Columns are locked unless told otherwise,
    // so the lock has to be lifted explicitly here.
    return {.header = id.text(), .id = id, .width = 8, .type = type, .align = align, .locked = false};
}

// Reads the log at the path that belongs to the terminal clock's present time, and decodes it from
// the local encoding. Tests that expect silence compare the whole text with empty, so an entry
// from any source makes them fail.
QString LogText() {
    return FromLocalText(ReadFileBytes(ErrorLogPath(TerminalClock::now())));
}

// GRID_RENDER_DIR decides where the pictures go; when it is unset or empty, a folder under the
// system's temporary one is used. The folder is created first because QImage::save does not create
// missing folders.
QString RenderDir() {
    QString dir = qEnvironmentVariable("GRID_RENDER_DIR");
    if (dir.isEmpty()) dir = QDir::temp().filePath(u"grid_render"_s);
    QDir().mkpath(dir);
    return dir;
}

// The grid is shown and pending events are handled before the grab, so that layout and scroll bars
// are settled in the picture. The pixel checks work on the returned image, not on the saved file.
// They use grid coordinates as image coordinates, which holds at a device pixel ratio of 1.
QImage Render(GridWidget& grid, const QString& name) {
    grid.show();
    QApplication::processEvents();
    const QImage image = grid.grab().toImage();
    const QString path = QDir(RenderDir()).filePath(name);
    image.save(path);
    std::printf("rendered %s\n", qPrintable(path));
    return image;
}

// Centre of a data cell in grid coordinates.
QPoint CellCentre(GridWidget& grid, int col, int row) {
    // The model counts from 0 and the grid from 1, so cell (3, 1) is model row 0, column 2.
    // visualRect answers in viewport coordinates, which leave out the headers; mapping to the grid
    // adds them back. The cell has to be laid out and in view for the point to be useful.
    QTableView* view = grid.view();
    const QRect rect = view->visualRect(view->model()->index(row - 1, col - 1));
    return view->viewport()->mapTo(&grid, rect.center());
}

// Gives each test a new grid with a binding already attached, but without columns: the test
// declares those itself. No database is opened here either; tests that need one create a
// TestDatabase in their own body, so it is gone before TearDown runs.
class SpreadTest : public ::testing::Test {
  protected:
    void SetUp() override { spread.attach(&grid); }
    // The session is a single shared instance that outlives the test, so it is released here to
    // keep one test's connection from reaching the next.
    void TearDown() override { DbSession::instance().release(); }

    // Rows of the test table in the order given.
    void FillTable(TestDatabase& db) {
        // The two rows are chosen for their quantities: 1500 is large enough to show a thousands
        // separator, and the NULL gives a number cell without a value.
        db.sql().exec(u"CREATE TABLE grid_t (code TEXT, name TEXT, qty INTEGER)"_s);
        db.sql().exec(u"INSERT INTO grid_t VALUES ('A1', '볼트', 1500), ('B2', '너트', NULL)"_s);
    }

    // Members are destroyed in reverse order: the binding goes before the grid it is attached to,
    // and the application folder goes last, after everything that might still write into it. Keep
    // this order when adding members.
    TempAppFolder app;
    RecordingNotifier boxes;
    GridWidget grid;
    GridBinding spread;
};

// ---- binding

TEST_F(SpreadTest, BindingFillsByPositionAndIgnoresAliases) {
    TestDatabase db;
    FillTable(db);
    DeclareThree(spread);
    // The notifier counts over its whole life, so the count is taken just before the binding and
    // only the difference is judged.
    const int busyBefore = boxes.busyShown();
    // Aliases name other columns than the ones they fill: they are not used for the match.
    const int rows = spread.bindRows(
        DbStatement(u"SELECT code AS [이름], name AS [수량], qty AS [코드] FROM grid_t ORDER BY code"_s),
        u"frm_test"_s);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(spread.rowCount(), 2);
    EXPECT_EQ(spread.text(kCode, 1), u"A1"_s);
    EXPECT_EQ(spread.text(kName, 1), u"볼트"_s);
    // text gives what the operator sees, with the separator, while value gives the stored number.
    // Code that calculates should read value, since 1,500 does not parse as a plain number
    // everywhere.
    EXPECT_EQ(spread.text(kQuantity, 1), u"1,500"_s);
    EXPECT_EQ(spread.value(kQuantity, 1).toString(), u"1500"_s);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_FALSE(boxes.busy());
    EXPECT_EQ(boxes.busyShown(), busyBefore + 1);  // the wait cursor, once

    // Binding changes neither captions, nor types, nor widths.
    EXPECT_EQ(spread.textAt(1, GridAddress::HeaderRow1), u"코드"_s);
    // Column 3 was filled from an output column aliased 코드, yet it is still the number column
    // declared by DeclareThree. Declaring is done once and binding can be repeated without doing
    // it again.
    EXPECT_EQ(grid.cellType(3, 1), CellType::Number);
    EXPECT_EQ(grid.colWidth(2), 20);
}

// The reverse of the test above: here each alias names the column it is meant for, but the order
// differs, and the order wins. The name 볼트 lands in the code column. A SELECT list therefore has
// to follow the declared column order, and changing one means changing the other.
TEST_F(SpreadTest, OutputColumnsInAnotherOrderFillTheWrongColumns) {
    TestDatabase db;
    FillTable(db);
    DeclareThree(spread);
    const int rows = spread.bindRows(
        DbStatement(u"SELECT name AS [코드], code AS [이름], qty AS [수량] FROM grid_t ORDER BY code"_s),
        u"frm_test"_s);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(spread.text(kCode, 1), u"볼트"_s);
    EXPECT_EQ(spread.text(kName, 1), u"A1"_s);
}

// Two rows are bound first, so that the zero rows at the end come from clearing and not from a
// grid that was empty all along. An empty result is no error: it leaves no log entry and shows no
// box.
TEST_F(SpreadTest, QueryWithoutRowsGivesZeroAndAnEmptyGrid) {
    TestDatabase db;
    FillTable(db);
    DeclareThree(spread);
    ASSERT_EQ(spread.bindRows(DbStatement(u"SELECT code, name, qty FROM grid_t"_s), u"frm_test"_s), 2);
    EXPECT_EQ(spread.bindRows(DbStatement(u"SELECT code, name, qty FROM grid_t WHERE 1 = 0"_s), u"frm_test"_s), 0);
    EXPECT_EQ(spread.rowCount(), 0);
    EXPECT_TRUE(LogText().isEmpty());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// A rejected query returns 0, the same as a query that finds nothing, so the return value alone
// does not tell them apart. The differences are the log entry and the rows: an empty result clears
// the grid, a rejected query leaves the two earlier rows in place.
TEST_F(SpreadTest, FailingQueryGivesZeroLogsOnceAndShowsNothing) {
    TestDatabase db;
    FillTable(db);
    DeclareThree(spread);
    ASSERT_EQ(spread.bindRows(DbStatement(u"SELECT code, name, qty FROM grid_t"_s), u"frm_test"_s), 2);
    EXPECT_EQ(spread.bindRows(DbStatement(u"SELECT code FROM no_such_table"_s), u"frm_S_jakupjisi_list"_s), 0);

    const QString log = LogText();
    // The second argument of bindRows ends up in the log as the location, so each caller should
    // pass its own screen name. The count of exactly 1 rules out the same failure being logged at
    // two levels.
    EXPECT_EQ(log.count(u"ERR LOCATION : frm_S_jakupjisi_list / "_s), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(u"no_such_table"_s)) << log.toStdString();
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_FALSE(boxes.busy());
    // The rejected query left the previous rows; the connection is still the same, open one.
    EXPECT_EQ(spread.rowCount(), 2);
    EXPECT_TRUE(DbSession::instance().isOpen());
}

// A closed connection is reported as -99, apart from the 0 of an empty or rejected query. A caller
// that only tests for 0 would miss it, and one that uses the result as a row count has to rule out
// the negative value first.
TEST_F(SpreadTest, ClosedConnectionGivesMinus99AndKeepsTheRows) {
    TestDatabase db;
    FillTable(db);
    DeclareThree(spread);
    ASSERT_EQ(spread.bindRows(DbStatement(u"SELECT code, name, qty FROM grid_t"_s), u"frm_test"_s), 2);
    // The session is closed after the first binding has succeeded, so there are rows to keep and
    // the second call meets a connection that was open before.
    DbSession::instance().close();
    EXPECT_EQ(spread.bindRows(DbStatement(u"SELECT code, name, qty FROM grid_t"_s), u"frm_test"_s), -99);
    EXPECT_EQ(spread.rowCount(), 2);
    EXPECT_EQ(spread.text(kCode, 2), u"B2"_s);
    EXPECT_FALSE(DbSession::instance().isOpen());  // not reopened
    EXPECT_TRUE(LogText().isEmpty());
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_FALSE(boxes.busy());
}

TEST_F(SpreadTest, NewBindingClearsTheRowMarks) {
    TestDatabase db;
    FillTable(db);
    DeclareThree(spread);
    ASSERT_EQ(spread.bindRows(DbStatement(u"SELECT code, name, qty FROM grid_t"_s), u"frm_test"_s), 2);
    // The first argument is the key code that led to the change, 0 here for none, and the second
    // is the row. The mark is stored as text in column 0 of that row, beside the data columns, so
    // it has to be cleared separately from the bound values.
    spread.markRowChanged(0, 1);
    ASSERT_EQ(spread.textAt(0, 1), kChangedRowMark);
    ASSERT_EQ(spread.bindRows(DbStatement(u"SELECT code, name, qty FROM grid_t"_s), u"frm_test"_s), 2);
    EXPECT_EQ(spread.textAt(0, 1), QString());
}

// ---- cells by type

TEST_F(SpreadTest, EmptyNumberCellReadsZeroAsValueAndEmptyAsText) {
    TestDatabase db;
    FillTable(db);
    DeclareThree(spread);
    // The order is fixed by code because the checks below address B2 as row 2; without ORDER BY
    // the database may return the rows in another order.
    ASSERT_EQ(spread.bindRows(DbStatement(u"SELECT code, name, qty FROM grid_t ORDER BY code"_s), u"frm_test"_s), 2);
    // B2 has a null quantity.
    const QVariant value = spread.value(kQuantity, 2);
    // An empty number cell answers with an int 0, so callers can add it up without a check. Its
    // text stays empty, which is the only one of the two that still tells a missing quantity from
    // a real zero.
    EXPECT_EQ(value.typeId(), QMetaType::Int);
    EXPECT_EQ(value.toInt(), 0);
    EXPECT_EQ(spread.text(kQuantity, 2), QString());
    // An edit cell's empty value stays empty text.
    spread.setText(kName, 2, QString());
    EXPECT_EQ(spread.value(kName, 2).toString(), QString());
}

TEST_F(SpreadTest, NumberCellsFormatTheStoredValue) {
    constexpr ColumnId kAmount{u"금액"};
    // Both columns are numbers but differ in format: the amount has two decimals and separators,
    // the quantity neither. The same stored value would therefore read differently in each.
    spread.setUp(ListGrid(2));
    spread.setColumns({
        {.header = u"금액"_s,
         .id = kAmount,
         .width = 10,
         .type = CellType::Number,
         .maxLength = 9,
         .decimals = 2,
         .separator = true,
         .align = GridAlign::Right,
         .locked = false},
        {.header = u"수량"_s,
         .id = kQuantity,
         .width = 10,
         .type = CellType::Number,
         .maxLength = 4,
         .align = GridAlign::Right,
         .locked = false},
    });
    grid.setRowCount(1);
    spread.setValue(kAmount, 1, 1234567.891);
    // The decimals of the column limit the display, not the storage: 1234567.891 is kept in full
    // and shown as 1,234,567.89. Reading the text and writing it back would lose the last digit.
    EXPECT_EQ(spread.value(kAmount, 1).toString(), u"1234567.891"_s);
    EXPECT_EQ(spread.text(kAmount, 1), u"1,234,567.89"_s);
    spread.setText(kQuantity, 1, u"1,206"_s);
    // Text with a separator is parsed to the plain number 1206 on the way in, although this column
    // does not show separators itself.
    EXPECT_EQ(spread.value(kQuantity, 1).toString(), u"1206"_s);
    EXPECT_EQ(spread.text(kQuantity, 1), u"1206"_s);  // no separator
    spread.setValue(kQuantity, 1, -3);
    EXPECT_EQ(spread.text(kQuantity, 1), u"-3"_s);
    // In a number column maxLength counts digits and sets the largest value: 4 gives 9999 and 9
    // gives 999999999. The two decimals of the amount do not change its limit.
    EXPECT_EQ(grid.numberMax(2, 1), 9999);
    EXPECT_EQ(grid.numberMax(1, 1), 999999999);
}

TEST_F(SpreadTest, TypedTextFollowsTheCellType) {
    constexpr ColumnId kText{u"글"}, kNumber{u"수"}, kCheck{u"확인"}, kDate{u"일자"}, kShift{u"구분"}, kButton{u"버튼"};
    spread.setUp(ListGrid(6));
    GridColumn text = Editable(kText, CellType::Edit);
    text.maxLength = 5;
    spread.setColumns({
        text,
        CountColumn(u"수"_s, 8, 6, true, kNumber),
        Editable(kCheck, CellType::CheckBox, GridAlign::Centre),
        Editable(kDate, CellType::Date),
        Editable(kShift, CellType::Combo),
        Editable(kButton, CellType::Button, GridAlign::Centre),
    });
    grid.setRowCount(1);
    // The starting values are all given as text, and each cell type converts its own: 20240503
    // becomes a date that reads 2024-05-03. They also give the later calls with empty text
    // something to overwrite or leave.
    spread.setValue(kCheck, 1, u"1"_s);
    spread.setValue(kDate, 1, u"20240503"_s);
    spread.setValue(kShift, 1, u"주간"_s);
    spread.setValue(kNumber, 1, u"42"_s);

    // Empty text: a number cell stores 0; check box, date and combo cells stay as they are.
    spread.setTypedText(kNumber, 1, QString());
    // This differs from a cell filled with NULL by a binding, whose text is empty. An empty text
    // typed here is stored as a real 0 and is shown as 0.
    EXPECT_EQ(spread.value(kNumber, 1).toString(), u"0"_s);
    EXPECT_EQ(spread.text(kNumber, 1), u"0"_s);
    spread.setTypedText(kCheck, 1, QString());
    spread.setTypedText(kDate, 1, QString());
    spread.setTypedText(kShift, 1, QString());
    EXPECT_EQ(spread.typedText(kCheck, 1), u"1"_s);
    EXPECT_EQ(spread.typedText(kDate, 1), u"2024-05-03"_s);  // display text
    EXPECT_EQ(spread.typedText(kShift, 1), u"주간"_s);

    spread.setTypedText(kNumber, 1, u"1,500"_s);
    // What typedText returns depends on the type: the stored value without separators for a
    // number, the display text for a date. The value read is therefore not always the string that
    // was written.
    EXPECT_EQ(spread.typedText(kNumber, 1), u"1500"_s);  // stored value
    EXPECT_EQ(spread.text(kNumber, 1), u"1,500"_s);
    spread.setTypedText(kText, 1, u"abc"_s);
    EXPECT_EQ(spread.typedText(kText, 1), u"abc"_s);
    // A button cell has no text of its own: the typed text becomes its caption, and reading it
    // back through typedText gives an empty string. Code that wants the caption has to ask the
    // grid.
    spread.setTypedText(kButton, 1, u"선택"_s);
    EXPECT_EQ(grid.buttonCaption(6, 1), u"선택"_s);
    EXPECT_EQ(spread.typedText(kButton, 1), QString());  // other types give empty text
}

TEST_F(SpreadTest, ColumnColoursFollowLockAndPopup) {
    // The four columns cover each combination of locked and popup. The popup colour wins in both
    // lock states, an unlocked column without popup gets the editable colour, and the remaining
    // one stays white.
    spread.setUp(ListGrid(4));
    spread.setColumns({
        {.header = u"a"_s, .width = 8},
        {.header = u"b"_s, .width = 8, .locked = false},
        {.header = u"c"_s, .width = 8, .locked = false, .popup = true},
        {.header = u"d"_s, .width = 8, .popup = true},
    });
    grid.setRowCount(2);  // rows added later take the column settings
    EXPECT_EQ(grid.backColor(1, 2), GridColor::White);
    EXPECT_EQ(grid.backColor(2, 2), GridColor::Editable);
    EXPECT_EQ(grid.backColor(3, 2), GridColor::Popup);  // green wins over yellow
    EXPECT_EQ(grid.backColor(4, 2), GridColor::Popup);
    EXPECT_TRUE(grid.isLocked(1, 1));
    EXPECT_FALSE(grid.isLocked(3, 1));
    // Header colours.
    EXPECT_EQ(grid.backColor(1, GridAddress::HeaderRow1), GridColor::HeaderBack);
    EXPECT_EQ(grid.foreColor(1, GridAddress::HeaderRow1), GridColor::HeaderText);

    // A row colour set later covers the column colours; SetForeColor colours one cell.
    spread.setBackColor(1, 4, 2, 2, 0xFF8080);
    // The arguments of setBackColor are first and last column, then first and last row, so only
    // row 2 is painted across all four columns. Row 1 keeps the colours that came from the column
    // settings.
    EXPECT_EQ(grid.backColor(2, 2), 0xFF8080u);
    EXPECT_EQ(grid.backColor(2, 1), GridColor::Editable);
    spread.setForeColor(3, 1, 0xFF0000);
    EXPECT_EQ(grid.foreColor(3, 1), 0xFF0000u);
    EXPECT_EQ(grid.foreColor(2, 1), 0x000000u);
}

// Everything the set-up decides, per grid and per column (with one data row), as lines to compare.
QStringList SetupDump(const GridWidget& grid) {
    // Cell attributes are read from row 1, so the caller has to add a data row after the set-up;
    // the captions are read from the header rows. The fields follow a fixed text pattern, and any
    // change to it has to be repeated in the expected lines of the test below.
    const QFont font = grid.gridFont();
    QStringList lines = {
        u"header rows %1, mode %2, row %3 pt, font %4 %5, first header %6 pt %7"_s.arg(grid.headerRowCount())
            .arg(grid.operationMode())
            .arg(grid.rowHeightPoints(GridAddress::All))
            .arg(font.pointSizeF())
            .arg(font.bold())
            .arg(grid.rowHeightPoints(GridAddress::HeaderRow1))
            .arg(grid.fontSize(1, GridAddress::HeaderRow1))};
    for (int col = 1; col <= grid.columnCount(); ++col) {
        // The largest number is written in fixed notation, because the default format would turn
        // ten nines into 1e+10 and hide a wrong digit. The format is split into two strings, each
        // numbered from %1, and joined once the values are in place.
        lines.append(u"%1 [%2|%3] w%4 hidden %5 type %6 max %7/%8 dec %9"_s.arg(grid.columnId(col))
                         .arg(grid.text(col, GridAddress::HeaderRow1), grid.text(col, GridAddress::HeaderRow2))
                         .arg(grid.colWidth(col))
                         .arg(grid.isColHidden(col))
                         .arg(grid.cellType(col, 1))
                         .arg(QString::number(grid.numberMax(col, 1), 'f', 0))
                         .arg(grid.maxLength(col, 1))
                         .arg(grid.decimals(col, 1)) +
                     u" sep %1 align %2/%3 locked %4 back %5 multi %6"_s.arg(grid.separator(col, 1))
                         .arg(grid.hAlign(col, 1))
                         .arg(grid.vAlign(col, 1))
                         .arg(grid.isLocked(col, 1))
                         .arg(grid.backColor(col, 1), 6, 16)
                         .arg(grid.multiLine(col, 1)));
    }
    return lines;
}

// A screen's setup by name gives the grid these attributes, column for column: the presets and the column
// descriptions with their defaults.
TEST_F(SpreadTest, NamedSetupGivesTheGridItsAttributes) {
    struct Case {
        const char* name;
        std::function<void(GridBinding&)> setUp;
        QStringList expected;
    };
    const Case cases[] = {
        {"dialog grid",
         [](GridBinding& s) {
             // The idx column gives neither identifier nor width, so the identifier falls back to
             // the caption and the width to 0. maxLength is used by type: for the number, 10
             // becomes the largest value 9999999999 with length 0, while for the edit column 60 is
             // the length and the largest value is 0. A hidden column keeps its declared width.
             s.setUp(DialogGrid(4));
             s.setColumns({
                 {.header = u"idx"_s, .maxLength = 60, .hidden = true},
                 {.header = u"코드"_s, .width = 10, .align = GridAlign::Centre, .hidden = true},
                 {.header = u"수량"_s,
                  .width = 15,
                  .type = CellType::Number,
                  .maxLength = 10,
                  .separator = true,
                  .align = GridAlign::Right,
                  .locked = false},
                 {.header = u"비고"_s, .width = 40, .maxLength = 60, .locked = false},
             });
         },
         {
             u"header rows 1, mode 0, row 40 pt, font 16 1, first header 40 pt 16"_s,
             u"idx [idx|] w0 hidden 1 type 1 max 0/60 dec 0 sep 0 align 0/2 locked 1 back ffffff multi 0"_s,
             u"코드 [코드|] w10 hidden 1 type 1 max 0/0 dec 0 sep 0 align 2/2 locked 1 back ffffff multi 0"_s,
             u"수량 [수량|] w15 hidden 0 type 13 max 9999999999/0 dec 0 sep 1 align 1/2 locked 0 back ffffc0 multi 0"_s,
             u"비고 [비고|] w40 hidden 0 type 1 max 0/60 dec 0 sep 0 align 0/2 locked 0 back ffffc0 multi 0"_s,
         }},
        {"list grid, caption apart from identifier, a pop-up column",
         [](GridBinding& s) {
             // The first caption has a line break, so a separate identifier keeps it out of
             // lookups. The pop-up column stays locked, yet its background is the popup colour
             // instead of the white of other locked columns.
             s.setUp(ListGrid(3));
             s.setColumns({
                 {.header = u"지시\n수량"_s,
                  .id = ColumnId(u"작업지시수량"),
                  .width = 7,
                  .type = CellType::Number,
                  .maxLength = 9,
                  .separator = true,
                  .align = GridAlign::Right},
                 {.header = u"LOT NO"_s, .width = 25, .popup = true},
                 {.header = u"단위"_s, .width = 6, .align = GridAlign::Centre},
             });
         },
         {
             u"header rows 1, mode 0, row 35 pt, font 12 1, first header 35 pt 12"_s,
             u"작업지시수량 [지시\n수량|] w7 hidden 0 type 13 max 999999999/0 dec 0 sep 1 align 1/2 locked 1 back ffffff multi 0"_s,
             u"LOT NO [LOT NO|] w25 hidden 0 type 1 max 0/0 dec 0 sep 0 align 0/2 locked 1 back d5feaf multi 0"_s,
             u"단위 [단위|] w6 hidden 0 type 1 max 0/0 dec 0 sep 0 align 2/2 locked 1 back ffffff multi 0"_s,
         }},
        {"picker grid",
         [](GridBinding& s) {
             // The second argument of the preset is the row height in points: 55 appears for the
             // data rows and for the first header row alike. The larger font comes from the preset
             // itself.
             s.setUp(PickerGrid(2, 55));
             s.setColumns({{.header = u"품번"_s, .width = 50}, {.header = u"품명"_s, .width = 60}});
         },
         {
             u"header rows 1, mode 0, row 55 pt, font 18 1, first header 55 pt 18"_s,
             u"품번 [품번|] w50 hidden 0 type 1 max 0/0 dec 0 sep 0 align 0/2 locked 1 back ffffff multi 0"_s,
             u"품명 [품명|] w60 hidden 0 type 1 max 0/0 dec 0 sep 0 align 0/2 locked 1 back ffffff multi 0"_s,
         }},
        {"two header rows, regular weight, multi-line",
         [](GridBinding& s) {
             // The captions are sent to the second header row, which leaves the first one empty
             // for group titles; the expected lines show this as [|기준]. setColumn takes the
             // column's position explicitly, while setColumns above takes it from the order of the
             // list.
             s.setUp({.columns = 2, .rowHeight = 40, .fontSize = 15, .bold = false, .headerRows = 2});
             s.setColumn(1, {.header = u"기준"_s,
                             .width = 25,
                             .maxLength = 60,
                             .multiLine = true,
                             .headerRow = GridAddress::HeaderRow2});
             s.setColumn(2, {.header = u"1회"_s,
                             .id = ColumnId(u"x1"),
                             .width = 15,
                             .maxLength = 60,
                             .align = GridAlign::Centre,
                             .locked = false,
                             .headerRow = GridAddress::HeaderRow2});
         },
         {
             u"header rows 2, mode 0, row 40 pt, font 15 0, first header 40 pt 15"_s,
             u"기준 [|기준] w25 hidden 0 type 1 max 0/60 dec 0 sep 0 align 0/2 locked 1 back ffffff multi 1"_s,
             u"x1 [|1회] w15 hidden 0 type 1 max 0/60 dec 0 sep 0 align 2/2 locked 0 back ffffc0 multi 0"_s,
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own grid and binding, so no attribute can survive from the case
        // before and make a missing setting look right.
        GridWidget fresh;
        GridBinding binding;
        binding.attach(&fresh);
        c.setUp(binding);
        // Row 1 is added only after the set-up. The dump then shows what a new row takes from its
        // column, the way rows added by a later binding would.
        fresh.setRowCount(1);
        EXPECT_EQ(SetupDump(fresh), c.expected);
    }
}

TEST_F(SpreadTest, ComboListTakesTabSeparatedItems) {
    DeclareThree(spread);
    // The list is set for all rows while there are none yet, and the row added next still has it:
    // the items belong to the column, not just to the existing cells. The tab separates the items,
    // so an item cannot contain one.
    spread.setComboList(spread.column(kName), GridAddress::All, u"주간\t야간"_s, 0);
    grid.setRowCount(1);
    EXPECT_EQ(grid.comboList(2, 1), QStringList({u"주간"_s, u"야간"_s}));
    spread.setComboList(2, GridAddress::All, u"   "_s, 12);  // blank list: the items stay
    EXPECT_EQ(grid.comboList(2, 1), QStringList({u"주간"_s, u"야간"_s}));
}

TEST_F(SpreadTest, SetUpStartsOverWithoutRows) {
    // Columns and four rows are put in first, so that the second set-up has something to drop; on
    // a new grid the checks would pass without any clearing.
    DeclareThree(spread);
    grid.setRowCount(4);
    spread.setUp(
        {.columns = 7, .rowHeight = 40, .fontSize = 15, .bold = false, .operationMode = 2, .userResize = false});
    EXPECT_EQ(spread.rowCount(), 0);
    EXPECT_EQ(spread.columnCount(), 7);
    EXPECT_EQ(grid.headerRowCount(), 1);
    EXPECT_EQ(grid.operationMode(), 2);
    EXPECT_EQ(grid.gridFont().pointSizeF(), 15);
    EXPECT_FALSE(grid.gridFont().bold());
    EXPECT_EQ(grid.rowHeightPoints(GridAddress::All), 40);
    EXPECT_EQ(grid.rowHeightPoints(GridAddress::HeaderRow1), 40);
    // The header stays bold although the set-up asks for regular weight: bold = false applies to
    // the cells, while the font size is shared by both.
    EXPECT_TRUE(grid.fontBold(1, GridAddress::HeaderRow1));
    EXPECT_EQ(grid.fontSize(1, GridAddress::HeaderRow1), 15);  // the size of the cells
    EXPECT_EQ(grid.colWidth(0), 5);
    // An unknown identifier gives 0, which is also the address of the column with the row marks.
    // Code that passes the result on without checking would therefore reach column 0 instead of
    // failing.
    EXPECT_EQ(spread.column(kCode), 0);  // the old columns are gone
}

TEST_F(SpreadTest, RowCountRaisesWithEmptyRowsAndLowersFromTheEnd) {
    DeclareThree(spread);
    grid.setRowCount(3);
    // Each row gets its own number as text, so the checks can tell which rows survive: raising the
    // count from 3 to 5 keeps row 3 and adds empty ones, and lowering it to 2 cuts rows 3 to 5 off
    // the end.
    for (int row = 1; row <= 3; ++row) spread.setText(kCode, row, QString::number(row));
    grid.setRowCount(5);
    EXPECT_EQ(spread.text(kCode, 3), u"3"_s);
    EXPECT_EQ(spread.text(kCode, 4), QString());
    grid.setRowCount(2);
    EXPECT_EQ(spread.rowCount(), 2);
    EXPECT_EQ(spread.text(kCode, 2), u"2"_s);
}

// ---- Delete key

TEST_F(SpreadTest, DeleteKeyClearsOnlyAnUnlockedCellThatIsNotBeingEdited) {
    DeclareThree(spread);
    grid.resize(600, 300);
    grid.show();
    grid.setRowCount(2);
    spread.setText(kCode, 1, u"A1"_s);
    spread.setText(kName, 1, u"볼트"_s);
    spread.setText(kName, 2, u"너트"_s);

    spread.setActiveCell(1, 1);  // locked
    QTest::keyClick(grid.view(), Qt::Key_Delete);
    EXPECT_EQ(spread.text(kCode, 1), u"A1"_s);

    spread.setActiveCell(2, 1);  // unlocked
    // The spy is created after the press on the locked cell, so the count of 1 belongs to the
    // press on the unlocked one alone.
    QSignalSpy keys(&grid, &GridWidget::KeyDown);
    QTest::keyClick(grid.view(), Qt::Key_Delete);
    ASSERT_EQ(keys.count(), 1);
    // The signal carries the key code 46 for Delete, not the value of Qt::Key_Delete. Handlers
    // have to compare with the same kind of code, as markRowChanged does with 13 for Enter.
    EXPECT_EQ(keys.at(0).at(0).toInt(), 46);
    EXPECT_EQ(spread.text(kName, 1), QString());

    // A cell being edited is left alone.
    spread.setActiveCell(2, 2);
    ASSERT_TRUE(grid.editActiveCell());
    ASSERT_TRUE(grid.isEditing());
    // The signal is raised by hand, because with an editor open a real key press would go to the
    // editor and not reach the handler being tested. The handler itself has to notice the open
    // editor and leave the cell's content.
    emit grid.KeyDown(46, Qt::NoModifier);
    EXPECT_EQ(spread.textAt(2, 2), u"너트"_s);
}

// ---- operator edits and events

TEST_F(SpreadTest, OperatorEditSendsChangeAndEnterMovesDown) {
    DeclareThree(spread);
    grid.resize(600, 300);
    grid.show();
    grid.setRowCount(2);
    spread.setValue(kQuantity, 1, 5);
    // The spy starts after the quantity has been set, and the text written by code right after it
    // proves the rule: Change stands for operator input only. Handlers of Change can therefore
    // write to the grid without calling themselves again.
    QSignalSpy changes(&grid, &GridWidget::Change);
    spread.setText(kName, 1, u"by code"_s);
    EXPECT_EQ(changes.count(), 0);  // code does not raise Change

    spread.setActiveCell(3, 1);
    QTest::keyClick(grid.view(), Qt::Key_1);  // typing starts editing and replaces the content
    ASSERT_TRUE(grid.isEditing());
    // The line editor is a child of the view's viewport and is there only while a cell is being
    // edited, so the search has to follow the check on isEditing. It is looked up again for the
    // second edit below, since the first editor has been closed by then.
    auto* editor = grid.view()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The key that opened the editor has already put the 1 in it, replacing the old 5, so typing
    // 234 makes 1234.
    QTest::keyClicks(editor, u"234"_s);
    EXPECT_EQ(editor->text(), u"1234"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    // Events are handled before the checks, so that work queued by the Enter key, such as closing
    // the editor, is done by then.
    QApplication::processEvents();
    EXPECT_FALSE(grid.isEditing());
    ASSERT_EQ(changes.count(), 1);
    // Change reports the column first and then the row, as the other cell signals do. Enter has
    // already moved the active cell to row 2 here, so a handler should use these arguments and not
    // the active cell.
    EXPECT_EQ(changes.at(0).at(0).toInt(), 3);
    EXPECT_EQ(changes.at(0).at(1).toInt(), 1);
    EXPECT_EQ(spread.text(kQuantity, 1), u"1,234"_s);
    EXPECT_EQ(spread.activeRow(), 2);
    EXPECT_EQ(spread.activeColumn(), 3);

    // Beyond the column's maximum (6 nines) the entry is refused.
    spread.setActiveCell(3, 1);
    // The opening 9 and the six that follow make 9999999, above the limit of 999999. The refused
    // entry leaves the earlier 1,234 in the cell.
    QTest::keyClick(grid.view(), Qt::Key_9);
    ASSERT_TRUE(grid.isEditing());
    editor = grid.view()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, u"999999"_s);
    QTest::keyClick(editor, Qt::Key_Up);  // arrows do not leave edit mode
    EXPECT_TRUE(grid.isEditing());
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(spread.text(kQuantity, 1), u"1,234"_s);
}

// The screens' touch buttons take no focus, so an open cell editor keeps it while one is pressed. The press
// itself has to take the entry, and before the button's handler runs: a save reads the grid there, and the
// screen's Change handler (judging, row marks) must have seen the entry by then.
TEST_F(SpreadTest, PressOutsideTheOpenEditorTakesTheEntryBeforeTheButtonActs) {
    // Column 1 is locked, so the cases use the name and the quantity. The quantity is typed as
    // 1234 and shown as 1,234, which proves that the entry went through the cell's format and was
    // not just copied from the editor.
    const struct {
        int col;
        QString typed;
        QString shown;
        bool pressLabel;
    } cases[] = {
        {2, u"washer"_s, u"washer"_s, false},
        {3, u"1234"_s, u"1,234"_s, false},
        {2, u"spring"_s, u"spring"_s, true},
    };
    for (const auto& c : cases) {
        // The screen owns the grid, the button and the label as child widgets. The binding is
        // declared after it and is therefore destroyed first, while its grid still exists.
        QWidget screen;
        screen.resize(640, 420);
        auto* ss = new GridWidget(&screen);
        ss->setGeometry(0, 0, 640, 300);
        auto* save = new TouchButton(u"cmdSave"_s, u"등록"_s, &screen);
        save->setGeometry(0, 320, 150, 80);
        auto* label = new QLabel(u"합계"_s, &screen);
        label->setGeometry(200, 320, 150, 80);
        GridBinding wrapper;
        wrapper.attach(ss);
        DeclareThree(wrapper);
        ss->setRowCount(2);
        wrapper.setText(kName, 1, u"볼트"_s);
        wrapper.setValue(kQuantity, 1, 5);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));

        // Both handlers write into one list together with the cell's content at that moment. The
        // list thus proves the order, change before save, and also that the entry was already in
        // the grid when each handler ran.
        QStringList seen;
        QObject::connect(ss, &GridWidget::Change,
                         [&](int col, int row) { seen.append(u"change "_s + wrapper.textAt(col, row)); });
        QObject::connect(save, &QPushButton::clicked, [&] { seen.append(u"save "_s + wrapper.textAt(c.col, 1)); });

        wrapper.setActiveCell(c.col, 1);
        // Only the first character goes to the view, where it opens the editor; the rest has to be
        // sent to the editor itself, which then holds the focus.
        QTest::keyClicks(ss->view(), c.typed.left(1));
        auto* editor = ss->view()->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, c.typed.mid(1));
        // A press inside the editor is the exception to the rule being tested: it must neither
        // close the editor nor raise Change, or the operator could not place the cursor.
        QTest::mouseClick(editor, Qt::LeftButton);
        EXPECT_TRUE(ss->isEditing()) << "a press inside the editor keeps it open";
        EXPECT_TRUE(seen.isEmpty());

        QTest::mouseClick(c.pressLabel ? static_cast<QWidget*>(label) : save, Qt::LeftButton);
        EXPECT_FALSE(ss->isEditing()) << c.typed.toStdString();
        // The label has no handler, so pressing it leaves just the change entry. This shows that
        // the entry is taken by any press outside the editor and not by the button's own click.
        QStringList expected{u"change "_s + c.shown};
        if (!c.pressLabel) expected.append(u"save "_s + c.shown);
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(wrapper.textAt(c.col, 1), c.shown);
        EXPECT_EQ(ss->activeRow(), 1) << "unlike Enter, the press does not move the active cell";
    }
}

TEST_F(SpreadTest, ClicksReportCellsHeadersAndCheckBoxes) {
    constexpr ColumnId kCheck{u"확인"};
    spread.setUp(ListGrid(2));
    spread.setColumns({Editable(kCheck, CellType::CheckBox, GridAlign::Centre), {.header = u"이름"_s, .width = 20}});
    grid.resize(600, 300);
    grid.show();
    grid.setRowCount(2);
    QApplication::processEvents();
    QSignalSpy clicks(&grid, &GridWidget::Click);
    QSignalSpy buttons(&grid, &GridWidget::ButtonClicked);
    QSignalSpy changes(&grid, &GridWidget::Change);

    // CellCentre answers in grid coordinates, but the event is sent to the viewport, so the point
    // is mapped back before it is used.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {},
                      grid.view()->viewport()->mapFrom(&grid, CellCentre(grid, 2, 2)));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 2);
    EXPECT_EQ(clicks.at(0).at(1).toInt(), 2);
    EXPECT_EQ(spread.activeRow(), 2);

    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {},
                      grid.view()->viewport()->mapFrom(&grid, CellCentre(grid, 1, 1)));
    // One press on the check box does three things: it toggles the value to 1, raises
    // ButtonClicked with the new state as its third argument, and raises Change. It also counts as
    // a Click.
    EXPECT_EQ(spread.typedText(kCheck, 1), u"1"_s);
    ASSERT_EQ(buttons.count(), 1);
    EXPECT_EQ(buttons.at(0).at(2).toInt(), 1);
    ASSERT_EQ(changes.count(), 1);

    QHeaderView* header = grid.view()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 10, 5));
    // The third click is the header's: the first came from the name cell and the second from the
    // check box. Header sections count from 0, so section 1 is column 2, and the row reported is
    // the header's address, not a data row.
    ASSERT_EQ(clicks.count(), 3);
    EXPECT_EQ(clicks.at(2).at(0).toInt(), 2);
    EXPECT_EQ(clicks.at(2).at(1).toInt(), GridAddress::HeaderRow1);
}

// ---- row editing

TEST_F(SpreadTest, MarkRowChangedMarksChangedRows) {
    DeclareThree(spread);
    spread.markRowChanged(kEnter, 1);  // no rows: nothing
    grid.setRowCount(3);
    spread.markRowChanged(kEnter, 1);  // Enter: nothing
    EXPECT_EQ(spread.textAt(0, 1), QString());
    spread.markRowChanged(0, 1);
    // The second call is there on purpose: marking a marked row again must leave a single mark and
    // must not toggle it off.
    spread.markRowChanged(0, 1);
    EXPECT_EQ(spread.textAt(0, 1), kChangedRowMark);
    spread.markRowChanged(65, 2);
    EXPECT_EQ(spread.textAt(0, 2), kChangedRowMark);
    EXPECT_EQ(spread.textAt(0, 3), QString());

    // A row marked as new keeps that mark when it is edited later. Turning it into a changed row
    // would lose the fact that the row was added in the grid.
    grid.setText(0, 3, kNewRowMark);
    spread.markRowChanged(0, 3);
    EXPECT_EQ(spread.textAt(0, 3), kNewRowMark);
}

TEST_F(SpreadTest, CopyRowInsertsAMarkedCopyBelow) {
    DeclareThree(spread);
    grid.setRowCount(5);
    for (int row = 1; row <= 5; ++row) {
        spread.setText(kCode, row, u"M%1"_s.arg(row));
        spread.setText(kName, row, u"LOT-%1"_s.arg(row));
        spread.setValue(kQuantity, row, row * 1000);
    }
    // Row 4 is marked before the copy, so that the test can see whether marks move down with their
    // rows or stay at the old positions.
    spread.markRowChanged(0, 4);

    spread.setActiveCell(spread.column(kName), 3);
    const int blank = spread.column(kName);
    // The second argument names a column to leave empty in the copy, here the name: row 3 holds
    // M3, LOT-3 and 3000, and the new row 4 holds M3, nothing and 3000. The source row keeps its
    // content and stays unmarked.
    spread.copyRow(3, blank);

    EXPECT_EQ(spread.rowCount(), 6);
    EXPECT_EQ(spread.textAt(0, 4), kNewRowMark);
    EXPECT_EQ(spread.text(kCode, 4), u"M3"_s);
    EXPECT_EQ(spread.text(kName, 4), QString());
    EXPECT_EQ(spread.text(kQuantity, 4), u"3,000"_s);
    EXPECT_EQ(spread.value(kQuantity, 4).toString(), u"3000"_s);
    EXPECT_EQ(spread.text(kName, 3), u"LOT-3"_s);
    EXPECT_EQ(spread.textAt(0, 3), QString());
    // The former rows 4 and 5, with their marks, are now 5 and 6.
    EXPECT_EQ(spread.text(kCode, 5), u"M4"_s);
    EXPECT_EQ(spread.textAt(0, 5), kChangedRowMark);
    EXPECT_EQ(spread.text(kCode, 6), u"M5"_s);
    // The active cell moves into the copy and to its first column, although it stood in column 2
    // of row 3 before. Code that remembers a row number across copyRow has to allow for the rows
    // below having moved by one.
    EXPECT_EQ(spread.activeRow(), 4);
    EXPECT_EQ(spread.activeColumn(), 1);
    EXPECT_EQ(blank, 2);

    // Row 0 is no data row, so the call does nothing and the count stays at 6.
    spread.copyRow(0, 0);
    EXPECT_EQ(spread.rowCount(), 6);
}

// ---- two header rows

constexpr ColumnId kX1{u"x1"}, kX2{u"x2"}, kVerdict{u"판정"};

// Declares 25 columns with two header rows. The captions 1회, 2회 and 3회 occur three times each, so
// these columns can only be told apart by their identifiers x1 to x9. Each column puts its caption
// in the second header row; the spans at the end then fill the first one.
void DeclareInspection(GridBinding& spread) {
    spread.setUp({.columns = 25, .rowHeight = 40, .fontSize = 15, .bold = false, .headerRows = 2});
    struct Col {
        const char16_t* id;
        const char16_t* caption;
        int width;
        bool hidden;
        bool editable;
        int align;
    };
    const Col cols[] = {
        {u"세부출하검사번호", u"세부출하검사번호", 20, true, false, 0},
        {u"유형명", u"유형명", 12, false, false, 0},
        {u"검사항목코드", u"검사항목코드", 10, true, false, 2},
        {u"항목명", u"항목명", 15, false, false, 0},
        {u"기준", u"기준", 25, false, false, 0},
        {u"MIN", u"MIN", 7, false, false, 2},
        {u"MAX", u"MAX", 7, false, false, 2},
        {u"단위", u"단위", 5, false, false, 2},
        {u"검사구", u"검사구", 6, true, false, 2},
        {u"시료수", u"시료수", 8, false, false, 2},
        {u"x1", u"1회", 15, false, true, 2},
        {u"x2", u"2회", 15, false, true, 2},
        {u"x3", u"3회", 15, false, true, 2},
        {u"x4", u"1회", 7, true, true, 2},
        {u"x5", u"2회", 7, true, true, 2},
        {u"x6", u"3회", 7, true, true, 2},
        {u"x7", u"1회", 7, true, true, 2},
        {u"x8", u"2회", 7, true, true, 2},
        {u"x9", u"3회", 7, true, true, 2},
        {u"검사확인", u"검사확인", 15, true, true, 2},
        {u"판정", u"판정", 8, false, false, 2},
        {u"비고", u"비고", 13, true, true, 2},
        {u"검사자사번", u"검사자사번", 13, true, true, 2},
        {u"등록완료유무", u"등록완료유무", 13, true, true, 2},
        {u"검사자", u"검사자", 13, true, true, 2},
    };
    // The count has to match both the table above and the columns given to setUp. Index 4 is
    // column 5, 기준, the only one with text over several lines; editable is turned round because
    // the grid asks for locked.
    for (int i = 0; i < 25; ++i) {
        const Col& c = cols[i];
        spread.setColumn(i + 1, {.header = QString::fromUtf16(c.caption),
                                 .id = ColumnId(c.id),
                                 .width = c.width,
                                 .maxLength = 60,
                                 .align = c.align,
                                 .hidden = c.hidden,
                                 .locked = !c.editable,
                                 .multiLine = i == 4,
                                 .headerRow = GridAddress::HeaderRow2});
    }
    spread.spanCells(0, 1, QString(), GridAddress::HeaderRow1, 2);
    // The arguments are the first column, the number of columns, the text, the first row and the
    // number of rows. This span covers columns 2 to 4 in the first header row only, so their own
    // captions stay visible below; the spans over two rows cover the caption beneath them.
    spread.spanCells(2, 3, u"검사항목"_s, GridAddress::HeaderRow1, 1);
    spread.spanCells(5, 4, u"SPEC"_s, GridAddress::HeaderRow1, 1);
    spread.spanCells(11, 1, u"초물"_s, GridAddress::HeaderRow1, 2);
    spread.spanCells(12, 1, u"중물"_s, GridAddress::HeaderRow1, 2);
    spread.spanCells(13, 1, u"종물"_s, GridAddress::HeaderRow1, 2);
    spread.spanCells(20, 1, u"검사확인"_s, GridAddress::HeaderRow1, 2);
    spread.spanCells(9, 1, u"검사구"_s, GridAddress::HeaderRow1, 2);
    spread.spanCells(10, 1, u"시료수"_s, GridAddress::HeaderRow1, 2);
    spread.spanCells(21, 1, u"판정"_s, GridAddress::HeaderRow1, 2);
    spread.spanCells(22, 1, u"비고"_s, GridAddress::HeaderRow1, 2);
}

TEST_F(SpreadTest, TwoHeaderRowsWithSpans) {
    DeclareInspection(spread);
    EXPECT_EQ(grid.headerRowCount(), 2);
    EXPECT_EQ(spread.textAt(2, GridAddress::HeaderRow2), u"유형명"_s);
    EXPECT_EQ(spread.textAt(2, GridAddress::HeaderRow1), u"검사항목"_s);
    EXPECT_EQ(spread.textAt(11, GridAddress::HeaderRow1), u"초물"_s);
    EXPECT_EQ(spread.textAt(11, GridAddress::HeaderRow2), u"1회"_s);  // stored, covered by the span
    EXPECT_EQ(spread.column(kX2), 12);
    // The caption 2회 is no identifier, so the lookup fails with 0 although three columns show that
    // text.
    EXPECT_EQ(spread.column(ColumnId(u"2회")), 0);

    int col = 0, row = 0, cols = 0, rows = 0;
    // The question may be about any cell of a span; the answer gives the span's first cell and
    // size. Column 4 lies in the group that starts at column 2 and is three wide.
    ASSERT_TRUE(grid.spanAt(4, GridAddress::HeaderRow1, &col, &row, &cols, &rows));
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, GridAddress::HeaderRow1);
    EXPECT_EQ(cols, 3);
    EXPECT_EQ(rows, 1);
    ASSERT_TRUE(grid.spanAt(11, GridAddress::HeaderRow2, &col, &row, &cols, &rows));
    EXPECT_EQ(col, 11);
    EXPECT_EQ(row, GridAddress::HeaderRow1);
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(grid.spanAt(0, GridAddress::HeaderRow2, &col, &row, &cols, &rows));
    // Column 4 is grouped in the first header row alone, so its second row belongs to no span and
    // keeps its own caption. The mouse presses below rely on the same difference.
    EXPECT_FALSE(grid.spanAt(4, GridAddress::HeaderRow2, &col, &row, &cols, &rows));

    // The header is as tall as both header rows; touching the lower half of "초물" reports its anchor.
    grid.resize(1260, 500);
    grid.show();
    QApplication::processEvents();
    QHeaderView* header = grid.view()->horizontalHeader();
    // Row heights are set in points, so the expected height is converted by the grid itself
    // instead of being a fixed number of pixels, which would depend on the screen's resolution.
    const int rowPixels = grid.pointsToPixels(40);
    EXPECT_EQ(header->height(), 2 * rowPixels);
    QSignalSpy clicks(&grid, &GridWidget::Click);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(10) + 10, rowPixels + 10));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 11);
    EXPECT_EQ(clicks.at(0).at(1).toInt(), GridAddress::HeaderRow1);
    // Section 3 is column 4. The press is in the lower half, as before, but no span reaches down
    // here, so the second header row is reported and not the first.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(3) + 10, rowPixels + 10));
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks.at(1).at(0).toInt(), 4);
    EXPECT_EQ(clicks.at(1).at(1).toInt(), GridAddress::HeaderRow2);
}

// ---- rendering

constexpr ColumnId kShift{u"구분"}, kState{u"완료여부"}, kOrderQuantity{u"작업지시수량"};

// Declares the 21 columns of a work order list. Several captions differ from their identifiers,
// such as 품명 for 제품명 or those with a line break, so code has to look columns up by identifier.
// Hidden columns still take a position and need a value in each record.
void DeclareWorkOrderList(GridBinding& spread) {
    spread.setUp(ListGrid(21));
    struct Col {
        const char16_t* caption;
        const char16_t* id;
        int width;
        bool number;
        int align;
        bool hidden;
    };
    const Col cols[] = {
        {u"작업지시번호", u"작업지시번호", 13, false, 2, true},
        {u"작업번호", u"지시순번", 12, false, 0, false},
        {u"구분", u"구분", 8, false, 2, false},
        {u"공정코드", u"공정코드", 6, false, 0, true},
        {u"공정명", u"공정명", 14, false, 2, false},
        {u"제품코드", u"제품코드", 6, false, 0, true},
        {u"설비명", u"설비명", 22, false, 0, false},
        {u"차종코드", u"차종코드", 8, false, 0, true},
        {u"차종명", u"차종명", 15, false, 0, true},
        {u"품번", u"품번", 32, false, 0, false},
        {u"Rev.No", u"Rev.No", 8, false, 0, true},
        {u"품명", u"제품명", 34, false, 0, false},
        {u"규격", u"규격", 14, false, 0, true},
        {u"지시\n수량", u"작업지시수량", 7, true, 1, false},
        {u"생산\n수량", u"생산수량", 7, true, 1, false},
        {u"작업인원", u"작업인원", 5, true, 2, false},
        {u"작업자", u"작업자", 10, false, 0, false},
        {u"작업자코드", u"작업자코드", 10, false, 0, true},
        {u"완료\n여부", u"완료여부", 7, false, 2, false},
        {u"지시일자", u"지시일자", 10, false, 0, true},
        {u"설비코드", u"설비코드", 10, false, 0, true},
    };
    for (int i = 0; i < 21; ++i) {
        const Col& c = cols[i];
        // One flag decides three settings: a number column gets the number type, nine digits and
        // separators; the others are edit cells with no length given.
        spread.setColumn(i + 1, {.header = QString::fromUtf16(c.caption),
                                 .id = ColumnId(c.id),
                                 .width = c.width,
                                 .type = c.number ? CellType::Number : CellType::Edit,
                                 .maxLength = c.number ? 9 : 0,
                                 .separator = c.number,
                                 .align = c.align,
                                 .hidden = c.hidden});
    }
    spread.setComboList(spread.column(kShift), GridAddress::All, u"주간\t야간"_s, 0);
}

TEST_F(SpreadTest, RendersTheWorkOrderList) {
    DeclareWorkOrderList(spread);
    auto record = [](const QString& seq, const QString& shift, const QString& process, const QString& equipment,
                     const QString& part, const QString& name, int order, int made, int workers, const QString& worker,
                     const QString& state) {
        // The 21 values stand in the order of the declared columns, because rows are filled by
        // position. Hidden columns get fixed texts; leaving one out would shift all values after
        // it by one column.
        return QVariantList{u"P1"_s, seq,       shift,  u"PR"_s, process, u"PC"_s,         equipment,
                            u"C1"_s, u"차종"_s, part,   u"A"_s,  name,    u"규격"_s,       order,
                            made,    workers,   worker, u"E1"_s, state,   u"2024-05-03"_s, u"EQ"_s};
    };
    grid.bindRows({
        record(u"20240503-001"_s, u"주간"_s, u"프레스"_s, u"프레스 1호기 (800T)"_s, u"65610-2S000"_s,
               u"패널 어셈블리-플로어 센터"_s, 1200, 1200, 3, u"홍길동"_s, u"완료"_s),
        record(u"20240503-002"_s, u"주간"_s, u"용접"_s, u"로봇 용접 라인 A"_s, u"65710-2S100"_s,
               u"멤버 어셈블리-리어 플로어 사이드"_s, 15000, 7350, 2, u"김철수"_s, u"진행중"_s),
        record(u"20240503-003"_s, u"야간"_s, u"조립"_s, u"조립 2라인"_s, u"65810-2S200"_s, u"브라켓-시트 마운팅"_s, 800,
               0, 1, QString(), u"미완료"_s),
    });
    for (int row = 1; row <= spread.rowCount(); ++row) {
        // The colour is laid over all 21 columns of the row, chosen from the state that was just
        // bound. The unfinished third row matches neither text and keeps its column colours.
        if (spread.text(kState, row) == u"완료"_s) spread.setBackColor(1, 21, row, row, 0xFF8080);
        if (spread.text(kState, row) == u"진행중"_s) spread.setBackColor(1, 21, row, row, 0x00C000);
    }
    // The active cell is put in row 3, away from rows 1 and 2, whose background is sampled below.
    spread.setActiveCell(5, 3);
    grid.resize(1260, 420);
    const QImage image = Render(grid, u"work_order_list.png"_s);
    ASSERT_FALSE(image.isNull());

    EXPECT_EQ(spread.text(kOrderQuantity, 2), u"15,000"_s);
    // Header background, a finished row, a running row.
    QHeaderView* header = grid.view()->horizontalHeader();
    // Four pixels in from the section's corner lie clear of the caption, so the sample hits the
    // background and not a letter.
    const QPoint headerPoint = header->mapTo(&grid, QPoint(header->sectionViewportPosition(1) + 4, 4));
    EXPECT_EQ(image.pixel(headerPoint) & 0xFFFFFF, GridColor::HeaderBack);
    // The point is moved 12 pixels below the centre to miss the text in the middle of the cell.
    // The mask drops the alpha byte that QImage::pixel puts above the colour.
    const QPoint finished = CellCentre(grid, 3, 1) + QPoint(0, 12);
    EXPECT_EQ(image.pixel(finished) & 0xFFFFFF, 0xFF8080u);
    const QPoint running = CellCentre(grid, 3, 2) + QPoint(0, 12);
    EXPECT_EQ(image.pixel(running) & 0xFFFFFF, 0x00C000u);
    // The visible columns fit the 1280-pixel screen the list was drawn for.
    EXPECT_LT(grid.view()->horizontalHeader()->length() + grid.view()->verticalHeader()->width(), 1260);
}

TEST_F(SpreadTest, RendersTheInspectionGrid) {
    DeclareInspection(spread);
    auto item = [](const QString& type, const QString& name, const QString& spec, const QString& min,
                   const QString& max, const QString& unit, const QString& x1, const QString& verdict) {
        QVariantList r{u"S1"_s, type, u"T1"_s, name, spec, min, max, unit, u"G"_s, u"5"_s, x1, QString(), QString()};
        // Thirteen values stand above, up to x3. These six fill the hidden x4 to x9, and the last
        // line adds six more, which makes the 25 the grid expects.
        for (int i = 0; i < 6; ++i) r.append(QString());
        r << QString() << verdict << QString() << u"E01"_s << u"0"_s << u"홍길동"_s;
        return r;
    };
    grid.bindRows({
        item(u"외관"_s, u"버 (Burr)"_s, u"버 없을 것, 날카로운 모서리 없을 것"_s, QString(), QString(), QString(),
             u"OK"_s, u"합격"_s),
        item(u"치수"_s, u"홀 간격"_s, u"120 ± 0.5"_s, u"119.5"_s, u"120.5"_s, u"mm"_s, u"121.2"_s, u"불합격"_s),
        item(u"치수"_s, u"두께"_s, u"2.0 ± 0.1"_s, u"1.9"_s, u"2.1"_s, u"mm"_s, u"2.02"_s, u"합격"_s),
    });
    // The measured 121.2 lies above the maximum of 120.5, so both the value and the verdict of row
    // 2 are coloured. The pixel check below uses row 1 and is not affected.
    spread.setForeColor(spread.column(kX1), 2, 0xFF0000);
    spread.setForeColor(spread.column(kVerdict), 2, 0xFF0000);
    spread.markRowChanged(0, 2);
    grid.resize(1260, 380);
    const QImage image = Render(grid, u"inspection_grid.png"_s);
    ASSERT_FALSE(image.isNull());
    // The editable x1 column is light yellow.
    const QPoint x1 = CellCentre(grid, 11, 1) + QPoint(-40, 14);
    EXPECT_EQ(image.pixel(x1) & 0xFFFFFF, GridColor::Editable);
}

TEST_F(SpreadTest, RendersCellTypesWithScrollBars) {
    constexpr ColumnId kCheck{u"확인"}, kDate{u"일자"}, kTime{u"시각"}, kAmount{u"금액"}, kWork{u"작업"};
    spread.setUp({.columns = 8, .rowHeight = 45, .fontSize = 16, .operationMode = 2});
    const int centre = GridAlign::Centre;
    spread.setColumns({
        Editable(kShift, CellType::Combo),
        {.header = u"확인"_s, .id = kCheck, .width = 5, .type = CellType::CheckBox, .align = centre, .locked = false},
        {.header = u"일자"_s, .id = kDate, .width = 10, .type = CellType::Date, .align = centre},
        {.header = u"시각"_s, .id = kTime, .width = 6, .type = CellType::Time, .align = centre},
        {.header = u"금액"_s, .id = kAmount, .width = 10, .type = CellType::Currency, .align = GridAlign::Right},
        {.header = u"수량"_s,
         .id = kQuantity,
         .width = 8,
         .type = CellType::Number,
         .maxLength = 6,
         .decimals = 1,
         .separator = true,
         .align = GridAlign::Right,
         .popup = true},
        Editable(kWork, CellType::Button, centre),
        {.header = u"비고"_s, .width = 30, .maxLength = 60, .locked = false},
    });
    spread.setComboList(1, GridAddress::All, u"주간\t야간"_s, 0);
    QList<QVariantList> records;
    // Row numbers are i + 1, which gives the values checked below: row 5 has the time 8 + 4 =
    // 12:30, row 2 the amount 1234567 * 2 = 2,469,134 and the quantity 2.5. Each third row,
    // starting with the first, has its box ticked.
    for (int i = 0; i < 12; ++i)
        records.append({i % 2 ? u"야간"_s : u"주간"_s, i % 3 == 0, QDate(2024, 5, 1 + i), QTime(8 + i, 30),
                        1234567 * (i + 1), 2.5 * i, QString(), u"비고 %1"_s.arg(i + 1)});
    grid.bindRows(records);
    // The records carry an empty text for the button column, so the captions are set in a second
    // step; for a button cell the typed text becomes the caption.
    for (int row = 1; row <= spread.rowCount(); ++row) spread.setTypedText(kWork, row, u"선택"_s);
    EXPECT_EQ(spread.text(kDate, 1), u"2024-05-01"_s);
    EXPECT_EQ(spread.text(kTime, 5), u"12:30"_s);
    EXPECT_EQ(spread.text(kAmount, 2), u"2,469,134"_s);
    EXPECT_EQ(spread.text(kQuantity, 2), u"2.5"_s);
    EXPECT_EQ(spread.typedText(kCheck, 1), u"1"_s);
    // The size is kept small on purpose: twelve rows of 45 points and the eight columns do not fit
    // in it, so both scroll bars are needed.
    grid.resize(700, 420);
    grid.show();
    spread.setActiveCell(2, 2);
    const QImage image = Render(grid, u"cell_types.png"_s);
    ASSERT_FALSE(image.isNull());
    // The set-up asks for 40 pixels; the grid makes them a finger wide.
    EXPECT_EQ(grid.view()->verticalScrollBar()->width(), 48);
    EXPECT_TRUE(grid.view()->verticalScrollBar()->isVisible());
    EXPECT_EQ(grid.view()->horizontalScrollBar()->height(), 48);
}

TEST_F(SpreadTest, ComboCellEditsFromItsList) {
    spread.setUp(ListGrid(1));
    spread.setColumn(1, {.header = u"구분"_s, .id = kShift, .width = 10, .type = CellType::Combo, .locked = false});
    spread.setComboList(1, GridAddress::All, u"주간\t야간"_s, 0);
    grid.setRowCount(1);
    spread.setValue(kShift, 1, u"주간"_s);
    QSignalSpy changes(&grid, &GridWidget::Change);
    spread.setActiveCell(1, 1);
    ASSERT_TRUE(grid.editActiveCell());
    auto* combo = grid.view()->viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), u"주간"_s);
    // In a combo cell the Down key picks the next item, takes it at once and closes the editor.
    // This is unlike the line editor, where arrow keys keep the cell in edit mode. The choice
    // raises Change just once.
    QTest::keyClick(combo, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(spread.typedText(kShift, 1), u"야간"_s);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(SpreadTest, HeaderTouchSortsOnlyWhenAllowed) {
    // Both settings run on the same grid. setUp starts it over each time, and the records are
    // bound again, so the second round does not begin with an order left by the first.
    for (const bool allowed : {false, true}) {
        GridSetup setup = ListGrid(2);
        setup.headerSort = allowed;
        spread.setUp(setup);
        spread.setColumns(
            {{.header = u"이름"_s, .id = kName, .width = 10}, CountColumn(u"수량"_s, 10, 6, false, kQuantity)});
        // The quantities tell a numeric sort from a textual one: by value the order is 4, 30, 100,
        // so c, a, b, while as text 100 would come before 30 and 4. The names show whether whole
        // rows moved along with the sorted column.
        grid.bindRows({{u"a"_s, 30}, {u"b"_s, 100}, {u"c"_s, 4}});
        grid.resize(500, 300);
        grid.show();
        QApplication::processEvents();
        QHeaderView* header = grid.view()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 10, 5));
        const QStringList expected =
            allowed ? QStringList{u"c"_s, u"a"_s, u"b"_s} : QStringList{u"a"_s, u"b"_s, u"c"_s};
        QStringList names;
        for (int row = 1; row <= 3; ++row) names.append(spread.text(kName, row));
        EXPECT_EQ(names, expected) << allowed;
    }
}

}  // namespace

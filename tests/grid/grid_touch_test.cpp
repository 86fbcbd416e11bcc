#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include "grid/grid_binding.h"
#include "grid/grid_presets.h"
#include "grid/grid_view.h"
#include "support/screen_driver.h"

using namespace Qt::StringLiterals;

namespace {

constexpr ColumnId kName{u"이름"};

QString RenderPath(const QString& name) {
    QString dir = qEnvironmentVariable("GRID_RENDER_DIR");
    if (dir.isEmpty()) dir = QDir::temp().filePath(u"grid_render"_s);
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

// Where a finger touches a data cell, in viewport coordinates.
QPoint CellPoint(GridWidget& grid, int col, int row) {
    QWidget* viewport = nullptr;
    return CellCenter(&grid, col, row, &viewport);
}

void Tap(GridWidget& grid, int col, int row) {
    TouchCell(&grid, col, row);
}

// The orders a list shows: a code, a name and a quantity.
class GridTouch : public ::testing::Test {
  protected:
    void declare(int operationMode) {
        spread.attach(&grid);
        GridSetup setup = ListGrid(3);
        setup.operationMode = operationMode;
        spread.setUp(setup);
        spread.setColumns({
            {.header = u"코드"_s, .width = 10, .maxLength = 20},
            {.header = u"이름"_s, .id = kName, .width = 20, .maxLength = 20, .locked = false},
            CountColumn(u"수량"_s, 8, 9, false),
        });
    }
    void bind(int rows) {
        QList<QVariantList> records;
        for (int i = 1; i <= rows; ++i) records.append({u"P%1"_s.arg(i), u"품목 %1"_s.arg(i), i * 100});
        grid.bindRows(records);
    }
    void show(int width, int height) {
        grid.resize(width, height);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // Lets a scroll started by a drag come to rest.
    void settle() { WaitForScrollToRest(grid.view()->viewport()); }

    GridWidget grid;
    GridBinding spread;
};

TEST_F(GridTouch, OnlyATapThatStartsAndEndsOnARowChoosesIt) {
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        declare(mode);
        bind(5);
        show(600, 400);
        QSignalSpy clicks(&grid, &GridWidget::Click);
        QWidget* viewport = grid.view()->viewport();

        Slide(viewport, CellPoint(grid, 1, 1), CellPoint(grid, 1, 3));
        EXPECT_EQ(spread.activeRow(), 0) << "a slide chooses no row";
        EXPECT_EQ(clicks.count(), 0);

        Tap(grid, 2, 2);
        EXPECT_EQ(spread.activeRow(), 2);
        ASSERT_EQ(clicks.count(), 1);
        EXPECT_EQ(clicks.at(0).at(1).toInt(), 2);

        Slide(viewport, CellPoint(grid, 2, 4), CellPoint(grid, 2, 1));
        EXPECT_EQ(spread.activeRow(), 2) << "the chosen row stays chosen";
        EXPECT_EQ(clicks.count(), 1);

        // The row header column chooses its row the same way.
        QHeaderView* rowHeader = grid.view()->verticalHeader();
        const QPoint header4(rowHeader->width() / 2, rowHeader->sectionViewportPosition(3) + 5);
        const QPoint header5(rowHeader->width() / 2, rowHeader->sectionViewportPosition(4) + 5);
        Slide(rowHeader->viewport(), header4, header5);
        EXPECT_EQ(spread.activeRow(), 2);
        QTest::mouseClick(rowHeader->viewport(), Qt::LeftButton, {}, header5);
        EXPECT_EQ(spread.activeRow(), 5);
        ASSERT_EQ(clicks.count(), 2);
        EXPECT_EQ(clicks.at(1).at(0).toInt(), 0);
        EXPECT_EQ(clicks.at(1).at(1).toInt(), 5);
    }
}

TEST_F(GridTouch, NoRowIsChosenUntilATouch) {
    declare(0);
    bind(5);
    show(600, 400);
    // The window's first focus goes to the grid, as on the list screen.
    grid.activateWindow();
    grid.view()->setFocus(Qt::ActiveWindowFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(grid.view()->hasFocus());
    EXPECT_EQ(spread.activeRow(), 0);

    Tap(grid, 1, 4);
    EXPECT_EQ(spread.activeRow(), 4);
    bind(5);  // a refresh forgets the choice: its rows are new
    grid.view()->clearFocus();
    grid.view()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(spread.activeRow(), 0);
}

TEST_F(GridTouch, ChosenRowIsHighlightedAcrossTheRow) {
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        declare(mode);
        bind(5);
        show(600, 400);
        const QImage before = grid.view()->viewport()->grab().toImage();
        Tap(grid, 1, 3);
        QApplication::processEvents();
        const QImage after = grid.view()->viewport()->grab().toImage();
        after.save(RenderPath(u"chosen_row_mode%1.png"_s.arg(mode)));
        // Every visible cell of the row, not only the touched one, looks different once chosen.
        for (int col = 1; col <= 3; ++col) {
            const QRect cell = grid.view()->visualRect(grid.view()->model()->index(2, col - 1));
            int changed = 0;
            for (int x = cell.left(); x <= cell.right(); ++x)
                for (int y = cell.top(); y <= cell.bottom(); ++y) changed += before.pixel(x, y) != after.pixel(x, y);
            EXPECT_GT(changed, cell.width() * 4) << "column " << col;
        }
    }
}

TEST_F(GridTouch, DragScrollsTheGridAndChoosesNothing) {
    declare(0);
    bind(40);
    show(600, 300);
    QSignalSpy clicks(&grid, &GridWidget::Click);
    QScrollBar* bar = grid.view()->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    for (const int chosen : {0, 2}) {
        SCOPED_TRACE(chosen);
        bar->setValue(0);
        if (chosen > 0) Tap(grid, 1, chosen);
        clicks.clear();
        // The finger moves up over four rows: the rows below come into view.
        Slide(grid.view()->viewport(), CellPoint(grid, 1, 5) + QPoint(0, 0), CellPoint(grid, 1, 1));
        settle();
        EXPECT_GT(bar->value(), 0);
        EXPECT_EQ(spread.activeRow(), chosen);
        EXPECT_EQ(clicks.count(), 0);
    }
}

TEST_F(GridTouch, TapAndDoubleTapStillEditCells) {
    declare(0);
    bind(3);
    show(600, 300);
    QSignalSpy changes(&grid, &GridWidget::Change);
    // A tap makes the cell the active one; typing then replaces its content.
    Tap(grid, 2, 2);
    ASSERT_EQ(spread.activeColumn(), 2);
    QTest::keyClick(grid.view(), Qt::Key_A);
    ASSERT_TRUE(grid.isEditing());
    auto* editor = grid.view()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(spread.text(kName, 2), u"a"_s);

    // A double tap opens the editor on the cell.
    QSignalSpy dbl(&grid, &GridWidget::DblClick);
    // As a screen reports it: press and release, then the second press as a double click, and its release.
    Tap(grid, 2, 3);
    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, CellPoint(grid, 2, 3));
    QTest::mouseRelease(grid.view()->viewport(), Qt::LeftButton, {}, CellPoint(grid, 2, 3));
    QApplication::processEvents();
    EXPECT_EQ(dbl.count(), 1);
    EXPECT_TRUE(grid.isEditing());
    EXPECT_EQ(spread.activeRow(), 3);
    EXPECT_EQ(changes.count(), 1);
}

// ---- numbers that must show whole

// Narrow number columns as the list and the entry dialogs declare them, at the sizes of small and large screens:
// a column widens for the numbers it is given, also for one keyed in later, and a number is never cut.
TEST(GridNumbers, NumbersAreShownWholeOrAsTheOverflowMark) {
    const struct {
        double zoom;
        int width;
    } cases[] = {{0.6, 7}, {0.75, 7}, {1.0, 7}, {1.5, 7}, {1.0, 5}, {0.75, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(u"zoom %1 width %2"_s.arg(c.zoom).arg(c.width).toStdString());
        GridWidget grid;
        GridBinding spread;
        spread.attach(&grid);
        spread.setUp(ListGrid(2));
        spread.setColumns({
            CountColumn(u"지시\n수량"_s, c.width, 9, false, ColumnId(u"지시수량")),
            {.header = u"품명"_s, .width = 20},
        });
        grid.bindRows({{150000, u"a"_s}, {12500, u"b"_s}, {7, u"c"_s}, {999999999, u"d"_s}});
        grid.setZoom(c.zoom);
        // The header and four rows, each at least a finger high.
        grid.resize(int(700 * c.zoom), std::max(300, int(300 * c.zoom)));
        grid.show();
        QApplication::processEvents();

        EXPECT_TRUE(grid.numberCellsNotFitting().isEmpty());
        for (int row = 1; row <= 4; ++row) EXPECT_EQ(grid.shownText(1, row), grid.text(1, row));
        EXPECT_GE(grid.view()->columnWidth(0), grid.charsToPixels(c.width));

        grid.setText(1, 2, u"99,999,999,999,999"_s);  // typed after the column was laid out: it takes the width
        EXPECT_EQ(grid.shownText(1, 2), grid.text(1, 2));
        EXPECT_TRUE(grid.numberCellsNotFitting().isEmpty());
        EXPECT_EQ(grid.shownText(1, 3), u"7"_s);

        // As drawn: no digit touches the left edge of its cell, where a cut number would begin.
        const QImage image = grid.view()->viewport()->grab().toImage();
        image.save(RenderPath(u"numbers_zoom%1_width%2.png"_s.arg(c.zoom).arg(c.width)));
        for (int row = 1; row <= 4; ++row) {
            const QRect cell = grid.view()->visualRect(grid.view()->model()->index(row - 1, 0));
            const qreal ratio = image.devicePixelRatio();
            int darkest = 255;
            for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
                darkest = std::min(darkest, qGray(image.pixel(int(cell.left() * ratio), int(y * ratio))));
            EXPECT_GT(darkest, 128) << "row " << row << " is cut at its left edge";
        }
    }
}

// ---- header rows

TEST(GridHeader, CaptionsAreDrawnInProportionToTheCells) {
    // Font size, row height and header rows as the dialogs and screens declare them.
    const struct {
        int fontSize;
        int rowHeight;
        int headerRows;
    } cases[] = {{16, 40, 1}, {18, 55, 1}, {15, 40, 2}, {12, 35, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fontSize);
        GridWidget grid;
        GridBinding spread;
        spread.attach(&grid);
        spread.setUp({.columns = 2, .rowHeight = c.rowHeight, .fontSize = c.fontSize, .headerRows = c.headerRows});
        const int row = c.headerRows == 2 ? GridAddress::HeaderRow2 : GridAddress::HeaderRow1;
        GridColumn quantity = CountColumn(u"불량\n수량"_s, 8, 6, true, ColumnId(u"수량"));
        quantity.popup = true;
        quantity.headerRow = row;
        spread.setColumns({{.header = u"불량명"_s, .width = 20, .headerRow = row}, quantity});
        if (c.headerRows == 2) spread.spanCells(1, 2, u"검사 항목"_s, GridAddress::HeaderRow1, 1);
        grid.bindRows({{u"스크래치"_s, 12}});
        grid.resize(600, 300);
        grid.show();
        QApplication::processEvents();
        grid.grab().save(RenderPath(u"header_%1pt.png"_s.arg(c.fontSize)));

        GridView* view = grid.view();
        const double cellPoints = view->cellFont(1, 1).pointSizeF();
        for (int header = 0; header < grid.headerRowCount(); ++header) {
            const int headerRow = GridAddress::HeaderRow1 + header;
            EXPECT_GE(view->cellFont(1, headerRow).pointSizeF(), cellPoints) << headerRow;
            EXPECT_GE(view->headerRowHeight(header), view->rowHeight(0)) << headerRow;
        }
    }
}

// ---- readable at arm's length

// A list as narrow as a small screen makes it: the number and the code take the width they need from the name, which
// wraps to a second line and past that ends in "…", whole one tap away; nothing is drawn under the smallest
// readable size, and the rows stay a finger high.
TEST(GridReadable, NamesGiveWayToNumbersAndNothingIsTooSmall) {
    const QString longName = u"프런트 사이드 멤버 보강 브래킷 어셈블리 LH 2열 용접 사양 추가 보강판 포함"_s;
    for (double zoom : {0.55, 0.7, 1.0}) {
        SCOPED_TRACE(zoom);
        GridWidget grid;
        GridBinding spread;
        spread.attach(&grid);
        spread.setUp(ListGrid(3));
        spread.setColumns({
            {.header = u"작업번호"_s, .width = 8},
            {.header = u"품명"_s, .width = 30, .wraps = true},
            CountColumn(u"지시\n수량"_s, 5, 9, false),
        });
        grid.bindRows({{u"20250301001001"_s, longName, 150000}, {u"20250301001002"_s, u"브래킷"_s, 7}});
        grid.setZoom(zoom);
        grid.resize(int(600 * zoom), 300);
        grid.show();
        QApplication::processEvents();
        grid.grab().save(RenderPath(u"readable_%1.png"_s.arg(zoom)));

        bool nameCut = false;
        for (const GridWidget::DrawnText& text : grid.drawnTexts()) {
            EXPECT_GE(text.pixels, 11) << text.text.toStdString();
            EXPECT_TRUE(text.fits) << text.text.toStdString();
            if (text.col != 2 || text.row < 1) {
                EXPECT_TRUE(text.whole) << text.text.toStdString();
            } else if (!text.whole) {
                nameCut = true;
                EXPECT_TRUE(text.text.endsWith(u"…"_s)) << text.text.toStdString();
                EXPECT_LE(text.text.count(u'\n'), 1) << "at most two lines";
            }
        }
        EXPECT_EQ(grid.shownText(1, 1), u"20250301001001"_s);
        EXPECT_EQ(grid.shownText(3, 1), u"150,000"_s);
        EXPECT_EQ(grid.shownText(2, 2), u"브래킷"_s);
        const int used = grid.view()->horizontalHeader()->length();
        EXPECT_EQ(used, grid.view()->viewport()->width());
        for (int row = 0; row < 2; ++row) EXPECT_GE(grid.view()->rowHeight(row), 48);

        if (nameCut) {
            // The whole name is one tap away.
            TouchCell(&grid, 2, 1);
            QTRY_VERIFY(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), longName);
            QToolTip::hideText();
        }
    }
}

// The scroll bar of a long list is finger-wide and its handle stands out from the track.
TEST(GridReadable, ScrollHandleIsFoundAtAGlance) {
    GridWidget grid;
    GridBinding spread;
    spread.attach(&grid);
    spread.setUp(ListGrid(1));
    spread.setColumns({{.header = u"품명"_s, .width = 30}});
    QList<QVariantList> rows;
    for (int i = 0; i < 40; ++i) rows.append({u"품목 %1"_s.arg(i)});
    grid.bindRows(rows);
    grid.resize(400, 300);
    grid.show();
    QApplication::processEvents();
    QScrollBar* bar = grid.view()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_GE(bar->width(), 48);
    const QImage picture = bar->grab().toImage();
    picture.save(RenderPath(u"scroll_bar.png"_s));
    // The handle sits at the top: its middle against the track's, far down the bar.
    const QColor handle = picture.pixelColor(bar->width() / 2, 20);
    const QColor track = picture.pixelColor(bar->width() / 2, picture.height() - 10);
    EXPECT_GT(std::abs(handle.lightness() - track.lightness()), 80)
        << handle.name().toStdString() << " on " << track.name().toStdString();
}

}  // namespace

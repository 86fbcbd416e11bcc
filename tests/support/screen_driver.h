#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScroller>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "grid/grid_binding.h"
#include "support/test_support.h"

// Drives screens the way an operator does: touches on grid cells and the numeric keypad they open.

// A screen's grid, which every screen names `ss`.
inline GridWidget* Grid(const QObject* screen) {
    return Control<GridWidget>(screen, QStringLiteral("ss"));
}

// A grid's column by its name; 0 when the grid has none.
inline int ColumnOf(GridWidget* grid, ColumnId column) {
    return grid->columnOf(column.text());
}
inline int ColumnOf(const QObject* screen, ColumnId column) {
    return ColumnOf(Grid(screen), column);
}

// The column identifiers of a grid in their order, to compare with the names of the query it binds.
inline QStringList ColumnIds(GridWidget* grid) {
    QStringList ids;
    for (int col = 1; col <= grid->columnCount(); ++col) ids.append(grid->columnId(col));
    return ids;
}
inline QStringList ColumnIds(const QObject* screen) {
    return ColumnIds(Grid(screen));
}

inline QStringList Texts(const QList<ColumnId>& columns) {
    QStringList texts;
    for (const ColumnId column : columns) texts.append(column.text());
    return texts;
}

// The column names a query's result carries, in order; none when it fails.
inline QStringList QueryColumns(const DbStatement& query) {
    const std::optional<DbResult> result = DbQuery(query, QStringLiteral("column check"));
    EXPECT_TRUE(result.has_value());
    return result ? result->columns() : QStringList();
}

// A cell of a screen's grid by its named column; rows from 1.
inline QString CellText(const QObject* screen, ColumnId column, int row) {
    GridWidget* grid = Grid(screen);
    return grid->text(ColumnOf(grid, column), row);
}

// The first row of a screen's grid whose named column shows `text`; 0 when none does.
inline int RowWith(const QObject* screen, ColumnId column, const QString& text) {
    GridWidget* grid = Grid(screen);
    return grid->findRow(ColumnOf(grid, column), text);
}

// Where a grid cell is on the screen: data rows from 1; the header row of a column as row 0.
inline QPoint CellCenter(GridWidget* ss, int col, int row, QWidget** target) {
    auto* view = ss->findChild<QTableView*>();
    if (row == 0) {
        QHeaderView* header = view->horizontalHeader();
        *target = header->viewport();
        return QPoint(header->sectionViewportPosition(col - 1) + header->sectionSize(col - 1) / 2,
                      header->height() / 2);
    }
    *target = view->viewport();
    return view->visualRect(view->model()->index(row - 1, col - 1)).center();
}

inline void TouchCell(GridWidget* ss, int col, int row) {
    QWidget* target = nullptr;
    const QPoint at = CellCenter(ss, col, row, &target);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
}

// A finger put down at `from`, moved in small steps to `to` and lifted there. Real time passes between the
// moves: a grid's finger scrolling follows the finger on its own clock.
inline void Slide(QWidget* target, QPoint from, QPoint to) {
    constexpr int kSteps = 12;
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= kSteps; ++i) {
        QTest::qWait(15);
        QTest::mouseMove(target, from + (to - from) * i / kSteps);
    }
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, to);
}

// Lets a scroll that a slide started on `viewport` come to rest.
inline void WaitForScrollToRest(QWidget* viewport) {
    QScroller* scroller = QScroller::scroller(viewport);
    for (int waited = 0; waited < 5000 && scroller->state() != QScroller::Inactive; waited += 50) QTest::qWait(50);
}

// Touches a cell and works the numeric keypad it opens: keys by objectName ("cmd7", "Command13" to accept,
// "Command14" to close). True when a keypad opened.
inline bool EnterOnKeypad(GridWidget* ss, int col, int row, const QStringList& keys) {
    bool looked = false;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        looked = true;
        auto* keypad = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!keypad || keypad->objectName() != QStringLiteral("frmKey2")) return;
        opened = true;
        for (const QString& key : keys) QTest::mouseClick(keypad->findChild<QPushButton*>(key), Qt::LeftButton);
        // Steps that leave the keypad open would block the test.
        if (keypad->isVisible()) keypad->reject();
    });
    TouchCell(ss, col, row);
    EXPECT_TRUE(QTest::qWaitFor([&] { return looked; }, 2000));
    return opened;
}

// Types on a keyboard into the active cell: the first key opens the cell's editor, the others go to it.
inline void TypeIntoCell(GridWidget* ss, const QString& text) {
    QTest::keyClicks(ss->findChild<QTableView*>(), text.left(1));
    if (auto* editor = ss->findChild<QLineEdit*>()) QTest::keyClicks(editor, text.mid(1));
}

// Keys for a number typed on the keypad and accepted.
inline QStringList Digits(const QString& number) {
    QStringList keys;
    for (QChar digit : number) keys.append(QStringLiteral("cmd") + digit);
    keys.append(QStringLiteral("Command13"));
    return keys;
}

// The named columns of every row of a screen's grid, joined by " | ".
inline QStringList ShownRows(const QObject* screen, const QList<ColumnId>& columns) {
    QStringList rows;
    for (int row = 1; row <= Grid(screen)->rowCount(); ++row) {
        QStringList cells;
        for (const ColumnId& column : columns) cells.append(CellText(screen, column, row));
        rows.append(cells.join(QStringLiteral(" | ")));
    }
    return rows;
}

inline void SaveScreenshot(QWidget* window, const QString& name) {
    if (qEnvironmentVariableIsSet("TERMINAL_SCREENSHOT_DIR"))
        window->grab().save(qEnvironmentVariable("TERMINAL_SCREENSHOT_DIR") + QStringLiteral("/") + name);
}

// Touches a control that opens the message dialog, confirms it, and returns its text (empty when none opened).
inline QString MessageOfNextTouch(QWidget* touched) {
    QString text;
    OnNextModal([&](QWidget* dialog) {
        if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("Lb_msg"))) text = label->text();
        if (auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("Command14")))
            QTest::mouseClick(confirm, Qt::LeftButton);
    });
    QTest::mouseClick(touched, Qt::LeftButton);
    return text;
}

// Enters digits on the numeric keypad that the next touch opens, then accepts them (or closes the keypad).
inline void TypeOnNextKeypad(const QString& digits, bool accept = true) {
    OnNextModal([digits, accept](QWidget* keypad) {
        for (const QChar digit : digits)
            QTest::mouseClick(keypad->findChild<QPushButton*>(QStringLiteral("cmd") + digit), Qt::LeftButton);
        QTest::mouseClick(
            keypad->findChild<QPushButton*>(accept ? QStringLiteral("Command13") : QStringLiteral("Command14")),
            Qt::LeftButton);
    });
}

#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRgb>
#include <QString>
#include <QVariant>

#include "database/db_types.h"
#include "grid/grid_widget.h"
#include "touch/colours.h"

// Cell type codes of a column (GridColumn::type).
namespace CellType {
constexpr int Date = 0;
constexpr int Edit = 1;
constexpr int Time = 6;
constexpr int Button = 7;
constexpr int Combo = 8;
constexpr int CheckBox = 10;
constexpr int Currency = 12;
constexpr int Number = 13;
}  // namespace CellType

// Special row and column numbers of the grid's addressing.
namespace GridAddress {
constexpr int All = -1;       // every row / every column
constexpr int RowHeader = 0;  // column 0: the row header cell of each row (row marks)
constexpr int HeaderRow1 = -1000;
constexpr int HeaderRow2 = -999;
}  // namespace GridAddress

// Colours of the grid (RGB).
namespace GridColor {
constexpr QRgb White = kLockedCell;  // locked cell, default background
constexpr QRgb Editable = kEditableCell;
constexpr QRgb Popup = kPopupCell;
constexpr QRgb HeaderBack = kGridHeaderBack;
constexpr QRgb HeaderShadow = kGridHeaderShadow;
constexpr QRgb HeaderText = kGridHeaderText;
constexpr QRgb Lines = kGridLines;
}  // namespace GridColor

struct GridSetup;
struct GridColumn;

// Row marks in the row header cell.
inline const QString kNewRowMark = QStringLiteral("▶");
inline const QString kChangedRowMark = QStringLiteral("√");

// The one way a screen talks to its grid: declare the columns once, fill from a query by position, and read
// and write cells by column identifier. Identifiers are looked up at every call; rows and columns count
// from 1. The grid is the only store of cell data.
class GridBinding : public QObject {
    Q_OBJECT
  public:
    explicit GridBinding(QObject* parent = nullptr);

    void attach(GridWidget* grid);
    GridWidget* grid() const { return grid_; }

    // A screen's setup (grid/grid_presets.h): the grid starts over without rows and with `setup.columns` columns.
    void setUp(const GridSetup& setup);
    // One column's description at its number, and columns 1..n in their order.
    void setColumn(int column, const GridColumn& description);
    void setColumns(const QList<GridColumn>& columns);
    // A caption over `columns` columns and `rows` header rows from `column` in the header row `headerRow`.
    void spanCells(int column, int columns, const QString& caption, int headerRow, int rows);

    // Replaces the rows with the query's result by position. The row count; -99 when the connection is not
    // open (grid unchanged); 0 on failure (logged under `location`, nothing shown).
    int bindRows(const DbStatement& query, const QString& location);

    // Cells by the screen's named columns. A column the grid does not have reads empty and takes nothing.
    QString text(ColumnId column, int row) const;
    void setText(ColumnId column, int row, const QString& text);
    // The stored value; 0 for a currency or number cell whose display text is empty.
    QVariant value(ColumnId column, int row) const;
    void setValue(ColumnId column, int row, const QVariant& value);
    // The text as the cell's type reads it: the shown text of date, edit and combo cells, the stored value of
    // check box and number cells, empty for the others.
    QString typedText(ColumnId column, int row) const;
    // Writes the text as the cell's type takes it: an edit cell's text, a button's caption, a number cell's value
    // (empty or unreadable text is 0); other types are left as they are.
    void setTypedText(ColumnId column, int row, const QString& text);
    // The column's number; 0 when the grid has no such column.
    int column(ColumnId column) const;

    QString textAt(int column, int row) const;
    void setBackColor(int firstColumn, int lastColumn, int firstRow, int lastRow, QRgb color);
    void setForeColor(int column, int row, QRgb color);
    // `items` separated by tabs; a blank list keeps the items, a width of 0 keeps the width.
    void setComboList(int column, int row, const QString& items, int width);
    void setActiveCell(int column, int row);

    // Row editing: "√" on a changed loaded row, "▶" on a new row. A key code of 0 marks unconditionally; Enter
    // marks nothing.
    void markRowChanged(int keyCode, int row);
    // Inserts a copy of `row` below it, marked new, with `blankColumn` (when above 0) left empty, and opens it.
    void copyRow(int row, int blankColumn);

    // What screens ask of the grid besides the operations above.
    int rowCount() const;
    int columnCount() const;
    int activeRow() const;     // 0 when there is none
    int activeColumn() const;  // 0 when there is none

  private:
    void onKeyDown(int keyCode, Qt::KeyboardModifiers modifiers);

    QPointer<GridWidget> grid_;
};

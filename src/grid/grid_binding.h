#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRgb>
#include <QString>
#include <QVariant>

#include "grid/grid_widget.h"
#include "touch/colours.h"
#include "database/db_types.h"

// Cell type codes every screen passes to SetColType.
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
constexpr int All = -1;          // every row / every column
constexpr int RowHeader = 0;     // column 0: the row header cell of each row (row marks)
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
    GridWidget* grid() const { return mSPR; }

    void SetInit(int argMaxRow, int argMaxCol, int argRowHeight, int argOperationMode, int argFontSize,
                 bool argFontBold, bool argHeadInit, bool argUserColAction, const QString& argColHeaderRows,
                 bool argColUserResize);
    void SetColType(int argCol, const QString& argHeadName, const QString& argColID, int argColWidth, int argCellType,
                    int argMaxLength, int argDecPlaces, bool argShowSep, int argHalign, int argValign,
                    bool argColHidden, bool argLock, bool argPopup, bool argMultiLine,
                    const QString& argSpreadHeader);
    // The same by name (grid/grid_presets.h): a screen's setup, one column's description, and columns 1..n in
    // their order.
    void setUp(const GridSetup& setup);
    void setColumn(int col, const GridColumn& column);
    void setColumns(const QList<GridColumn>& columns);
    // argColID: the column number as text; argRow: columns spanned; argROW2: rows spanned, as text.
    void spanCells(const QString& argColID, int argRow, const QString& argStr, const QString& argSpreadHeader,
                    const QString& argROW2);

    // Replaces the rows with the query's result by position. The row count; -99 when the connection is not
    // open (grid unchanged); 0 on failure (logged under argCaption, nothing shown).
    int bindRows(const DbStatement& argSql, const QString& argCaption);

    // Cells by the screen's named columns.
    QString text(ColumnId column, int row) const { return TextWithColID(column.text(), row); }
    void setText(ColumnId column, int row, const QString& text) { SetTextWithColID(column.text(), row, text); }
    // The stored value; 0 for a currency or number cell whose display text is empty.
    QVariant value(ColumnId column, int row) const { return ValueWithColID(column.text(), row); }
    void setValue(ColumnId column, int row, const QVariant& value) { SetValueWithColID(column.text(), row, value); }
    // The column's number; 0 when the grid has no such column.
    int column(ColumnId column) const { return columnOf(column.text()); }

    QString TextWithColID(const QString& ColID, int Row) const;
    void SetTextWithColID(const QString& ColID, int Row, const QString& argValue);
    // The stored value; 0 for a currency or number cell whose display text is empty.
    QVariant ValueWithColID(const QString& ColID, int Row) const;
    void SetValueWithColID(const QString& ColID, int Row, const QVariant& argValue);
    QString GetCellText(const QString& argID, int argRow) const;
    void SetCellText(const QString& argID, int argRow, const QString& argValue);
    QString textAt(int Col, int Row) const;
    void setBackColor(int Col, int Col2, int Row, int Row2, QRgb argColor);
    void setForeColor(int Col, int Row, QRgb argColor);
    void setComboList(int Col, int Row, const QString& argList, int argWidth);
    void setActiveCell(int Col, int Row);

    // Row editing: "√" on a changed loaded row, "▶" on a new row.
    void markRowChanged(int& argKeyAscii, int argRow, QObject* argForm);
    void copyRow(int argRow, int& argBlankCol);

    // What screens ask of the grid besides the operations above.
    int rowCount() const;
    int columnCount() const;
    int activeRow() const;     // 0 when there is none
    int activeColumn() const;  // 0 when there is none
    int columnOf(const QString& columnId) const;  // 0 when no column carries the identifier

private:
    void onKeyDown(int keyCode, Qt::KeyboardModifiers modifiers);

    QPointer<GridWidget> mSPR;
};

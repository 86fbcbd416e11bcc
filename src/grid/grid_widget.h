#pragma once

#include <QList>
#include <QPoint>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <memory>

class GridModel;
class GridView;
class GridStyle;

// A rectangle of grid cells as the target of one setting. -1 as column means every column (of the data
// area), -1 as row every data row; a setting made for a whole column or row also holds for rows added later.
// Settings made later win over earlier ones wherever they overlap.
struct GridBlock {
    int col = -1;
    int row = -1;
    int col2 = -1;
    int row2 = -1;
    GridBlock(int column, int rowNumber) : col(column), row(rowNumber), col2(column), row2(rowNumber) {}
    GridBlock(int column, int column2, int rowNumber, int rowNumber2)
        : col(column), row(rowNumber), col2(column2), row2(rowNumber2) {}
};

// The spreadsheet-style grid every screen names `ss` , handled through GridBinding.
//
// Addressing: data rows 1..rowCount(), columns 1..columnCount(); column 0 is the row header cell of each row
// (row marks); rows -1000, -999, ... are the column header rows; -1 means all rows / all columns.
// Each cell keeps a stored value (unformatted text) and shows a display text formatted by its cell type
// (the codes of CellType in grid_binding.h).
// Units: column widths in character widths of the grid font (0.44 of its em, as the original grid measured
// them), row heights in points; both follow setZoom().
// The shown columns share out the grid's whole width in the proportions of their widths; a column whose texts must
// show whole (numbers, codes, dates) gets the width they need first, from the columns of names. Texts are never
// drawn under the smallest readable size and rows are never lower than a finger (touch/terminal_look.h).
class GridWidget : public QWidget {
    Q_OBJECT
  public:
    explicit GridWidget(QWidget* parent = nullptr);
    ~GridWidget() override;

    // ---- size
    int rowCount() const;
    void setRowCount(int rows);  // raising appends empty rows, lowering drops rows from the end
    int columnCount() const;
    void setColumnCount(int columns);
    int headerRowCount() const;
    void setHeaderRowCount(int rows);
    void insertRows(int row, int count = 1);  // empty rows at `row`; the rows from `row` on move down
    void deleteRows(int row, int count = 1);
    // Replaces all data rows with `records`, value k of a record going to column k (by position; values
    // beyond the last column are dropped). Row marks, row settings and row heights go with the old rows.
    void bindRows(const QList<QVariantList>& records);

    // ---- cells
    QString value(int col, int row) const;
    void setValue(int col, int row, const QString& value);
    QString text(int col, int row) const;
    // Display text in: number cells store the number read from it (empty when it is none), check boxes
    // "1"/"0", other cells store it unchanged.
    void setText(int col, int row, const QString& text);
    // How a database value is stored in a cell: null as empty text, dates as yyyy-MM-dd, booleans as 1/0.
    static QString valueText(const QVariant& value);

    // ---- cell settings (per block) and their effective values (per cell)
    void setCellType(const GridBlock& block, int type);
    int cellType(int col, int row) const;
    void setLocked(const GridBlock& block, bool locked);
    bool isLocked(int col, int row) const;  // header cells and row header cells are always locked
    void setBackColor(const GridBlock& block, QRgb color);
    QRgb backColor(int col, int row) const;
    void setForeColor(const GridBlock& block, QRgb color);
    QRgb foreColor(int col, int row) const;
    // Alignment codes: horizontal 0 left, 1 right, 2 centre; vertical 0 top, 1 bottom, 2 centre.
    void setHAlign(const GridBlock& block, int align);
    int hAlign(int col, int row) const;
    void setVAlign(const GridBlock& block, int align);
    int vAlign(int col, int row) const;
    void setFontSize(const GridBlock& block, double points);
    double fontSize(int col, int row) const;
    void setFontBold(const GridBlock& block, bool bold);
    bool fontBold(int col, int row) const;
    // Number cells: largest value (the smallest is its negative), decimal places, thousands separator.
    void setNumberFormat(const GridBlock& block, double maxValue, int decimals, bool separator);
    double numberMax(int col, int row) const;
    int decimals(int col, int row) const;
    bool separator(int col, int row) const;
    // Edit cells: maximum length (0: none) and multi-line display.
    void setEditFormat(const GridBlock& block, int maxLength, bool multiLine);
    int maxLength(int col, int row) const;
    bool multiLine(int col, int row) const;
    void setTime24(const GridBlock& block, bool hours24);
    void setComboList(const GridBlock& block, const QStringList& items);
    QStringList comboList(int col, int row) const;
    void setComboWidth(const GridBlock& block, int chars);
    void setButtonCaption(const GridBlock& block, const QString& caption);
    QString buttonCaption(int col, int row) const;

    // ---- columns and rows
    void setColumnId(int col, const QString& id);
    QString columnId(int col) const;
    int columnOf(const QString& id) const;  // 0 when no column carries it; ids match as whole texts
    // A row (or 0, meaning rows 1..) after `afterRow` whose display text in `col` equals `text`; 0 when none.
    int findRow(int col, const QString& text, int afterRow = 0) const;
    void setColWidth(int col, double chars);  // col 0: the row header column; -1: every column
    double colWidth(int col) const;
    void setColHidden(int col, bool hidden);
    bool isColHidden(int col) const;
    // A column of names: its texts wrap to a second line and past that end in "…" (a tap shows the whole), and it
    // gives its width to the columns whose texts must show whole.
    void setColumnWraps(int col, bool wraps);
    bool columnWraps(int col) const;
    void setRowHeightPoints(int row, double points);  // -1: every data row; -1000...: a header row
    double rowHeightPoints(int row) const;
    // Merges (col, row) with its neighbours into one cell of cols x rows.
    void addSpan(int col, int row, int cols, int rows);
    // The anchor and size of the merged cell holding (col, row); false when the cell is not merged.
    bool spanAt(int col, int row, int* anchorCol, int* anchorRow, int* cols, int* rows) const;
    void sortByColumn(int col, bool ascending);

    // ---- active cell and editing
    int activeColumn() const;  // 0 when there is none
    int activeRow() const;     // 0 when there is none
    void setActiveCell(int col, int row);
    // Enters edit mode on the active cell (unlocked, editable types); typing replaces the content.
    bool editActiveCell();
    bool isEditing() const;

    // ---- grid settings
    // 0: cell editing (the active cell is outlined); 2: whole-row selection (the active row is highlighted).
    void setOperationMode(int mode);
    int operationMode() const;
    void setGridFont(const QString& family, double points, bool bold);
    QFont gridFont() const;  // as set, before zoom
    void setHeaderColors(QRgb back, QRgb shadow, QRgb text);
    void setGridLineColor(QRgb color);
    void setSelectionColors(QRgb back, QRgb text);
    void setScrollBarThickness(int pixels);
    void setUserColumnResize(bool allowed);
    void setUserSort(bool allowed);  // a touch on a column header sorts by that column
    void setZoom(double factor);     // scales fonts, widths and heights (e.g. with the screen's layout)
    double zoom() const;

    // ---- what the cells show
    // Shown by a number cell whose number is too wide for it even in the smallest readable size: never a part of
    // the number.
    static inline const QString kOverflowMark = QStringLiteral("###");
    // The text a data cell shows as drawn: its display text, or the overflow mark.
    QString shownText(int col, int row) const;
    // Number and currency cells of the shown columns whose drawn text does not fit inside the cell, measured with
    // the font the painting uses, each as (column, row). Empty when every number shows whole or as the mark.
    QList<QPoint> numberCellsNotFitting() const;
    // Every text the grid draws in its shown columns, the header captions (row kFirstHeaderRow...) included, as drawn:
    // the size in pixels, whether it is the cell's whole text and whether it lies inside its cell.
    struct DrawnText {
        int col = 0;
        int row = 0;
        QString text;
        int pixels = 0;
        bool whole = true;
        bool fits = true;
    };
    QList<DrawnText> drawnTexts() const;

    // Suspends repainting until the matching resume (nested calls count).
    void suspendRedraw();
    void resumeRedraw();

    // Pixel size of a width in characters / a height in points, at the current font and zoom.
    int charsToPixels(double chars) const;
    int pointsToPixels(double points) const;

    // Shares the width out again when the view's width changed since the last time (a scroll bar came or went).
    void shareWidthAgainIfChanged();

    // Internal parts (for GridView and its helpers).
    GridModel* model() const { return model_; }
    GridView* view() const { return view_; }

  signals:
    // A button cell was pressed and released (buttonDown 0), or a check box was toggled (its new state 1/0).
    void ButtonClicked(int col, int row, int buttonDown);
    // The operator changed a cell's value (in-place edit, combo choice, check box); not sent for changes made
    // by code.
    void Change(int col, int row);
    // A touch on a cell; header cells report their header row (-1000, -999), row headers column 0.
    void Click(int col, int row);
    void DblClick(int col, int row);
    // A key pressed in the grid or in its cell editor: Windows virtual-key codes as the original grid gave
    // them (46 Delete, 13 Enter, 27 Escape, 8 Backspace, 9 Tab, 37-40 arrows, 48-57 digits, 65-90 letters,
    // 112-123 F1-F12).
    void KeyDown(int keyCode, Qt::KeyboardModifiers shift);

  private:
    void applyColumnMetrics();
    void shareColumnWidths(int available);
    void applyRowMetrics();
    void applyFonts();

    GridModel* model_ = nullptr;
    GridView* view_ = nullptr;
    std::unique_ptr<GridStyle> style_;
    int redrawSuspended_ = 0;
    bool applying_ = false;
    int sharedWidth_ = -1;  // the view's width the columns were last shared out for
};

#pragma once

// The grid's data store (internal to src/grid): cells with stored values and layered settings, column
// identifiers and widths, row heights, header rows and their spans. GridWidget is its only user; screens
// reach it through GridWidget and GridBinding.

#include <QAbstractTableModel>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace grid_detail {

// One setting of a cell. Settings are stored at four levels (the whole grid, a column, a row, one cell);
// the one written last wins, so a row colour set after the column colour shows, and a column set later
// again covers the row.
enum class Attr : quint8 {
    Type,
    Locked,
    Back,
    Fore,
    HAlign,
    VAlign,
    FontSize,
    Bold,
    NumberMax,
    Decimals,
    Separator,
    MaxLength,
    MultiLine,
    Time24,
    ComboItems,
    ComboWidth,
    ButtonCaption,
};

class AttrSet {
  public:
    struct Entry {
        Attr attr;
        quint64 stamp;
        QVariant value;
    };
    void set(Attr attr, const QVariant& value, quint64 stamp);
    const Entry* find(Attr attr) const;
    bool isEmpty() const { return entries_.empty(); }

  private:
    std::vector<Entry> entries_;
};

struct CellData {
    QString value;
    AttrSet attrs;
};

// Cells of one row, index 0 being the row header cell (data rows) or the corner cell (header rows).
struct RowData {
    QList<CellData> cells;
    AttrSet attrs;
    double heightPt = -1;  // -1: the grid's default
};

struct ColumnData {
    QString id;
    double widthChars = 8;
    bool hidden = false;
    bool wraps = false;  // a name: wraps to a second line, past that ends in "…", and gives way to the others
    AttrSet attrs;
};

// A merged cell in grid addressing: anchor (col, row), size cols x rows.
struct Span {
    int col = 0;
    int row = 0;
    int cols = 1;
    int rows = 1;
    bool contains(int c, int r) const { return c >= col && c < col + cols && r >= row && r < row + rows; }
};

}  // namespace grid_detail

// Model rows/columns are the grid's data rows/columns 1..n shifted to 0-based; column 0 (row header) and the
// header rows are not model cells: the widget draws them from the same store.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kFirstHeaderRow = -1000;

    explicit GridModel(QObject* parent = nullptr);

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An operator's edit (delegate): the text is taken as typed; emits operatorEdited when the value changed.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Sizes.
    int rows() const { return static_cast<int>(rows_.size()); }
    int cols() const { return static_cast<int>(columns_.size()) - 1; }
    int headerRows() const { return static_cast<int>(headerRows_.size()); }
    void setRows(int count);
    void setCols(int count);
    void setHeaderRows(int count);
    void insertRowsAt(int row, int count);
    void removeRowsAt(int row, int count);
    // Replaces every data row with the given values by position (extra values are dropped).
    void replaceRows(const QList<QStringList>& values);

    bool isDataRow(int row) const { return row >= 1 && row <= rows(); }
    bool isHeaderRow(int row) const { return row >= kFirstHeaderRow && row < kFirstHeaderRow + headerRows(); }
    bool isValidCell(int col, int row) const {
        return col >= 0 && col <= cols() && (isDataRow(row) || isHeaderRow(row));
    }

    // Stored value and display text.
    QString value(int col, int row) const;
    void setValue(int col, int row, const QString& value);
    QString text(int col, int row) const;
    void setText(int col, int row, const QString& text);
    // What an editor starts from (the unformatted value of number cells, else the display text).
    QString editText(int col, int row) const;

    // Settings: row/col -1 address all rows/columns (see GridWidget).
    void setAttr(int col, int col2, int row, int row2, grid_detail::Attr attr, const QVariant& value);
    QVariant attr(int col, int row, grid_detail::Attr attr) const;  // invalid when never set
    int cellType(int col, int row) const;
    bool isLocked(int col, int row) const;
    QRgb backColor(int col, int row) const;
    QRgb foreColor(int col, int row) const;
    int hAlign(int col, int row) const;
    int vAlign(int col, int row) const;
    QStringList comboList(int col, int row) const {
        return attr(col, row, grid_detail::Attr::ComboItems).toStringList();
    }
    QString buttonCaption(int col, int row) const {
        return attr(col, row, grid_detail::Attr::ButtonCaption).toString();
    }
    bool multiLine(int col, int row) const { return attr(col, row, grid_detail::Attr::MultiLine).toBool(); }

    // Columns (0 = row header column) and rows (header rows included).
    const grid_detail::ColumnData& column(int col) const { return columns_[col]; }
    grid_detail::ColumnData& column(int col) { return columns_[col]; }
    int columnOf(const QString& id) const;
    double rowHeightPt(int row) const;  // -1: default
    void setRowHeightPt(int row, double points);

    // Spans of header rows (and data rows, which the view merges as well).
    void addSpan(const grid_detail::Span& span);
    const QList<grid_detail::Span>& spans() const { return spans_; }
    const grid_detail::Span* spanAt(int col, int row) const;

    void sortRows(int col, bool ascending);

    // The grid's base settings, used where a cell has none.
    QRgb defaultBack = 0xFFFFFF;
    QRgb defaultFore = 0x000000;
    QRgb headerBack = 0xD9DEFD;
    QRgb headerText = 0x273FC5;

    static QString formatNumber(double number, int decimals, bool separator);
    // Reads a number as typed or stored: thousands separators and spaces ignored.
    static bool parseNumber(const QString& text, double* number);

  signals:
    void operatorEdited(int col, int row);
    void headerRowsChanged();     // header rows, spans or columns changed: the header's size may change
    void headerContentChanged();  // header texts or settings changed: repaint only
    void rowHeightsChanged();

  private:
    grid_detail::RowData* rowData(int row);
    const grid_detail::RowData* rowData(int row) const;
    grid_detail::CellData* cell(int col, int row);
    const grid_detail::CellData* cell(int col, int row) const;
    grid_detail::RowData newRow() const;
    void cellChanged(int col, int row);
    void rangeChanged(int col, int col2, int row, int row2);
    QString formatted(int col, int row, const QString& value) const;
    QString storedFromText(int col, int row, const QString& text) const;

    QList<grid_detail::RowData> rows_;
    QList<grid_detail::RowData> headerRows_;
    QList<grid_detail::ColumnData> columns_;  // index 0: row header column
    grid_detail::AttrSet defaults_;           // the whole data area
    grid_detail::AttrSet headerDefaults_;     // every header row
    QList<grid_detail::Span> spans_;
    quint64 stamp_ = 0;
};

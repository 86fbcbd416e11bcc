/*
 * Stores the grid's cells, settings, header rows and spans, and serves them to Qt's views. Grid
 * addresses count from 1, with column 0 as the row header and header rows numbered from
 * kFirstHeaderRow, while QModelIndex counts data cells from 0. Cells hold plain text: text()
 * formats it by cell type on reading, and setText and setData convert typed text back through
 * storedFromText. Settings can sit on the grid, a column, a row or a cell, and attr() picks the
 * newest by stamp. Each row must hold one cell per column plus the row header, so sizes change
 * only inside Qt's begin and end calls.
 */
#include "grid/grid_model.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cmath>

#include "grid/grid_binding.h"

using namespace grid_detail;
using namespace Qt::StringLiterals;

// ---- AttrSet

void AttrSet::set(Attr attr, const QVariant& value, quint64 stamp) {
    // An attribute has at most one entry. Setting it again renews the stamp too, which makes it
    // the newest again for GridModel::attr.
    for (Entry& entry : entries_) {
        if (entry.attr == attr) {
            entry.value = value;
            entry.stamp = stamp;
            return;
        }
    }
    entries_.push_back({attr, stamp, value});
}

// The pointer leads into the list and holds only until the set is changed.
const AttrSet::Entry* AttrSet::find(Attr attr) const {
    for (const Entry& entry : entries_) {
        if (entry.attr == attr) return &entry;
    }
    return nullptr;
}

// ---- helpers

namespace {

bool isTruthy(const QString& value) {
    const QString t = value.trimmed().toLower();
    if (t.isEmpty()) return false;
    if (t == u"true"_s || t == u"yes"_s || t == u"y"_s || t == u"on"_s) return true;
    bool numeric = false;
    // Other numbers than 0 count as checked: "2" and "-1" are true, while "0", "0.0" and "abc" are
    // false.
    const double number = t.toDouble(&numeric);
    return numeric && number != 0;
}

QDate parseDate(const QString& text) {
    const QString t = text.trimmed();
    static const QStringList formats = {u"yyyy-MM-dd"_s,
                                        u"yyyyMMdd"_s,
                                        u"yyyy/MM/dd"_s,
                                        u"yyyy.MM.dd"_s,
                                        u"yyyy-MM-dd HH:mm:ss"_s,
                                        u"yyyy-MM-ddTHH:mm:ss"_s,
                                        u"yyyy-MM-dd HH:mm:ss.zzz"_s,
                                        u"yyyy-M-d"_s};
    // The first format that fits wins. Each is tried as a plain date and then as a date with time,
    // whose time part is dropped: "2024-05-01 13:20:00" gives 2024-05-01. If none fits, the result
    // is an invalid date, and formatted() then shows the text as it stands.
    for (const QString& format : formats) {
        const QDate date = QDate::fromString(t, format);
        if (date.isValid()) return date;
        const QDateTime moment = QDateTime::fromString(t, format);
        if (moment.isValid()) return moment.date();
    }
    return {};
}

QTime parseTime(const QString& text) {
    const QString t = text.trimmed();
    static const QStringList formats = {u"HH:mm:ss"_s, u"HH:mm"_s, u"H:mm"_s,        u"H:mm:ss"_s,
                                        u"HHmmss"_s,   u"HHmm"_s,  u"HH:mm:ss.zzz"_s};
    for (const QString& format : formats) {
        const QTime time = QTime::fromString(t, format);
        if (time.isValid()) return time;
    }
    // A full timestamp is accepted as well and gives its time of day: "2024-05-01 13:20:00" gives
    // 13:20.
    for (const QString& format : {u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-ddTHH:mm:ss"_s, u"yyyy-MM-dd HH:mm:ss.zzz"_s}) {
        const QDateTime moment = QDateTime::fromString(t, format);
        if (moment.isValid()) return moment.time();
    }
    return {};
}

}  // namespace

QString GridModel::formatNumber(double number, int decimals, bool separator) {
    decimals = std::clamp(decimals, 0, 10);
    // Formatted without the sign, so that the grouping below counts digits only; the minus is put
    // back at the end.
    QString digits = QString::number(std::fabs(number), 'f', decimals);
    // Tells whether rounding left nothing but zeros, in which case the minus is dropped: -0.004
    // with 2 decimals shows 0.00 and not -0.00.
    bool zero = true;
    for (const QChar ch : digits) {
        if (ch.isDigit() && ch != u'0') zero = false;
    }
    QString whole = digits;
    QString fraction;
    if (const qsizetype point = digits.indexOf(u'.'); point >= 0) {
        whole = digits.left(point);
        fraction = digits.mid(point);
    }
    if (separator) {
        // Works from the right, so earlier insertions don't shift the later positions: 1234567
        // first becomes 1234,567 (i = 4) and then 1,234,567 (i = 1).
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u',');
    }
    return (number < 0 && !zero ? u"-"_s : QString()) + whole + fraction;
}

// Returns false for empty, unreadable or infinite input and then leaves `number` untouched.
// `number` may be null when just the check is wanted. Commas and spaces are ignored, so "1 234.5"
// reads as 1234.5.
bool GridModel::parseNumber(const QString& text, double* number) {
    QString t = text.trimmed();
    t.remove(u',');
    t.remove(u' ');
    if (t.isEmpty()) return false;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return false;
    if (number) *number = value;
    return true;
}

// ---- GridModel

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {
    columns_.append(ColumnData{});  // the row header column
    columns_[0].widthChars = 5;
    // The row header column has to exist first, because newRow sizes a row by columns_.
    headerRows_.append(newRow());
}

RowData GridModel::newRow() const {
    RowData row;
    // Index 0 is the row header cell, so a column number is also its index in `cells`.
    row.cells.resize(columns_.size());
    return row;
}

int GridModel::rowCount(const QModelIndex& parent) const {
    // In a table model cells have no children, so a valid parent has no rows; columnCount follows
    // the same rule.
    return parent.isValid() ? 0 : rows();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    switch (role) {
        case Qt::DisplayRole:
            return text(col, row);
        case Qt::EditRole:
            // The editor gets a different text from the display: numbers come without thousands
            // separators.
            return editText(col, row);
        case Qt::BackgroundRole:
            return QColor(backColor(col, row));
        case Qt::ForegroundRole:
            return QColor(foreColor(col, row));
        default:
            return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) {
        if (!isDataRow(section + 1)) return {};
        return text(0, section + 1);
    }
    if (section + 1 > cols() || headerRows() == 0) return {};
    // With several header rows, a view gets the captions of the lowest one.
    return text(section + 1, kFirstHeaderRow + headerRows() - 1);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    if (!isLocked(col, row)) {
        const int type = cellType(col, row);
        // Check boxes and buttons never open a text editor, even when unlocked.
        if (type != CellType::CheckBox && type != CellType::Button) flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    CellData* target = cell(col, row);
    if (!target) return false;
    const QString stored = storedFromText(col, row, value.toString());
    // Compared after conversion, so retyping 1234 as "1,234" in a number cell counts as no change.
    // It still returns true, as the input was accepted.
    if (stored == target->value) return true;
    target->value = stored;
    cellChanged(col, row);
    // Emitted only here, on the editor's path; setText and setValue change cells without it, so
    // receivers can tell the operator's edits from the program's.
    emit operatorEdited(col, row);
    return true;
}

// ---- sizes

void GridModel::setRows(int count) {
    count = std::max(0, count);
    // Rows are added or taken away at the end; the others keep their contents.
    if (count > rows()) {
        insertRowsAt(rows() + 1, count - rows());
    } else if (count < rows()) {
        removeRowsAt(count + 1, rows() - count);
    }
}

void GridModel::insertRowsAt(int row, int count) {
    if (count <= 0) return;
    // A position outside the grid is moved to the nearest end: 0 inserts at the top, a number past
    // the last row appends.
    row = std::clamp(row, 1, rows() + 1);
    // Qt wants the first and last new row counted from 0: row 3 with a count of 2 announces 2 to
    // 3.
    beginInsertRows(QModelIndex(), row - 1, row - 1 + count - 1);
    for (int i = 0; i < count; ++i) rows_.insert(row - 1, newRow());
    endInsertRows();
}

void GridModel::removeRowsAt(int row, int count) {
    if (row < 1 || row > rows() || count <= 0) return;
    // Trimmed to the rows that exist: with 10 rows, removing 5 from row 9 removes 2.
    count = std::min(count, rows() - row + 1);
    beginRemoveRows(QModelIndex(), row - 1, row - 1 + count - 1);
    rows_.remove(row - 1, count);
    endRemoveRows();
}

void GridModel::replaceRows(const QList<QStringList>& values) {
    // The old rows go with their marks, row and cell settings and heights; column and grid-wide
    // settings stay and apply to the new rows.
    setRows(0);
    // An empty result stops here, since the announced range would otherwise run from 0 to -1.
    if (values.isEmpty()) return;
    beginInsertRows(QModelIndex(), 0, static_cast<int>(values.size()) - 1);
    rows_.reserve(values.size());
    for (const QStringList& record : values) {
        RowData row = newRow();
        // Surplus fields are dropped and missing ones leave their cells empty. Field 0 goes to
        // column 1, and values are stored as delivered, without storedFromText.
        const int n = std::min(static_cast<int>(record.size()), cols());
        for (int i = 0; i < n; ++i) row.cells[i + 1].value = record[i];
        rows_.append(std::move(row));
    }
    endInsertRows();
}

void GridModel::setCols(int count) {
    count = std::max(0, count);
    const int old = cols();
    if (count == old) return;
    const bool growing = count > old;
    // Going from 3 to 5 columns announces 3 to 4 as inserted, going from 5 to 3 announces 3 to 4
    // as removed. The matching end call below has to be of the same kind.
    if (growing)
        beginInsertColumns(QModelIndex(), old, count - 1);
    else
        beginRemoveColumns(QModelIndex(), count, old - 1);
    // The extra element is the row header. Data rows and header rows are resized along with it,
    // because cell() checks the column against cols() and then indexes without a further check.
    // Shrinking discards the contents and settings of the lost columns.
    columns_.resize(count + 1);
    for (RowData& row : rows_) row.cells.resize(count + 1);
    for (RowData& row : headerRows_) row.cells.resize(count + 1);
    // Spans keep only their part inside the grid.
    QList<Span> kept;
    for (Span span : spans_) {
        if (span.col > count) continue;
        // A span of 3 columns from column 4 keeps 2 when the grid ends at column 5.
        span.cols = std::min(span.cols, count - span.col + 1);
        kept.append(span);
    }
    spans_ = kept;
    if (growing)
        endInsertColumns();
    else
        endRemoveColumns();
    emit headerRowsChanged();
}

void GridModel::setHeaderRows(int count) {
    count = std::clamp(count, 0, 10);
    if (count == headerRows()) return;
    while (headerRows() < count) headerRows_.append(newRow());
    while (headerRows() > count) headerRows_.removeLast();
    // Runs after the resize, so isHeaderRow already judges by the new count. Spans starting in a
    // removed header row vanish, those reaching past the last one are cut, and spans in data rows
    // are kept unchanged.
    QList<Span> kept;
    for (Span span : spans_) {
        if (span.row >= 1) {
            kept.append(span);
            continue;
        }
        if (!isHeaderRow(span.row)) continue;
        span.rows = std::min(span.rows, kFirstHeaderRow + count - span.row);
        kept.append(span);
    }
    spans_ = kept;
    emit headerRowsChanged();
}

// ---- cells

RowData* GridModel::rowData(int row) {
    // The pointer leads into the row list, so it must not be kept across a call that adds, removes
    // or sorts rows.
    if (isDataRow(row)) return &rows_[row - 1];
    if (isHeaderRow(row)) return &headerRows_[row - kFirstHeaderRow];
    return nullptr;
}

const RowData* GridModel::rowData(int row) const {
    if (isDataRow(row)) return &rows_[row - 1];
    if (isHeaderRow(row)) return &headerRows_[row - kFirstHeaderRow];
    return nullptr;
}

CellData* GridModel::cell(int col, int row) {
    // Any address outside the grid gives null, including -1 for "all". Callers rely on this as
    // their bounds check.
    if (col < 0 || col > cols()) return nullptr;
    RowData* data = rowData(row);
    return data ? &data->cells[col] : nullptr;
}

const CellData* GridModel::cell(int col, int row) const {
    if (col < 0 || col > cols()) return nullptr;
    const RowData* data = rowData(row);
    return data ? &data->cells[col] : nullptr;
}

void GridModel::cellChanged(int col, int row) {
    // Header cells and row marks lie outside Qt's index range, so they have signals of their own;
    // just data cells can be reported by index.
    if (isHeaderRow(row)) {
        emit headerContentChanged();
    } else if (col == 0) {
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    } else {
        const QModelIndex at = index(row - 1, col - 1);
        emit dataChanged(at, at);
    }
}

void GridModel::rangeChanged(int col, int col2, int row, int row2) {
    // Whole rows / columns / the grid: every data row may be affected.
    const bool allRows = row == -1;
    // -1 also lies below 1, so "all rows" has to be ruled out before the range counts as header
    // rows.
    const bool header = !allRows && (row2 < 1);
    if (header) {
        emit headerContentChanged();
        return;
    }
    const int firstRow = allRows ? 1 : std::max(row, 1);
    const int lastRow = allRows ? rows() : std::min(row2, rows());
    // An empty grid, or a range past the last row, has nothing to report.
    if (firstRow > lastRow) return;
    const bool allCols = col == -1;
    // Column 0 is reported as a vertical header. A range from column 0 to 5 sends this signal and
    // then dataChanged for columns 1 to 5; column 0 alone sends just this one.
    if (allCols || col == 0) emit headerDataChanged(Qt::Vertical, firstRow - 1, lastRow - 1);
    const int firstCol = allCols ? 1 : std::max(col, 1);
    const int lastCol = allCols ? cols() : std::min(col2, cols());
    if (firstCol <= lastCol) emit dataChanged(index(firstRow - 1, firstCol - 1), index(lastRow - 1, lastCol - 1));
}

QString GridModel::value(int col, int row) const {
    const CellData* c = cell(col, row);
    return c ? c->value : QString();
}

void GridModel::setValue(int col, int row, const QString& value) {
    CellData* c = cell(col, row);
    // Stores the value as given, without conversion by type. An equal value sends no signal.
    if (!c || c->value == value) return;
    c->value = value;
    cellChanged(col, row);
}

QString GridModel::text(int col, int row) const {
    const CellData* c = cell(col, row);
    return c ? formatted(col, row, c->value) : QString();
}

void GridModel::setText(int col, int row, const QString& text) {
    if (!cell(col, row)) return;
    setValue(col, row, storedFromText(col, row, text));
}

QString GridModel::editText(int col, int row) const {
    const int type = cellType(col, row);
    if (type == CellType::Number || type == CellType::Currency) {
        double number = 0;
        // Text that can't be read as a number opens the editor empty.
        if (!parseNumber(value(col, row), &number)) return QString();
        return formatNumber(number, attr(col, row, Attr::Decimals).toInt(), false);
    }
    return text(col, row);
}

QString GridModel::formatted(int col, int row, const QString& value) const {
    // Captions and row marks are shown as stored, whatever type the column has.
    if (col == 0 || !isDataRow(row)) return value;
    switch (cellType(col, row)) {
        case CellType::Number: {
            double number = 0;
            if (!parseNumber(value, &number)) return QString();
            // Without a decimals setting the count is 0, so 2.7 shows as 3. This rounds the
            // display only, the stored value keeps its digits.
            return formatNumber(number, attr(col, row, Attr::Decimals).toInt(),
                                attr(col, row, Attr::Separator).toBool());
        }
        case CellType::Currency: {
            double number = 0;
            if (!parseNumber(value, &number)) return QString();
            return formatNumber(number, attr(col, row, Attr::Decimals).toInt(), true);
        }
        case CellType::CheckBox:
            // A check box that was never set reads empty, which keeps it apart from an unchecked
            // one, "0".
            if (value.trimmed().isEmpty()) return QString();
            return isTruthy(value) ? u"1"_s : u"0"_s;
        case CellType::Date: {
            const QDate date = parseDate(value);
            return date.isValid() ? date.toString(u"yyyy-MM-dd"_s) : value;
        }
        case CellType::Time: {
            const QTime time = parseTime(value);
            if (!time.isValid()) return value;
            const QVariant h24 = attr(col, row, Attr::Time24);
            // 24 hours is the rule unless the setting is explicitly false; 13:05 then shows as
            // 01:05 PM.
            return (!h24.isValid() || h24.toBool()) ? time.toString(u"HH:mm"_s) : time.toString(u"hh:mm AP"_s);
        }
        default:
            return value;
    }
}

QString GridModel::storedFromText(int col, int row, const QString& text) const {
    if (col == 0 || !isDataRow(row)) return text;
    switch (cellType(col, row)) {
        case CellType::Number:
        case CellType::Currency: {
            double number = 0;
            // Unreadable input empties the cell rather than storing 0.
            if (!parseNumber(text, &number)) return QString();
            // The typed digits are kept instead of the parsed number, so 1.239 stays whole in a
            // cell that shows 2 decimals.
            QString clean = text.trimmed();
            clean.remove(u',');
            clean.remove(u' ');
            return clean;
        }
        case CellType::CheckBox:
            // Unlike a stored blank, blank text written this way becomes "0".
            return isTruthy(text) ? u"1"_s : u"0"_s;
        default:
            return text;
    }
}

// ---- settings

void GridModel::setAttr(int col, int col2, int row, int row2, Attr attr, const QVariant& value) {
    // One stamp serves the whole call, and later calls get higher ones; attr() depends on this
    // order.
    const quint64 stamp = ++stamp_;
    // An end before the start means a single column or row.
    if (col2 < col) col2 = col;
    if (row2 < row) row2 = row;
    if (row == -1) {
        if (col == -1) {
            defaults_.set(attr, value, stamp);
        } else {
            // Kept on the column and not in its cells, so rows added later follow it too.
            for (int c = std::max(col, 0); c <= std::min(col2, cols()); ++c) columns_[c].attrs.set(attr, value, stamp);
        }
    } else {
        for (int r = row; r <= row2; ++r) {
            RowData* data = rowData(r);
            if (!data) continue;
            if (col == -1) {
                // Kept on the row itself, so it moves with the row in sortRows and goes when the
                // row is removed.
                data->attrs.set(attr, value, stamp);
            } else {
                for (int c = std::max(col, 0); c <= std::min(col2, cols()); ++c)
                    data->cells[c].attrs.set(attr, value, stamp);
            }
        }
    }
    rangeChanged(col, col2, row, row2);
    // Header rows without a height of their own follow their font.
    if ((attr == Attr::FontSize || attr == Attr::Bold) && row != -1 && row < 1) emit headerRowsChanged();
}

QVariant GridModel::attr(int col, int row, Attr which) const {
    const AttrSet::Entry* best = nullptr;
    auto consider = [&](const AttrSet& set) {
        // The newest setting wins, however wide its scope. A column locked at stamp 5 with one
        // cell unlocked at stamp 6 leaves that cell open; locking the column again at stamp 7
        // closes it.
        if (const AttrSet::Entry* entry = set.find(which); entry && (!best || entry->stamp > best->stamp)) best = entry;
    };
    const CellData* c = cell(col, row);
    if (!c) return {};
    // Header rows ignore grid-wide and column settings, and the row header ignores grid-wide and
    // row settings. Colouring or locking a column therefore doesn't touch its caption.
    if (isHeaderRow(row)) {
        consider(rowData(row)->attrs);
    } else if (col == 0) {
        consider(columns_[0].attrs);
    } else {
        consider(defaults_);
        consider(columns_[col].attrs);
        consider(rowData(row)->attrs);
    }
    consider(c->attrs);
    // An invalid value means "never set", and each caller supplies its own default.
    return best ? best->value : QVariant();
}

int GridModel::cellType(int col, int row) const {
    if (col == 0 || !isDataRow(row)) return CellType::Edit;
    const QVariant type = attr(col, row, Attr::Type);
    // The validity check matters: an unset value converts to 0, which is the code of
    // CellType::Date, not Edit.
    return type.isValid() ? type.toInt() : CellType::Edit;
}

bool GridModel::isLocked(int col, int row) const {
    if (col == 0 || !isDataRow(row)) return true;
    // Without a setting this is false, so data cells can be edited until they are locked.
    return attr(col, row, Attr::Locked).toBool();
}

QRgb GridModel::backColor(int col, int row) const {
    const QVariant color = attr(col, row, Attr::Back);
    // Validity decides, not the number, because 0 can be a colour too.
    if (color.isValid()) return static_cast<QRgb>(color.toUInt());
    return (col == 0 || isHeaderRow(row)) ? headerBack : defaultBack;
}

QRgb GridModel::foreColor(int col, int row) const {
    const QVariant color = attr(col, row, Attr::Fore);
    if (color.isValid()) return static_cast<QRgb>(color.toUInt());
    return (col == 0 || isHeaderRow(row)) ? headerText : defaultFore;
}

int GridModel::hAlign(int col, int row) const {
    const QVariant align = attr(col, row, Attr::HAlign);
    if (align.isValid()) return align.toInt();
    if (col == 0 || isHeaderRow(row)) return 2;
    const int type = cellType(col, row);
    // Number and currency cells get a different default from the other types, but an explicit
    // alignment has already won above.
    return (type == CellType::Number || type == CellType::Currency) ? 1 : 0;
}

int GridModel::vAlign(int col, int row) const {
    const QVariant align = attr(col, row, Attr::VAlign);
    return align.isValid() ? align.toInt() : 2;
}

// ---- columns and rows

int GridModel::columnOf(const QString& id) const {
    for (int c = 1; c <= cols(); ++c) {
        // If two columns carry the same identifier, the lower number wins. The search leaves out
        // column 0, so 0 can mean "not found".
        if (columns_[c].id == id) return c;
    }
    return 0;
}

double GridModel::rowHeightPt(int row) const {
    const RowData* data = rowData(row);
    return data ? data->heightPt : -1;
}

void GridModel::setRowHeightPt(int row, double points) {
    RowData* data = rowData(row);
    if (!data) return;
    data->heightPt = points;
    emit rowHeightsChanged();
}

// ---- spans

void GridModel::addSpan(const Span& span) {
    if (!cell(span.col, span.row)) return;
    Span s = span;
    // From column 4 of 5, a width of 3 is cut to 2.
    s.cols = std::clamp(s.cols, 1, cols() - s.col + 1);
    // Only header spans are limited in height here; a span in data rows keeps the number of rows
    // it was given.
    if (isHeaderRow(s.row)) s.rows = std::clamp(s.rows, 1, kFirstHeaderRow + headerRows() - s.row);
    auto overlaps = [&](const Span& other) {
        // Two rectangles overlap when each starts before the other ends, both across and down.
        // Spans that merely touch don't count.
        return other.col < s.col + s.cols && s.col < other.col + other.cols && other.row < s.row + s.rows &&
               s.row < other.row + other.rows;
    };
    // The new span replaces any it overlaps, so a cell belongs to one span at most and spanAt can
    // stop at the first hit.
    spans_.removeIf(overlaps);
    // A span of one cell is not stored, so adding one is the way to undo a merge.
    if (s.cols > 1 || s.rows > 1) spans_.append(s);
    emit headerRowsChanged();
}

const Span* GridModel::spanAt(int col, int row) const {
    for (const Span& span : spans_) {
        if (span.contains(col, row)) return &span;
    }
    return nullptr;
}

// ---- sorting

void GridModel::sortRows(int col, bool ascending) {
    if (col < 1 || col > cols() || rows() < 2) return;
    emit layoutAboutToBeChanged();
    // Taken after the signal, because views may create persistent indexes in response to it.
    const QModelIndexList before = persistentIndexList();
    QList<int> order(rows());
    // Row numbers are sorted instead of the rows, so rows_ stays unchanged while the comparison
    // reads from it.
    for (int i = 0; i < rows(); ++i) order[i] = i;
    auto key = [&](int i) { return text(col, i + 1); };
    // The first row's type stands for the whole column, even if single cells have another.
    const int type = cellType(col, 1);
    const bool numeric = type == CellType::Number || type == CellType::Currency;
    // Stable, so rows with equal keys keep their order, and sorting by a second column preserves
    // the first within ties.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        int cmp = 0;
        if (numeric) {
            double x = 0, y = 0;
            const bool hx = parseNumber(rows_[a].cells[col].value, &x);
            const bool hy = parseNumber(rows_[b].cells[col].value, &y);
            // Cells without a readable number count as smaller than any number: first when
            // ascending, last when descending.
            cmp = hx != hy ? (hx ? 1 : -1) : (x < y ? -1 : (x > y ? 1 : 0));
        } else {
            cmp = QString::localeAwareCompare(key(a), key(b));
        }
        // Equal rows must give false in both directions. Negating the ascending result for
        // descending would break the strict order that std::stable_sort requires.
        return ascending ? cmp < 0 : cmp > 0;
    });
    QList<RowData> sorted;
    sorted.reserve(rows());
    QList<int> newPosition(rows());
    for (int i = 0; i < rows(); ++i) {
        // The whole row is taken over, so marks, cell settings and height travel with it.
        sorted.append(rows_[order[i]]);
        // The reverse of `order`, from old position to new: an order of 2, 0, 1 gives new
        // positions 1, 2, 0 for old rows 0, 1, 2.
        newPosition[order[i]] = i;
    }
    rows_ = sorted;
    QModelIndexList after;
    // Built in the same sequence as `before`, since Qt pairs the two lists by position. This lets
    // a selection or current cell follow its row.
    for (const QModelIndex& index : before) after.append(this->index(newPosition[index.row()], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

/*
 * Gives a screen its grid through column identifiers instead of column numbers. setUp empties and
 * restyles the attached widget, setColumn then gives a column its identifier, type and lock, and
 * bindRows fills the rows from a query by position. The cell methods first turn the identifier
 * into a number with column(), and the cell's type then decides how typedText and setTypedText
 * treat it. So the order is attach, setUp, setColumns, bindRows. No cell data is kept here, just a
 * guarded pointer to the widget.
 */
#include "grid/grid_binding.h"

#include <QtGlobal>
#include <cmath>

#include "database/db_session.h"
#include "database/error_report.h"
#include "grid/grid_presets.h"
#include "platform/error_log.h"
#include "platform/notifier.h"
#include "touch/terminal_look.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kDeleteKey = 46;  // the original grid's key code of Delete
constexpr int kEnterKey = 13;

// `length` nines: 4 gives 9999. Without a length the grid's own range stands (11 digits).
double Nines(int length) {
    if (length <= 0) length = 11;
    // Beyond 15 digits a double can't hold every whole number: 16 nines would round up to
    // 10000000000000000 and let a 17-digit number through.
    length = std::min(length, 15);
    return std::pow(10.0, length) - 1;
}

// Whether a failed statement left the link to the server broken (the provider's generic failure of the
// original, which includes a lost connection): the connection is closed, or it no longer answers.
bool LinkLost(DbSession& session) {
    if (!session.isOpen()) return true;
    DbError probeError;
    // The probe touches no table, so its failure points to the link and not to the statement. Its
    // error goes into a local, which leaves the caller's first error intact for the log.
    return !session.fetch(DbStatement(u"SELECT 1"_s), &probeError).has_value();
}

// A number as the original read it from text: empty or unreadable text is 0.
QString NumberText(const QString& text) {
    double number = 0;
    QString clean = text.trimmed();
    clean.remove(u',');
    bool ok = false;
    number = clean.toDouble(&ok);
    if (!ok || !std::isfinite(number)) return u"0"_s;
    return clean;
}

}  // namespace

GridBinding::GridBinding(QObject* parent) : QObject(parent) {}

void GridBinding::attach(GridWidget* grid) {
    // Without this, the earlier grid's Delete key would still clear cells in the new one, and
    // attaching the same grid twice would handle each key twice. Passing null just detaches.
    if (grid_) disconnect(grid_, nullptr, this, nullptr);
    grid_ = grid;
    if (grid_) connect(grid_, &GridWidget::KeyDown, this, &GridBinding::onKeyDown);
}

void GridBinding::setUp(const GridSetup& setup) {
    if (!grid_) return;
    GridWidget& grid = *grid_;
    // Pairs with resumeRedraw at the end; an early return added in between would leave the grid
    // suspended.
    grid.suspendRedraw();

    grid.setRowCount(0);
    grid.setColumnCount(0);
    // At least one header row is kept because HeaderRow1 is styled further down.
    grid.setHeaderRowCount(std::max(setup.headerRows, 1));
    grid.setOperationMode(setup.operationMode);

    grid.setHeaderColors(GridColor::HeaderBack, GridColor::HeaderShadow, GridColor::HeaderText);
    grid.setGridLineColor(GridColor::Lines);
    grid.setSelectionColors(kGridSelectionBack, kGridSelectionText);
    // This is the background for the whole grid. setColumn lays a column's own colour over it
    // later, so columns have to be described after setUp.
    grid.setBackColor(GridBlock(GridAddress::All, GridAddress::All), GridColor::White);
    grid.setScrollBarThickness(40);
    grid.setUserColumnResize(setup.userResize);
    grid.setUserSort(setup.headerSort);

    // Rows come with the binding.
    grid.setColumnCount(std::max(setup.columns, 0));
    grid.setRowCount(0);
    grid.setColWidth(GridAddress::RowHeader, 5);
    grid.setRowHeightPoints(GridAddress::All, setup.rowHeight);
    grid.setGridFont(kUiFontFamily, setup.fontSize, setup.bold);

    // The first header row in the size of the cells (12 at the least), so captions read from as far as the rows
    // they name.
    const GridBlock header(GridAddress::All, GridAddress::HeaderRow1);
    // Set after the grid-wide font so that the header's size has the last word: a font size of 10
    // gives a header of 12, while 16 stays 16.
    grid.setFontSize(header, std::max(setup.fontSize, 12));
    grid.setFontBold(header, true);
    grid.setRowHeightPoints(GridAddress::HeaderRow1, setup.rowHeight);

    // Cell borders are the grid lines; Tab and Enter move inside the grid (GridWidget).
    grid.resumeRedraw();
}

void GridBinding::setColumn(int column, const GridColumn& description) {
    if (!grid_) return;
    GridWidget& grid = *grid_;
    const GridColumn& d = description;
    const GridBlock cells(column, GridAddress::All);

    grid.setText(column, d.headerRow, d.header);
    grid.setColumnId(column, d.columnId());
    grid.setColHidden(column, d.hidden);
    grid.setColWidth(column, d.width);
    grid.setColumnWraps(column, d.wraps);
    grid.setCellType(cells, d.type);

    if (d.type == CellType::Number) {
        // The length limits the value, not the typed characters: a maxLength of 4 allows up to
        // 9999, and 0 allows eleven nines.
        grid.setNumberFormat(cells, Nines(d.maxLength), d.decimals, d.separator);
    } else if (d.type == CellType::Edit) {
        grid.setEditFormat(cells, d.maxLength, d.multiLine);
    } else if (d.type == CellType::Time) {
        grid.setTime24(cells, true);
    }

    grid.setHAlign(cells, d.align);
    grid.setVAlign(cells, d.valign);

    // Green wins over yellow.
    QRgb back = GridColor::White;
    if (!d.locked) back = GridColor::Editable;
    if (d.popup) back = GridColor::Popup;
    grid.setBackColor(cells, back);
    // Colour and lock are independent: a popup column gets the popup colour whether or not it is
    // locked.
    grid.setLocked(cells, d.locked);
}

void GridBinding::setColumns(const QList<GridColumn>& columns) {
    // Numbers start at 1 because column 0 is the row header.
    for (int i = 0; i < columns.size(); ++i) setColumn(i + 1, columns[i]);
}

void GridBinding::spanCells(int column, int columns, const QString& caption, int headerRow, int rows) {
    if (!grid_) return;
    // Counts below 1 are raised to 1, so the caption still gets its cell. The caption is written
    // to the span's first cell.
    grid_->addSpan(column, headerRow, std::max(columns, 1), std::max(rows, 1));
    grid_->setText(column, headerRow, caption);
}

// ---- binding

int GridBinding::bindRows(const DbStatement& query, const QString& location) {
    // Each way out of this method has to clear the busy state again.
    Notify().setBusy(true);
    DbSession& session = DbSession::instance();
    if (!session.isOpen()) {
        Notify().setBusy(false);
        return -99;
    }

    DbError error;
    std::optional<DbResult> result;
    // The query runs only once the default database is selected. If that step fails, `result`
    // stays empty and `error` already holds the cause, so both failures share the path below.
    if (session.useDefaultDatabase(&error)) result = session.fetch(query, &error);
    if (!result) {
        Notify().setBusy(false);
        // A lost link is opened again for later calls, but this query isn't repeated. The grid
        // hasn't been touched yet, so its earlier rows stay.
        if (LinkLost(session)) DbOpen();
        WriteErrorLog(error, QString(), location);
        return 0;
    }

    int rows = 0;
    if (grid_) {
        grid_->suspendRedraw();
        grid_->setRowCount(0);
        grid_->bindRows(result->rows());
        grid_->resumeRedraw();
        // The count comes from the grid after binding. A query without rows thus returns 0, the
        // same as a failure, and so does a call without a grid.
        rows = grid_->rowCount();
    }
    Notify().setBusy(false);
    return rows;
}

// ---- cells

QString GridBinding::text(ColumnId column, int row) const {
    const int col = this->column(column);
    // A number above 0 also proves that grid_ is set, since column() returns 0 without a grid. The
    // other identifier-based methods rely on the same check.
    return col > 0 ? grid_->text(col, row) : QString();
}

void GridBinding::setText(ColumnId column, int row, const QString& text) {
    const int col = this->column(column);
    if (col > 0) grid_->setText(col, row, text);
}

QVariant GridBinding::value(ColumnId column, int row) const {
    const int col = this->column(column);
    if (col == 0) return QString();
    const int type = grid_->cellType(col, row);
    // A blank amount reads as the number 0 and not as empty text, so callers can calculate with it
    // directly.
    if ((type == CellType::Currency || type == CellType::Number) && grid_->text(col, row).isEmpty()) return 0;
    return grid_->value(col, row);
}

void GridBinding::setValue(ColumnId column, int row, const QVariant& value) {
    const int col = this->column(column);
    if (col > 0) grid_->setValue(col, row, GridWidget::valueText(value));
}

QString GridBinding::typedText(ColumnId column, int row) const {
    const int col = this->column(column);
    if (col == 0) return QString();
    // Time, button and currency cells fall to the default and read empty.
    switch (grid_->cellType(col, row)) {
        case CellType::Date:
        case CellType::Edit:
        case CellType::Combo:
            return grid_->text(col, row);
        case CellType::CheckBox:
        case CellType::Number:
            return grid_->value(col, row);
        default:
            return QString();
    }
}

void GridBinding::setTypedText(ColumnId column, int row, const QString& text) {
    const int col = this->column(column);
    if (col == 0) return;
    // This is narrower than typedText: date, combo and check box cells can be read there but are
    // not written here. A button's caption can be written here but reads empty there.
    switch (grid_->cellType(col, row)) {
        case CellType::Edit:
            grid_->setText(col, row, text);
            break;
        case CellType::Button:
            grid_->setButtonCaption(GridBlock(col, row), text);
            break;
        case CellType::Number:
            grid_->setValue(col, row, NumberText(text));
            break;
        default:
            break;
    }
}

QString GridBinding::textAt(int column, int row) const {
    return grid_ ? grid_->text(column, row) : QString();
}

void GridBinding::setBackColor(int firstColumn, int lastColumn, int firstRow, int lastRow, QRgb color) {
    if (!grid_) return;
    grid_->suspendRedraw();
    grid_->setBackColor(GridBlock(firstColumn, lastColumn, firstRow, lastRow), color);
    grid_->resumeRedraw();
}

void GridBinding::setForeColor(int column, int row, QRgb color) {
    if (!grid_) return;
    grid_->suspendRedraw();
    grid_->setForeColor(GridBlock(column, row), color);
    grid_->resumeRedraw();
}

void GridBinding::setComboList(int column, int row, const QString& items, int width) {
    if (!grid_) return;
    grid_->suspendRedraw();
    // Empty parts are skipped, so two tabs in a row add no blank item.
    if (!items.trimmed().isEmpty()) grid_->setComboList(GridBlock(column, row), items.split(u'\t', Qt::SkipEmptyParts));
    if (width > 0) grid_->setComboWidth(GridBlock(column, row), width);
    grid_->resumeRedraw();
}

void GridBinding::setActiveCell(int column, int row) {
    if (grid_) grid_->setActiveCell(column, row);
}

// ---- row editing

void GridBinding::markRowChanged(int keyCode, int row) {
    if (!grid_) return;
    // With a key code, Enter and an empty grid end the call here; with 0 the call goes straight to
    // the range check.
    if (keyCode != 0) {
        if (keyCode == kEnterKey) return;
        if (grid_->rowCount() == 0) return;
    }
    if (row < 1 || row > grid_->rowCount()) return;
    // A new row keeps its mark when it is edited, otherwise it could no longer be told from a
    // changed loaded row.
    if (grid_->text(GridAddress::RowHeader, row) != kNewRowMark)
        grid_->setText(GridAddress::RowHeader, row, kChangedRowMark);
}

void GridBinding::copyRow(int row, int blankColumn) {
    if (!grid_) return;
    if (row <= 0 || row > grid_->rowCount()) return;
    GridWidget& grid = *grid_;
    const int copy = row + 1;
    // The copy goes in below the source, so `row` still names the source while its cells are read.
    grid.insertRows(copy, 1);
    grid.setText(GridAddress::RowHeader, copy, kNewRowMark);
    // Starts at column 1 so that the source's row mark doesn't overwrite the new-row mark just
    // set.
    for (int col = 1; col <= grid.columnCount(); ++col) grid.setText(col, copy, grid.text(col, row));
    // Has to follow the loop, which would fill the cell again.
    if (blankColumn > 0) grid.setText(blankColumn, copy, QString());
    grid.setActiveCell(1, copy);
    grid.editActiveCell();
}

// ---- inquiries

int GridBinding::rowCount() const {
    return grid_ ? grid_->rowCount() : 0;
}

int GridBinding::columnCount() const {
    return grid_ ? grid_->columnCount() : 0;
}

int GridBinding::activeRow() const {
    return grid_ ? grid_->activeRow() : 0;
}

int GridBinding::activeColumn() const {
    return grid_ ? grid_->activeColumn() : 0;
}

int GridBinding::column(ColumnId column) const {
    if (!grid_) return 0;
    const QString id = column.text();
    const int col = grid_->columnOf(id);
    // A miss is logged and returns 0. That is also the row header's number, so callers treat 0 as
    // "no such column" and the row header can't be reached by identifier.
    if (col == 0) qWarning("GridBinding: no column carries the identifier \"%s\"", qUtf8Printable(id));
    return col;
}

void GridBinding::onKeyDown(int keyCode, Qt::KeyboardModifiers modifiers) {
    Q_UNUSED(modifiers);
    if (!grid_ || (keyCode != kDeleteKey && keyCode != Qt::Key_Delete)) return;
    const int col = grid_->activeColumn();
    const int row = grid_->activeRow();
    if (col < 1 || row < 1) return;
    // While a cell is being edited, Delete belongs to the editor and must not clear the whole
    // cell.
    if (grid_->isLocked(col, row) || grid_->isEditing()) return;
    // Clears just the active cell. The row mark isn't set here; that is markRowChanged's job.
    grid_->setValue(col, row, QString());
}

/*
 * Presents a spreadsheet-like grid as one widget, passing cell data and settings on to a model and
 * drawing, selection and editing to a table view. Callers count rows and columns from 1, while
 * Qt's indexes and header sections count from 0, so calls that reach the view shift by one. Widths
 * and heights are kept in characters and points and turned into pixels by the apply methods, which
 * run again when fonts, zoom, columns or resets change them. The column pass holds applying_ while
 * it works, so that the signals it causes are not taken for the operator's doing, and leaves in
 * sharedWidth_ the width it worked with.
 */
#include "grid/grid_widget.h"

#include <QDate>
#include <QDateTime>
#include <QScrollBar>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "grid/column_sharing.h"
#include "grid/grid_binding.h"
#include "grid/grid_model.h"
#include "grid/grid_view.h"
#include "touch/colours.h"
#include "touch/terminal_look.h"

using namespace grid_detail;
using namespace Qt::StringLiterals;

namespace {
// The original grid measured column widths in average character widths of its font; Arial's average
// character is 0.44 of its em, which the widths of the screens (drawn for 1280 pixels) fit.
constexpr double kCharWidthPerEm = 0.44;
}  // namespace

// The style must exist before it is installed in the view, and the base font must be set before
// applyFonts at the end, which scales it and does the first sizing of columns and rows.
GridWidget::GridWidget(QWidget* parent) : QWidget(parent) {
    model_ = new GridModel(this);
    style_ = std::make_unique<GridStyle>();
    view_ = new GridView(this, model_);
    view_->installStyle(style_.get());
    view_->baseFont = QFont(kUiFontFamily);
    view_->baseFont.setPointSizeF(12);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    setFocusProxy(view_);

    // The widget's own signals are chained straight to those of the model and view. Change hangs
    // on operatorEdited rather than dataChanged, which also reports changes made by code.
    connect(model_, &GridModel::operatorEdited, this, &GridWidget::Change);
    connect(view_, &GridView::cellClicked, this, &GridWidget::Click);
    connect(view_, &GridView::cellDoubleClicked, this, &GridWidget::DblClick);
    connect(view_, &GridView::buttonClicked, this, &GridWidget::ButtonClicked);
    connect(view_, &GridView::keyDown, this, &GridWidget::KeyDown);
    connect(model_, &GridModel::headerRowsChanged, view_, &GridView::refreshGeometry);
    connect(model_, &GridModel::headerContentChanged, view_, &GridView::repaintHeaders);
    connect(model_, &GridModel::rowHeightsChanged, this, &GridWidget::applyRowMetrics);
    connect(model_, &QAbstractItemModel::columnsInserted, this, &GridWidget::applyColumnMetrics);
    connect(model_, &QAbstractItemModel::columnsRemoved, this, &GridWidget::applyColumnMetrics);
    // After a reset nothing can be assumed about the old sections, so both the column widths and
    // the row heights are worked out again.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnMetrics();
        applyRowMetrics();
    });
    // A number or code keyed in wider than its column: the columns are shared out again, so it shows whole.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // Only a change of exactly one cell is looked at; a change covering a range leaves the
        // widths alone. Changes during a width pass and in hidden columns are passed over too.
        if (from != to || applying_ || view_->isColumnHidden(from.column())) return;
        const int col = from.column() + 1;
        // A wrapping column may cut its texts, so only a column that must show them whole, and no
        // longer does, sets off a new sharing.
        if (!model_->column(col).wraps && !view_->fittedText(col, from.row() + 1).whole) applyColumnMetrics();
    });
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // A width the operator drags stays until the screen sets the column again.
        if (applying_) return;
        // Pixels per character, taken over 100 characters to keep the fraction that rounding would
        // lose. With a 12 point font at 96 dpi and zoom 1, 100 characters make 704 pixels, so the
        // unit is 7.04 and a section dragged to 141 pixels is stored as about 20.03 characters.
        const double unit = charsToPixels(100) / 100.0;
        if (unit > 0 && logical + 1 <= model_->cols()) model_->column(logical + 1).widthChars = size / unit;
    });
    applyFonts();
}

// Qt would delete the view as a child only in the base class destructor, after the members, style_
// among them, are already gone. Hence the explicit delete here.
GridWidget::~GridWidget() {
    // The view uses the style: it goes first.
    delete view_;
    view_ = nullptr;
}

// ---- size

int GridWidget::rowCount() const {
    return model_->rows();
}

void GridWidget::setRowCount(int rows) {
    model_->setRows(rows);
}

int GridWidget::columnCount() const {
    return model_->cols();
}

void GridWidget::setColumnCount(int columns) {
    model_->setCols(columns);
}

int GridWidget::headerRowCount() const {
    return model_->headerRows();
}

void GridWidget::setHeaderRowCount(int rows) {
    model_->setHeaderRows(rows);
    // The count is read back from the model instead of using the argument, so the header's
    // visibility follows what the model really holds.
    view_->horizontalHeader()->setVisible(model_->headerRows() > 0);
    view_->refreshGeometry();
}

void GridWidget::insertRows(int row, int count) {
    model_->insertRowsAt(row, count);
}

void GridWidget::deleteRows(int row, int count) {
    model_->removeRowsAt(row, count);
}

// Gives the stored form of a value, independent of the locale. Invalid and null values become
// empty text, and types without a case of their own use QVariant's conversion to text.
QString GridWidget::valueText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QString();
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? u"1"_s : u"0"_s;
        case QMetaType::QDate:
            return value.toDate().toString(u"yyyy-MM-dd"_s);
        case QMetaType::QDateTime:
            return value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        case QMetaType::QTime:
            return value.toTime().toString(u"HH:mm:ss"_s);
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            // Whole numbers go through an integer, so 1200.0 becomes "1200" and -0.0 becomes "0".
            // The limit keeps infinite and huge values away from the cast, which is undefined
            // outside the range of qint64.
            if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
                return QString::number(static_cast<qint64>(number));
            // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3". A float is
            // widened first, so 0.1f shows its own error as "0.100000001490116". From 1e15 up the
            // result is in exponent form.
            return QString::number(number, 'g', 15);
        }
        default:
            return value.toString();
    }
}

// All values are converted first and then handed over in one call, so the model replaces its rows
// as a whole instead of cell by cell.
void GridWidget::bindRows(const QList<QVariantList>& records) {
    QList<QStringList> values;
    values.reserve(records.size());
    for (const QVariantList& record : records) {
        QStringList row;
        row.reserve(record.size());
        for (const QVariant& value : record) row.append(valueText(value));
        values.append(row);
    }
    model_->replaceRows(values);
}

// ---- cells

QString GridWidget::value(int col, int row) const {
    return model_->value(col, row);
}

void GridWidget::setValue(int col, int row, const QString& value) {
    model_->setValue(col, row, value);
}

QString GridWidget::text(int col, int row) const {
    return model_->text(col, row);
}

void GridWidget::setText(int col, int row, const QString& text) {
    model_->setText(col, row, text);
}

// ---- settings

namespace {
// Common path of the block setters. The model expects both columns first and then both rows; -1 is
// passed on unchanged for it to interpret.
void SetAttr(GridModel* model, const GridBlock& block, Attr attr, const QVariant& value) {
    model->setAttr(block.col, block.col2, block.row, block.row2, attr, value);
}
}  // namespace

void GridWidget::setCellType(const GridBlock& block, int type) {
    SetAttr(model_, block, Attr::Type, type);
}
int GridWidget::cellType(int col, int row) const {
    return model_->cellType(col, row);
}
void GridWidget::setLocked(const GridBlock& block, bool locked) {
    SetAttr(model_, block, Attr::Locked, locked);
}
bool GridWidget::isLocked(int col, int row) const {
    return model_->isLocked(col, row);
}
// Colours are kept without their alpha byte: 0xFF112233 is stored as 0x112233. The getters mask as
// well, so a colour read back may differ from the QRgb that was set.
void GridWidget::setBackColor(const GridBlock& block, QRgb color) {
    SetAttr(model_, block, Attr::Back, static_cast<uint>(color & 0xFFFFFF));
}
QRgb GridWidget::backColor(int col, int row) const {
    return model_->backColor(col, row) & 0xFFFFFF;
}
void GridWidget::setForeColor(const GridBlock& block, QRgb color) {
    SetAttr(model_, block, Attr::Fore, static_cast<uint>(color & 0xFFFFFF));
}
QRgb GridWidget::foreColor(int col, int row) const {
    return model_->foreColor(col, row) & 0xFFFFFF;
}
void GridWidget::setHAlign(const GridBlock& block, int align) {
    SetAttr(model_, block, Attr::HAlign, align);
}
int GridWidget::hAlign(int col, int row) const {
    return model_->hAlign(col, row);
}
void GridWidget::setVAlign(const GridBlock& block, int align) {
    SetAttr(model_, block, Attr::VAlign, align);
}
int GridWidget::vAlign(int col, int row) const {
    return model_->vAlign(col, row);
}
void GridWidget::setFontSize(const GridBlock& block, double points) {
    SetAttr(model_, block, Attr::FontSize, points);
}
// A cell without a size of its own falls back to the base font as set, before zoom, so the result
// is in the same unit that setFontSize takes.
double GridWidget::fontSize(int col, int row) const {
    const QVariant size = model_->attr(col, row, Attr::FontSize);
    return size.isValid() ? size.toDouble() : view_->baseFont.pointSizeF();
}
void GridWidget::setFontBold(const GridBlock& block, bool bold) {
    SetAttr(model_, block, Attr::Bold, bold);
}
bool GridWidget::fontBold(int col, int row) const {
    const QVariant bold = model_->attr(col, row, Attr::Bold);
    return bold.isValid() ? bold.toBool() : view_->baseFont.bold();
}
// The three parts are stored as separate attributes, so a later block overrides all of them
// together for the cells it covers.
void GridWidget::setNumberFormat(const GridBlock& block, double maxValue, int decimals, bool separator) {
    SetAttr(model_, block, Attr::NumberMax, maxValue);
    SetAttr(model_, block, Attr::Decimals, decimals);
    SetAttr(model_, block, Attr::Separator, separator);
}
double GridWidget::numberMax(int col, int row) const {
    const QVariant max = model_->attr(col, row, Attr::NumberMax);
    return max.isValid() ? max.toDouble() : 0;
}
// With no attribute set, the invalid QVariant converts to 0, so such a cell reports no decimal
// places.
int GridWidget::decimals(int col, int row) const {
    return model_->attr(col, row, Attr::Decimals).toInt();
}
bool GridWidget::separator(int col, int row) const {
    return model_->attr(col, row, Attr::Separator).toBool();
}
void GridWidget::setEditFormat(const GridBlock& block, int maxLength, bool multiLine) {
    SetAttr(model_, block, Attr::MaxLength, maxLength);
    SetAttr(model_, block, Attr::MultiLine, multiLine);
}
int GridWidget::maxLength(int col, int row) const {
    return model_->attr(col, row, Attr::MaxLength).toInt();
}
bool GridWidget::multiLine(int col, int row) const {
    return model_->multiLine(col, row);
}
void GridWidget::setTime24(const GridBlock& block, bool hours24) {
    SetAttr(model_, block, Attr::Time24, hours24);
}
void GridWidget::setComboList(const GridBlock& block, const QStringList& items) {
    SetAttr(model_, block, Attr::ComboItems, items);
}
QStringList GridWidget::comboList(int col, int row) const {
    return model_->comboList(col, row);
}
void GridWidget::setComboWidth(const GridBlock& block, int chars) {
    SetAttr(model_, block, Attr::ComboWidth, chars);
}
void GridWidget::setButtonCaption(const GridBlock& block, const QString& caption) {
    SetAttr(model_, block, Attr::ButtonCaption, caption);
}
QString GridWidget::buttonCaption(int col, int row) const {
    return model_->buttonCaption(col, row);
}

// ---- columns and rows

void GridWidget::setColumnId(int col, const QString& id) {
    // Column 0 and numbers past the last column are ignored without a message, and -1 does not
    // stand for every column here.
    if (col >= 1 && col <= model_->cols()) model_->column(col).id = id;
}

QString GridWidget::columnId(int col) const {
    return col >= 1 && col <= model_->cols() ? model_->column(col).id : QString();
}

int GridWidget::columnOf(const QString& id) const {
    return model_->columnOf(id);
}

int GridWidget::findRow(int col, const QString& text, int afterRow) const {
    // The search starts below afterRow, so passing the last hit finds the next one: 3 starts at
    // row 4. Negative values count as 0. The comparison is with the display text, not the stored
    // value.
    for (int row = std::max(afterRow, 0) + 1; row <= model_->rows(); ++row) {
        if (model_->text(col, row) == text) return row;
    }
    return 0;
}

// The width is a share and not a final size, since applyColumnMetrics spreads the columns over the
// viewport. Negative widths become 0, which closes the column without marking it hidden. With -1
// the row header column 0 keeps its width.
void GridWidget::setColWidth(int col, double chars) {
    chars = std::max(0.0, chars);
    if (col == -1) {
        for (int c = 1; c <= model_->cols(); ++c) model_->column(c).widthChars = chars;
    } else if (col >= 0 && col <= model_->cols()) {
        model_->column(col).widthChars = chars;
    }
    applyColumnMetrics();
}

double GridWidget::colWidth(int col) const {
    return col >= 0 && col <= model_->cols() ? model_->column(col).widthChars : 0;
}

// As with widths, -1 leaves column 0 out. Hiding column 0 itself takes away the whole vertical
// header.
void GridWidget::setColHidden(int col, bool hidden) {
    if (col == -1) {
        for (int c = 1; c <= model_->cols(); ++c) model_->column(c).hidden = hidden;
    } else if (col >= 0 && col <= model_->cols()) {
        model_->column(col).hidden = hidden;
    }
    applyColumnMetrics();
}

bool GridWidget::isColHidden(int col) const {
    return col >= 0 && col <= model_->cols() ? model_->column(col).hidden : false;
}

void GridWidget::setColumnWraps(int col, bool wraps) {
    if (col < 1 || col > model_->cols()) return;
    model_->column(col).wraps = wraps;
    applyColumnMetrics();
}

bool GridWidget::columnWraps(int col) const {
    return col >= 1 && col <= model_->cols() && model_->column(col).wraps;
}

// For -1 only the default changes, so rows with a height of their own keep it. Heights below the
// touch size are stored as given and raised only when pixels are worked out.
void GridWidget::setRowHeightPoints(int row, double points) {
    points = std::max(1.0, points);
    if (row == -1) {
        view_->defaultRowPt = points;
        applyRowMetrics();
        return;
    }
    model_->setRowHeightPt(row, points);
}

// A negative height from the model means the row has none of its own. Data rows then report the
// default, while header rows report -1, which callers must not take for a size.
double GridWidget::rowHeightPoints(int row) const {
    const double points = model_->rowHeightPt(row);
    if (points >= 0) return points;
    if (row == -1 || model_->isDataRow(row)) return view_->defaultRowPt;
    return -1;
}

// Merged data cells live in the view and merged header cells in the model, so spanAt has to ask in
// both places.
void GridWidget::addSpan(int col, int row, int cols, int rows) {
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    if (model_->isDataRow(row)) {
        if (col < 1 || col > model_->cols()) return;
        // The size is cut at the edge of the data area. In a grid of 10 rows, a span of 5 rows
        // from row 9 becomes 2. Rows added later do not make it grow.
        view_->setSpan(row - 1, col - 1, std::min(rows, model_->rows() - row + 1),
                       std::min(cols, model_->cols() - col + 1));
        return;
    }
    model_->addSpan(Span{col, row, cols, rows});
}

bool GridWidget::spanAt(int col, int row, int* anchorCol, int* anchorRow, int* cols, int* rows) const {
    int ac = col, ar = row, nc = 1, nr = 1;
    bool merged = false;
    if (model_->isDataRow(row) && col >= 1 && col <= model_->cols()) {
        nr = view_->rowSpan(row - 1, col - 1);
        nc = view_->columnSpan(row - 1, col - 1);
        merged = nr > 1 || nc > 1;
        // The view gives the size of a merged cell but not its anchor. For a cell merged over
        // columns 2 to 4, asking at column 4 steps to 3 and 2, then stops because column 1 has
        // another rectangle. Since ac and ar count from 1, ac - 2 and ar - 2 are the neighbours'
        // indexes.
        if (merged) {
            // Cells of one merged cell share its rectangle: walk left and up while it stays the same.
            const QRect whole = view_->visualRect(model_->index(row - 1, col - 1));
            while (ac > 1 && view_->visualRect(model_->index(ar - 1, ac - 2)) == whole) --ac;
            while (ar > 1 && view_->visualRect(model_->index(ar - 2, ac - 1)) == whole) --ar;
        }
    } else if (const Span* span = model_->spanAt(col, row)) {
        merged = true;
        ac = span->col;
        ar = span->row;
        nc = span->cols;
        nr = span->rows;
    }
    // Each output is optional. For an unmerged cell they hold the cell itself and a size of 1 x 1,
    // along with the result false.
    if (anchorCol) *anchorCol = ac;
    if (anchorRow) *anchorRow = ar;
    if (cols) *cols = nc;
    if (rows) *rows = nr;
    return merged;
}

void GridWidget::sortByColumn(int col, bool ascending) {
    view_->sortColumn = col;
    view_->sortAscending = ascending;
    model_->sortRows(col, ascending);
}

// ---- active cell and editing

int GridWidget::activeColumn() const {
    const QModelIndex index = view_->currentIndex();
    return index.isValid() ? index.column() + 1 : 0;
}

int GridWidget::activeRow() const {
    const QModelIndex index = view_->currentIndex();
    return index.isValid() ? index.row() + 1 : 0;
}

void GridWidget::setActiveCell(int col, int row) {
    if (!model_->isDataRow(row) || model_->cols() == 0) return;
    // A column below 1 keeps the current column, or takes the first when no cell is active; one
    // past the end becomes the last. So a caller can move to another row without knowing the
    // column. Rows outside the data area change nothing.
    if (col < 1) col = activeColumn() > 0 ? activeColumn() : 1;
    col = std::min(col, model_->cols());
    const QModelIndex index = model_->index(row - 1, col - 1);
    view_->setCurrentIndex(index);
    view_->scrollTo(index);
}

bool GridWidget::editActiveCell() {
    return view_->startEditing();
}

bool GridWidget::isEditing() const {
    return view_->isEditing();
}

// ---- what the cells show

QString GridWidget::shownText(int col, int row) const {
    // Fitting applies to data cells only; header cells give their plain text, not what the
    // header's fitting makes of it.
    if (!model_->isDataRow(row) || col < 1 || col > model_->cols()) return model_->text(col, row);
    return view_->fittedText(col, row).text;
}

QList<GridWidget::DrawnText> GridWidget::drawnTexts() const {
    QList<DrawnText> texts;
    // The cast is unchecked and relies on the view having a GridHeader as its horizontal header.
    const auto* header = static_cast<const GridHeader*>(view_->horizontalHeader());
    if (header->isVisible()) {
        for (const HeaderCell& cell : header->headerCells()) {
            const QString caption = model_->text(cell.col, cell.row);
            if (caption.trimmed().isEmpty()) continue;
            const FittedText fitted = view_->fittedCaption(cell.col, cell.row, cell.rect, caption);
            // QFontInfo reports the pixel size of the font really in use, which a QFont set in
            // points does not give. Captions are listed with their full text and always as whole;
            // only fits tells whether there was room.
            texts.append({cell.col, cell.row, caption, QFontInfo(fitted.font).pixelSize(), true, fitted.fits});
        }
    }
    for (int col = 1; col <= model_->cols(); ++col) {
        if (view_->isColumnHidden(col - 1) || view_->columnWidth(col - 1) == 0) continue;
        for (int row = 1; row <= model_->rows(); ++row) {
            const int type = model_->cellType(col, row);
            // Check boxes and buttons are left out, as are hidden columns, columns closed to zero
            // width and empty texts.
            if (type == CellType::CheckBox || type == CellType::Button) continue;
            const FittedText fitted = view_->fittedText(col, row);
            if (fitted.text.isEmpty()) continue;
            texts.append({col, row, fitted.text, QFontInfo(fitted.font).pixelSize(), fitted.whole, fitted.fits});
        }
    }
    return texts;
}

QList<QPoint> GridWidget::numberCellsNotFitting() const {
    QList<QPoint> cells;
    for (int col = 1; col <= model_->cols(); ++col) {
        if (view_->isColumnHidden(col - 1) || view_->columnWidth(col - 1) == 0) continue;
        for (int row = 1; row <= model_->rows(); ++row) {
            const int type = model_->cellType(col, row);
            if (type != CellType::Number && type != CellType::Currency) continue;
            if (!view_->fittedText(col, row).fits) cells.append(QPoint(col, row));
        }
    }
    return cells;
}

// ---- grid settings

void GridWidget::setOperationMode(int mode) {
    view_->operationMode = mode;
    // Only mode 2 selects whole rows; every other value selects single cells.
    view_->setSelectionBehavior(mode == 2 ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    view_->viewport()->update();
}

int GridWidget::operationMode() const {
    return view_->operationMode;
}

void GridWidget::setGridFont(const QString& family, double points, bool bold) {
    QFont font(family);
    // A size of zero or less falls back to 12 points, the same size the constructor starts with.
    font.setPointSizeF(points > 0 ? points : 12);
    font.setBold(bold);
    view_->baseFont = font;
    applyFonts();
}

QFont GridWidget::gridFont() const {
    return view_->baseFont;
}

void GridWidget::setHeaderColors(QRgb back, QRgb shadow, QRgb text) {
    model_->headerBack = back & 0xFFFFFF;
    model_->headerText = text & 0xFFFFFF;
    view_->headerShadow = shadow & 0xFFFFFF;
    view_->refreshGeometry();
}

void GridWidget::setGridLineColor(QRgb color) {
    style_->gridLineColor = color & 0xFFFFFF;
    view_->viewport()->update();
}

void GridWidget::setSelectionColors(QRgb back, QRgb text) {
    view_->selectionBack = back & 0xFFFFFF;
    view_->selectionText = text & 0xFFFFFF;
    view_->viewport()->update();
}

void GridWidget::setScrollBarThickness(int pixels) {
    // Finger-wide, whatever the screen asks for, with a handle that stands out from its track.
    style_->scrollBarExtent = std::max(kSmallestTouchPixels, pixels);
    // The order of the arg calls matters, because each fills the lowest placeholders still open:
    // first %1 and %2 with colours, then every %3 with the thickness, and last %4 and %5 with the
    // handle's colours.
    const QString sheet =
        u"QScrollBar { background: %1; border: 1px solid %2; }"
        u" QScrollBar:vertical { width: %3px; } QScrollBar:horizontal { height: %3px; }"
        u" QScrollBar::handle { background: %4; border: 2px solid %5; border-radius: 6px; margin: 3px; }"
        u" QScrollBar::handle:vertical { min-height: %3px; } QScrollBar::handle:horizontal { min-width: %3px; }"
        u" QScrollBar::handle:pressed { background: %5; }"
        u" QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; }"
        u" QScrollBar::add-page, QScrollBar::sub-page { background: none; }"_s
            .arg(StyleColor(kScrollTrack), StyleColor(kScrollBorder))
            .arg(style_->scrollBarExtent)
            .arg(StyleColor(kScrollHandle), StyleColor(kScrollBorder));
    view_->verticalScrollBar()->setStyleSheet(sheet);
    view_->horizontalScrollBar()->setStyleSheet(sheet);
    // Scroll bars read the extent when polished.
    view_->installStyle(style_.get());
    view_->refreshGeometry();
}

void GridWidget::setUserColumnResize(bool allowed) {
    // A drag in Interactive mode ends up in the sectionResized handler, which stores the new
    // width. Fixed stops only the operator; resizeSection still works from code.
    view_->horizontalHeader()->setSectionResizeMode(allowed ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void GridWidget::setUserSort(bool allowed) {
    view_->userSort = allowed;
}

void GridWidget::setZoom(double factor) {
    // The limits keep the factor above zero, as fonts and all pixel sizes are multiplied by it.
    view_->zoom = std::clamp(factor, 0.2, 5.0);
    applyFonts();
}

double GridWidget::zoom() const {
    return view_->zoom;
}

void GridWidget::suspendRedraw() {
    // Only the outermost call switches updates off; nested calls just raise the count.
    if (redrawSuspended_++ == 0) view_->setUpdatesEnabled(false);
}

void GridWidget::resumeRedraw() {
    // A resume without a matching suspend is ignored, so the count cannot go negative. The last
    // matching one turns updates on before the view refreshes its geometry.
    if (redrawSuspended_ == 0) return;
    if (--redrawSuspended_ == 0) {
        view_->setUpdatesEnabled(true);
        view_->refreshGeometry();
    }
}

int GridWidget::charsToPixels(double chars) const {
    if (!view_) return 0;  // while the view is being built
    // A point is 1/72 inch. At 12 points, 96 dpi and zoom 1 the em is 16 pixels, so 10 characters
    // give 70.4, rounded to 70.
    const double emPixels = view_->baseFont.pointSizeF() * logicalDpiY() / 72.0 * view_->zoom;
    return static_cast<int>(std::lround(chars * emPixels * kCharWidthPerEm));
}

int GridWidget::pointsToPixels(double points) const {
    if (!view_) return 0;
    return static_cast<int>(std::lround(points * logicalDpiY() / 72.0 * view_->zoom));
}

// ---- metrics

void GridWidget::applyFonts() {
    QFont font = view_->baseFont;
    font.setPointSizeF(std::max(1.0, font.pointSizeF() * view_->zoom));
    view_->setFont(font);
    view_->horizontalHeader()->setFont(font);
    view_->verticalHeader()->setFont(font);
    applyColumnMetrics();
    applyRowMetrics();
}

void GridWidget::applyColumnMetrics() {
    // Re-entered when the widths just set show or hide a scroll bar: the loop below takes the new width.
    if (!view_ || applying_) return;
    // While this is set, the sectionResized handler does not store the shared pixel widths as
    // design widths, and single-cell changes do not start another pass. It must be cleared on
    // every way out.
    applying_ = true;
    for (int col = 1; col <= model_->cols(); ++col) view_->setColumnHidden(col - 1, model_->column(col).hidden);
    view_->verticalHeader()->setVisible(!model_->column(0).hidden);
    // Setting widths can bring or remove a scroll bar and so change the space just shared. If 1280
    // pixels shrink to 1240, the second pass shares 1240 and the loop ends once the width holds.
    // Three passes at most keep a bar that comes and goes from looping for ever.
    for (int pass = 0; pass < 3; ++pass) {
        const int available = view_->viewport()->width();
        sharedWidth_ = available;
        shareColumnWidths(available);
        view_->refreshGeometry();
        if (view_->viewport()->width() == available) break;
    }
    applying_ = false;
}

void GridWidget::shareColumnWidths(int available) {
    QList<int> shown;
    QList<ColumnShare> shares;
    for (int col = 1; col <= model_->cols(); ++col) {
        const ColumnData& column = model_->column(col);
        const int design = charsToPixels(column.widthChars);
        if (column.hidden) continue;
        // A column without width is closed and kept out of the sharing, so it takes no part of the
        // space. Hidden columns were skipped above.
        if (design <= 0) {
            view_->horizontalHeader()->resizeSection(col - 1, 0);
            continue;
        }
        // The two lists grow together, so entry i of shares, and of the widths worked out from it,
        // belongs to column shown[i]. A column designed narrower than its least width may stay at
        // its design width, hence the smaller of the two.
        shown.append(col);
        shares.append({.design = design,
                       .needed = view_->widthNeeded(col),
                       .givesWay = column.wraps,
                       .least = std::min(design, view_->leastWidth(col))});
    }
    const QList<int> widths = ShareColumnWidths(shares, available);
    for (int i = 0; i < shown.size(); ++i) view_->horizontalHeader()->resizeSection(shown[i] - 1, widths[i]);
}

void GridWidget::shareWidthAgainIfChanged() {
    // During a pass nothing is done, as its own loop notices the new width. The starting value -1
    // matches no real width, so the first call shares the columns if no pass has run yet.
    if (!applying_ && view_ && view_->viewport()->width() != sharedWidth_) applyColumnMetrics();
}

// Sizes the rows from the model's heights and the default. A row's own height wins over the
// standard one, but both are raised to the touch size, so a small zoom cannot shrink rows below
// it.
void GridWidget::applyRowMetrics() {
    if (!view_) return;
    QHeaderView* header = view_->verticalHeader();
    // A row is a touch target: never lower than a finger, however small the screen.
    const int standard = std::max(kSmallestTouchPixels, pointsToPixels(view_->defaultRowPt));
    header->setDefaultSectionSize(standard);
    for (int row = 1; row <= model_->rows(); ++row) {
        const double points = model_->rowHeightPt(row);
        const int wanted = points >= 0 ? std::max(kSmallestTouchPixels, pointsToPixels(points)) : standard;
        // Only rows whose height really differs are resized, which spares the header needless work
        // and signals in long grids.
        if (header->sectionSize(row - 1) != wanted) header->resizeSection(row - 1, wanted);
    }
    view_->refreshGeometry();
}

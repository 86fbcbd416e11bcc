#include "grid/grid_binding.h"

#include <QtGlobal>
#include <cmath>

#include "database/error_report.h"
#include "grid/grid_presets.h"
#include "database/db_session.h"
#include "platform/error_log.h"
#include "platform/notifier.h"
#include "touch/terminal_look.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kDeleteKey = 46;  // the original grid's key code of Delete
constexpr int kEnterKey = 13;

// argMaxLength nines: 4 gives 9999. Without a length the grid's own range stands (11 digits).
double Nines(int length) {
    if (length <= 0) length = 11;
    length = std::min(length, 15);
    return std::pow(10.0, length) - 1;
}

// Converts header row text ("-1000", "-999") to a row number; anything else is the first header row.
int HeaderRow(const QString& text) {
    bool ok = false;
    const int row = text.trimmed().toInt(&ok);
    return ok ? row : GridAddress::HeaderRow1;
}

// Whether a failed statement left the link to the server broken (the provider's generic failure of the
// original, which includes a lost connection): the connection is closed, or it no longer answers.
bool LinkLost(DbSession& session) {
    if (!session.isOpen()) return true;
    DbError probeError;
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
    if (mSPR) disconnect(mSPR, nullptr, this, nullptr);
    mSPR = grid;
    if (mSPR) connect(mSPR, &GridWidget::KeyDown, this, &GridBinding::onKeyDown);
}

// ---- layout

void GridBinding::SetInit(int argMaxRow, int argMaxCol, int argRowHeight, int argOperationMode, int argFontSize,
                        bool argFontBold, bool argHeadInit, bool argUserColAction, const QString& argColHeaderRows,
                        bool argColUserResize) {
    // The grid starts without rows whatever argMaxRow asks for: rows come from SetbindRS.
    Q_UNUSED(argMaxRow);
    if (!mSPR) return;
    GridWidget& grid = *mSPR;
    grid.suspendRedraw();

    // 1. Clear the grid.
    grid.setRowCount(0);
    grid.setColumnCount(0);

    // 2. Header rows and operation mode.
    bool ok = false;
    const int headerRows = argColHeaderRows.trimmed().toInt(&ok);
    grid.setHeaderRowCount(ok && headerRows >= 1 ? headerRows : 1);
    grid.setOperationMode(argOperationMode);

    // 3. Colours.
    grid.setHeaderColors(GridColor::HeaderBack, GridColor::HeaderShadow, GridColor::HeaderText);
    grid.setGridLineColor(GridColor::Lines);
    grid.setSelectionColors(kGridSelectionBack, kGridSelectionText);
    grid.setBackColor(GridBlock(GridAddress::All, GridAddress::All), GridColor::White);

    // 4. Scroll bars (shown when needed).
    grid.setScrollBarThickness(40);

    // 5. Editing and header behaviour.
    grid.setUserColumnResize(argColUserResize);
    grid.setUserSort(argUserColAction);

    // 6. Size: the columns, the row header column, the row height.
    grid.setColumnCount(std::max(argMaxCol, 0));
    grid.setRowCount(0);
    grid.setColWidth(GridAddress::RowHeader, 5);
    grid.setRowHeightPoints(GridAddress::All, argRowHeight);

    // 7. The font of the whole grid.
    grid.setGridFont(kUiFontFamily, argFontSize, argFontBold);

    // 8. The first header row, in the size of the cells (12 at the least), so captions read from as far as the
    // rows they name.
    if (argHeadInit) {
        const GridBlock header(GridAddress::All, GridAddress::HeaderRow1);
        grid.setFontSize(header, std::max(argFontSize, 12));
        grid.setFontBold(header, true);
        grid.setRowHeightPoints(GridAddress::HeaderRow1, argRowHeight);
    }

    // 9./10. Cell borders are the grid lines; Tab and Enter move inside the grid (GridWidget).
    grid.resumeRedraw();
}

void GridBinding::SetColType(int argCol, const QString& argHeadName, const QString& argColID, int argColWidth,
                           int argCellType, int argMaxLength, int argDecPlaces, bool argShowSep, int argHalign,
                           int argValign, bool argColHidden, bool argLock, bool argPopup, bool argMultiLine,
                           const QString& argSpreadHeader) {
    if (!mSPR) return;
    GridWidget& grid = *mSPR;
    const GridBlock column(argCol, GridAddress::All);

    // 1. Caption.
    grid.setText(argCol, HeaderRow(argSpreadHeader), argHeadName);

    // 2. Identifier, hidden flag, width, cell type.
    grid.setColumnId(argCol, argColID);
    grid.setColHidden(argCol, argColHidden);
    grid.setColWidth(argCol, argColWidth);
    grid.setCellType(column, argCellType);

    // 3. Type settings.
    if (argCellType == CellType::Number) {
        grid.setNumberFormat(column, Nines(argMaxLength), argDecPlaces, argShowSep);
    } else if (argCellType == CellType::Edit) {
        grid.setEditFormat(column, argMaxLength, argMultiLine);
    } else if (argCellType == CellType::Time) {
        grid.setTime24(column, true);
    }

    // 4. Alignment.
    grid.setHAlign(column, argHalign);
    grid.setVAlign(column, argValign);

    // 5. Background: green wins over yellow.
    QRgb back = GridColor::White;
    if (!argLock) back = GridColor::Editable;
    if (argPopup) back = GridColor::Popup;
    grid.setBackColor(column, back);

    // 6. Lock.
    grid.setLocked(column, argLock);
}

void GridBinding::setUp(const GridSetup& setup) {
    SetInit(0, setup.columns, setup.rowHeight, setup.operationMode, setup.fontSize, setup.bold, true, setup.headerSort,
            QString::number(setup.headerRows), setup.userResize);
}

void GridBinding::setColumn(int col, const GridColumn& column) {
    SetColType(col, column.header, column.columnId(), column.width, column.type, column.maxLength, column.decimals,
               column.separator, column.align, column.valign, column.hidden, column.locked, column.popup,
               column.multiLine, QString::number(column.headerRow));
}

void GridBinding::setColumns(const QList<GridColumn>& columns) {
    for (int i = 0; i < columns.size(); ++i) setColumn(i + 1, columns[i]);
}

void GridBinding::spanCells(const QString& argColID, int argRow, const QString& argStr, const QString& argSpreadHeader,
                           const QString& argROW2) {
    if (!mSPR) return;
    const int col = argColID.trimmed().toInt();
    const int row = HeaderRow(argSpreadHeader);
    bool ok = false;
    int rows = argROW2.trimmed().toInt(&ok);
    if (!ok || rows < 1) rows = 1;
    mSPR->addSpan(col, row, std::max(argRow, 1), rows);
    mSPR->setText(col, row, argStr);
}

// ---- binding

int GridBinding::bindRows(const DbStatement& argSql, const QString& argCaption) {
    Notify().setBusy(true);
    DbSession& session = DbSession::instance();
    if (!session.isOpen()) {
        Notify().setBusy(false);
        return -99;
    }

    DbError error;
    std::optional<DbResult> result;
    if (session.useDefaultDatabase(&error)) result = session.fetch(argSql, &error);
    if (!result) {
        Notify().setBusy(false);
        if (LinkLost(session)) DbOpen();
        WriteErrorLog(error, QString(), argCaption);
        return 0;
    }

    int rows = 0;
    if (mSPR) {
        mSPR->suspendRedraw();
        mSPR->setRowCount(0);
        mSPR->bindRows(result->rows());
        mSPR->resumeRedraw();
        rows = mSPR->rowCount();
    }
    Notify().setBusy(false);
    return rows;
}

// ---- cells

QString GridBinding::TextWithColID(const QString& ColID, int Row) const {
    const int col = columnOf(ColID);
    return col > 0 ? mSPR->text(col, Row) : QString();
}

void GridBinding::SetTextWithColID(const QString& ColID, int Row, const QString& argValue) {
    const int col = columnOf(ColID);
    if (col > 0) mSPR->setText(col, Row, argValue);
}

QVariant GridBinding::ValueWithColID(const QString& ColID, int Row) const {
    const int col = columnOf(ColID);
    if (col == 0) return QString();
    const int type = mSPR->cellType(col, Row);
    if ((type == CellType::Currency || type == CellType::Number) && mSPR->text(col, Row).isEmpty()) return 0;
    return mSPR->value(col, Row);
}

void GridBinding::SetValueWithColID(const QString& ColID, int Row, const QVariant& argValue) {
    const int col = columnOf(ColID);
    if (col > 0) mSPR->setValue(col, Row, GridWidget::valueText(argValue));
}

QString GridBinding::GetCellText(const QString& argID, int argRow) const {
    const int col = columnOf(argID);
    if (col == 0) return QString();
    switch (mSPR->cellType(col, argRow)) {
        case CellType::Date:
        case CellType::Edit:
        case CellType::Combo:
            return mSPR->text(col, argRow);
        case CellType::CheckBox:
        case CellType::Number:
            return mSPR->value(col, argRow);
        default:
            return QString();
    }
}

void GridBinding::SetCellText(const QString& argID, int argRow, const QString& argValue) {
    const int col = columnOf(argID);
    if (col == 0) return;
    switch (mSPR->cellType(col, argRow)) {
        case CellType::Edit:
            mSPR->setText(col, argRow, argValue);
            break;
        case CellType::Button:
            mSPR->setButtonCaption(GridBlock(col, argRow), argValue);
            break;
        case CellType::Number:
            mSPR->setValue(col, argRow, NumberText(argValue));
            break;
        default:
            break;
    }
}

QString GridBinding::textAt(int Col, int Row) const {
    return mSPR ? mSPR->text(Col, Row) : QString();
}

void GridBinding::setBackColor(int Col, int Col2, int Row, int Row2, QRgb argColor) {
    if (!mSPR) return;
    mSPR->suspendRedraw();
    mSPR->setBackColor(GridBlock(Col, Col2, Row, Row2), argColor);
    mSPR->resumeRedraw();
}

void GridBinding::setForeColor(int Col, int Row, QRgb argColor) {
    if (!mSPR) return;
    mSPR->suspendRedraw();
    mSPR->setForeColor(GridBlock(Col, Row), argColor);
    mSPR->resumeRedraw();
}

void GridBinding::setComboList(int Col, int Row, const QString& argList, int argWidth) {
    if (!mSPR) return;
    mSPR->suspendRedraw();
    if (!argList.trimmed().isEmpty()) mSPR->setComboList(GridBlock(Col, Row), argList.split(u'\t', Qt::SkipEmptyParts));
    if (argWidth > 0) mSPR->setComboWidth(GridBlock(Col, Row), argWidth);
    mSPR->resumeRedraw();
}

void GridBinding::setActiveCell(int Col, int Row) {
    if (mSPR) mSPR->setActiveCell(Col, Row);
}

// ---- row editing

void GridBinding::markRowChanged(int& argKeyAscii, int argRow, QObject* argForm) {
    Q_UNUSED(argForm);
    if (!mSPR) return;
    if (argKeyAscii != 0) {
        if (argKeyAscii == kEnterKey) return;
        if (mSPR->rowCount() == 0) return;
    }
    if (argRow < 1 || argRow > mSPR->rowCount()) return;
    if (mSPR->text(GridAddress::RowHeader, argRow) != kNewRowMark)
        mSPR->setText(GridAddress::RowHeader, argRow, kChangedRowMark);
}

void GridBinding::copyRow(int argRow, int& argBlankCol) {
    if (!mSPR) return;
    if (argRow <= 0 || argRow > mSPR->rowCount()) return;
    GridWidget& grid = *mSPR;
    // The caller made row argRow the active row (SetFocus); the copy goes directly below it.
    const int copy = argRow + 1;
    grid.insertRows(copy, 1);
    grid.setText(GridAddress::RowHeader, copy, kNewRowMark);
    for (int col = 1; col <= grid.columnCount(); ++col) grid.setText(col, copy, grid.text(col, argRow));
    if (argBlankCol > 0) grid.setText(argBlankCol, copy, QString());
    grid.setActiveCell(1, copy);
    grid.editActiveCell();
}

// ---- inquiries

int GridBinding::rowCount() const {
    return mSPR ? mSPR->rowCount() : 0;
}

int GridBinding::columnCount() const {
    return mSPR ? mSPR->columnCount() : 0;
}

int GridBinding::activeRow() const {
    return mSPR ? mSPR->activeRow() : 0;
}

int GridBinding::activeColumn() const {
    return mSPR ? mSPR->activeColumn() : 0;
}

int GridBinding::columnOf(const QString& columnId) const {
    if (!mSPR) return 0;
    const int col = mSPR->columnOf(columnId);
    if (col == 0) qWarning("GridBinding: no column carries the identifier \"%s\"", qUtf8Printable(columnId));
    return col;
}

void GridBinding::onKeyDown(int keyCode, Qt::KeyboardModifiers modifiers) {
    Q_UNUSED(modifiers);
    if (!mSPR || (keyCode != kDeleteKey && keyCode != Qt::Key_Delete)) return;
    const int col = mSPR->activeColumn();
    const int row = mSPR->activeRow();
    if (col < 1 || row < 1) return;
    if (mSPR->isLocked(col, row) || mSPR->isEditing()) return;
    mSPR->setValue(col, row, QString());
}

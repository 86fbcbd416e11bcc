/*
 * Lists employees in a touch grid and hands back the one picked. The constructor builds the grid
 * and keys once; refill then replaces the rows before each use, and choose copies the active row
 * into chosen_ before accepting. Closing rejects and leaves chosen_ as refill reset it.
 */
#include "quality/inspector_dialog.h"

#include <algorithm>

#include "grid/grid_presets.h"
#include "quality/entry_dialog.h"
#include "touch/design_layout.h"
#include "touch/touch_button.h"

using namespace Qt::StringLiterals;
using namespace Inspection;

namespace {

const QString kName = u"frm_S_jaju_employee"_s;
constexpr QSize kWindow(6330, 9060);

}  // namespace

InspectorDialog::InspectorDialog(QWidget* parent) : QDialog(parent) {
    DesignLayout* layout = DialogWindow::SetUp(this, kName, kWindow);
    auto* ss = new GridWidget(this);
    ss->setObjectName(u"ss"_s);
    layout->placeTwips(ss, 225, 240, 5880, 6840);
    TouchButton* saveKey = DialogWindow::AddKey(this, layout, u"cmdSave"_s, u"등록"_s, 630, 7320);
    TouchButton* closeKey = DialogWindow::AddKey(this, layout, u"Command14"_s, u"닫기"_s, 3480, 7320);
    connect(saveKey, &QPushButton::clicked, this, &InspectorDialog::choose);
    connect(closeKey, &QPushButton::clicked, this, &QDialog::reject);

    // The binding needs its grid before setUpColumns works through it.
    spread_.attach(ss);
    setUpColumns();
    ss->setZoom(DialogWindow::Zoom(this, kWindow));
}

void InspectorDialog::refill(const DbResult& employees) {
    GridWidget* ss = spread_.grid();
    ss->suspendRedraw();
    ss->setRowCount(0);
    ss->bindRows(employees.rows());
    ss->resumeRedraw();
    // Grid rows count from 1, so row 1 is the first employee; an empty list has no cell to
    // activate.
    if (spread_.rowCount() > 0) spread_.setActiveCell(spread_.column(kEmployeeNumber), 1);
    chosen_ = {};
}

void InspectorDialog::setUpColumns() {
    spread_.setUp(DialogGrid(3));
    spread_.setColumns({
        {.header = kEmployeeIdx.text(), .maxLength = 60, .hidden = true},
        {.header = kEmployeeNumber.text(), .width = 18, .maxLength = 60},
        {.header = kEmployeeName.text(), .width = 18, .maxLength = 60, .wraps = true},
    });
}

void InspectorDialog::choose() {
    // The first row stays the chosen one until another is touched; an empty list chooses nobody.
    const int row = spread_.rowCount() == 0 ? 0 : std::max(spread_.activeRow(), 1);
    // Row 0 stands for nobody. With three employees and an active row of 0, max(0, 1) picks row 1;
    // with none, row stays 0 and an empty Inspector results.
    chosen_ = row > 0 ? Inspector{spread_.text(kEmployeeNumber, row), spread_.text(kEmployeeName, row)} : Inspector{};
    accept();
}

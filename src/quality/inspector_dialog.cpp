#include "quality/inspector_dialog.h"

#include <algorithm>

#include "grid/grid_presets.h"
#include "quality/entry_dialog.h"
#include "quality/inspection_saving.h"
#include "quality/inspection_screen.h"
#include "touch/design_layout.h"
#include "touch/touch_button.h"
#include "touch/touch_label.h"

using namespace Qt::StringLiterals;

namespace {

const QString kName = u"frm_S_jaju_employee"_s;
constexpr QSize kWindow(6330, 9060);
const QString kNumber = u"사번"_s;
const QString kEmployeeName = u"작업자명"_s;

}  // namespace

InspectorDialog::InspectorDialog(InspectionScreen* inspection) : QDialog(inspection), inspection_(inspection) {
    DesignLayout* layout = EntryDialog::Setup(this, kName, kWindow);
    ss = new GridWidget(this);
    ss->setObjectName(u"ss"_s);
    layout->placeTwips(ss, 225, 240, 5880, 6840);
    cmdSave = EntryDialog::AddKey(this, layout, u"cmdSave"_s, u"등록"_s, 630, 7320);
    Command14 = EntryDialog::AddKey(this, layout, u"Command14"_s, u"닫기"_s, 3480, 7320);
    connect(cmdSave, &QPushButton::clicked, this, &InspectorDialog::cmdSave_Click);
    connect(Command14, &QPushButton::clicked, this, &QDialog::reject);

    Spread.attach(ss);
    lsGridInit();
    ss->setZoom(EntryDialog::Zoom(this, kWindow));
    if (Spread.bindRows(Inspection::InspectorListQuery(), kName) > 0) Spread.setActiveCell(Spread.columnOf(kNumber), 1);
}

void InspectorDialog::lsGridInit() {
    Spread.setUp(DialogGrid(3));
    Spread.setColumns({
        {.header = u"idx"_s, .maxLength = 60, .hidden = true},
        {.header = kNumber, .width = 18, .maxLength = 60},
        {.header = kEmployeeName, .width = 18, .maxLength = 60},
    });
}

void InspectorDialog::cmdSave_Click() {
    // The first row stays the chosen one until another is touched; an empty list chooses nobody.
    const int row = Spread.rowCount() == 0 ? 0 : std::max(Spread.activeRow(), 1);
    inspection_->setInspector(row > 0 ? Spread.TextWithColID(kNumber, row) : QString(),
                              row > 0 ? Spread.TextWithColID(kEmployeeName, row) : QString());
    accept();
}

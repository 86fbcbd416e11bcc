#include "quality/defect_dialog.h"

#include "grid/grid_presets.h"
#include "quality/entry_dialog.h"
#include "quality/row_action.h"
#include "platform/clock.h"
#include "database/db_session.h"
#include "touch/design_layout.h"
#include "platform/diagnostics.h"
#include "touch/touch_button.h"

using namespace Qt::StringLiterals;

namespace {

const QString kName = u"frm_S_badqty"_s;
constexpr QSize kWindow(13335, 9060);
const QString kQuantity = u"수량"_s;

}  // namespace

DefectDialog::DefectDialog(const std::optional<RunningJob::Job>& job, QWidget* parent) : QDialog(parent) {
    if (job && !job->jobNumber.isEmpty()) {
        shown_ = *job;
        jobNumber_ = shown_.jobNumber;
    }
    buildControls();
    Spread.attach(ss);
    lsGridInit();
    lsQuery();
}

void DefectDialog::buildControls() {
    DesignLayout* layout = EntryDialog::Setup(this, kName, kWindow);
    ss = new GridWidget(this);
    ss->setObjectName(u"ss"_s);
    layout->placeTwips(ss, 240, 240, 12840, 6840);
    ss->setZoom(EntryDialog::Zoom(this, kWindow));
    cmdSave = EntryDialog::AddKey(this, layout, u"cmdSave"_s, u"등록"_s, 8520, 7320);
    Command14 = EntryDialog::AddKey(this, layout, u"Command14"_s, u"닫기"_s, 10860, 7320);

    connect(ss, &GridWidget::Click, this, &DefectDialog::ss_Click);
    connect(cmdSave, &QPushButton::clicked, this, &DefectDialog::cmdSave_Click);
    connect(Command14, &QPushButton::clicked, this, &QDialog::reject);
}

void DefectDialog::lsGridInit() {
    Spread.setUp(DialogGrid(8));
    Spread.setColumns({
        {.header = u"idx"_s, .maxLength = 60, .hidden = true},
        {.header = u"생산실적순번"_s, .width = 15, .hidden = true},
        {.header = u"공정코드"_s, .width = 15, .hidden = true},
        {.header = u"제품코드"_s, .width = 8, .hidden = true},
        {.header = u"부적합코드"_s, .width = 10, .align = GridAlign::Centre, .hidden = true},
        {.header = u"부적합명"_s, .width = 30},
        // Ten nines: the grid takes every 32-bit count the keypad can deliver.
        CountColumn(kQuantity, 15, 10, true),
        {.header = u"비고"_s, .width = 40, .maxLength = 60, .locked = false},
    });
}

void DefectDialog::lsQuery() {
    // Without a job the empty job number would match stray rows that belong to no job.
    if (jobNumber_.isEmpty()) return;
    Spread.bindRows(DefectEntry::Query(jobNumber_, shown_.processCode, shown_.productCode), kName);
}

void DefectDialog::ss_Click(int col, int row) {
    EntryDialog::EnterAmount(this, Spread, kQuantity, col, row);
}

QList<DefectEntry::Row> DefectDialog::gridRows() const {
    QList<DefectEntry::Row> rows;
    for (int row = 1; row <= Spread.rowCount(); ++row) {
        rows.append({
            .idx = Spread.TextWithColID(u"idx"_s, row),
            .jobNumber = Spread.TextWithColID(u"생산실적순번"_s, row),
            .processCode = Spread.TextWithColID(u"공정코드"_s, row),
            .productCode = Spread.TextWithColID(u"제품코드"_s, row),
            .defectCode = Spread.TextWithColID(u"부적합코드"_s, row),
            .quantity = AmountOf(Spread.ValueWithColID(kQuantity, row)),
            .quantityShown = Spread.TextWithColID(kQuantity, row),
            .remark = Spread.TextWithColID(u"비고"_s, row),
        });
    }
    return rows;
}

void DefectDialog::cmdSave_Click() {
    if (jobNumber_.isEmpty()) {
        EntryDialog::RefuseWithoutJob();
        return;
    }
    const std::optional<DefectEntry::Save> save =
        DefectEntry::BuildSave(gridRows(), jobNumber_, shown_.equipmentCode, TerminalClock::now());
    if (!save) {
        EntryDialog::RefuseTooLarge(u"불량 수량의 합계가"_s);
        return;
    }
    // A failed save has been shown and logged; the dialog stays open with the operator's entries.
    const bool saved = DbExecuteBatch(save->statements, kName);
    LogSave(u"defect save"_s, jobNumber_, saved, u"defects "_s + QString::number(save->total));
    if (!saved) return;
    savedTotal_ = save->total;
    accept();
}

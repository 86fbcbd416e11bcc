/*
 * Shows the defect quantities of one job in a grid and saves them. The constructor sets up the
 * columns before it loads the rows into them. Saving reads the rows back by column, has BuildSave
 * turn them into statements and hands those to the base dialog to write.
 */
#include "quality/defect_dialog.h"

#include "grid/grid_presets.h"
#include "platform/clock.h"
#include "quality/defect_entry.h"

using namespace Qt::StringLiterals;
using namespace DefectEntry;

DefectDialog::DefectDialog(const std::optional<RunningJob::Job>& job, QWidget* parent)
    : EntryDialog({.name = u"frm_S_badqty"_s,
                   .window = QSize(13335, 9060),
                   .grid = QRect(240, 240, 12840, 6840),
                   .saveKeyLeft = 8520,
                   .amount = kQuantity},
                  job, parent) {
    setUpColumns();
    fill();
}

// Each load forgets the total of an earlier save; without a job, an empty statement stands in for
// the query.
void DefectDialog::fill() {
    savedTotal_.reset();
    loadRows(job() ? Query(jobNumber(), job()->processCode, job()->productCode) : DbStatement());
}

// The hidden columns carry the keys that save() reads back to address the stored rows.
void DefectDialog::setUpColumns() {
    grid().setUp(DialogGrid(8));
    grid().setColumns({
        {.header = kIdx.text(), .maxLength = 60, .hidden = true},
        {.header = kJobNumber.text(), .width = 15, .hidden = true},
        {.header = kProcessCode.text(), .width = 15, .hidden = true},
        {.header = kProductCode.text(), .width = 8, .hidden = true},
        {.header = kDefectCode.text(), .width = 10, .align = GridAlign::Centre, .hidden = true},
        {.header = kDefectName.text(), .width = 30, .wraps = true},
        // Ten nines: the grid takes every 32-bit count the keypad can deliver.
        CountColumn(kQuantity.text(), 15, 10, true),
        {.header = kRemark.text(), .width = 40, .maxLength = 60, .locked = false},
    });
}

void DefectDialog::save() {
    const QList<Row> rows = readRows([this](int row) {
        return Row{
            .idx = grid().text(kIdx, row),
            .jobNumber = grid().text(kJobNumber, row),
            .processCode = grid().text(kProcessCode, row),
            .productCode = grid().text(kProductCode, row),
            .defectCode = grid().text(kDefectCode, row),
            .quantity = amountAt(row),
            .quantityShown = amountShownAt(row),
            .remark = grid().text(kRemark, row),
        };
    });
    // The sum is checked before anything is written, so a refused save leaves the database as it
    // was.
    const std::optional<Save> built = BuildSave(rows, jobNumber(), job()->equipmentCode, TerminalClock::now());
    if (!built) {
        RefuseTooLarge(u"불량 수량의 합계가"_s);
        return;
    }
    // A failed write leaves the earlier total standing: after a saved 5, a failed 7 still reports
    // 5.
    if (write(built->statements, u"defect save"_s, u"defects "_s + QString::number(built->total)))
        savedTotal_ = built->total;
}

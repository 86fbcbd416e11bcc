#include "quality/downtime_dialog.h"

#include <QLabel>

#include "grid/grid_presets.h"
#include "platform/clock.h"
#include "quality/downtime_entry.h"

using namespace Qt::StringLiterals;
using namespace DowntimeEntry;

DowntimeDialog::DowntimeDialog(const std::optional<RunningJob::Job>& job, QWidget* parent)
    : EntryDialog({.name = u"frm_S_bigadong2"_s,
                   .window = QSize(7815, 9060),
                   .grid = QRect(120, 240, 7560, 6840),
                   .saveKeyLeft = 3120,
                   .amount = kMinutes},
                  job, parent) {
    showJobFields();
    setUpColumns();
    if (!jobNumber().isEmpty()) loadRows(Query(jobNumber(), job->productCode));
}

// The running screen's job as it was when the dialog opened, in hidden fields of the plant's names; the save
// uses the copy itself.
void DowntimeDialog::showJobFields() {
    const auto hidden = [this](const QString& name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        label->hide();
    };
    const RunningJob::Job shown = job().value_or(RunningJob::Job{});
    hidden(u"lblProduct_code"_s, shown.productCode);
    hidden(u"lblOp_seq_sub"_s, shown.jobNumber);
    hidden(u"lblprocess_code"_s, shown.processCode);
    hidden(u"lblEquipment_code"_s, shown.equipmentCode);
    hidden(u"lblEmployee_su"_s, job() ? RunningJob::WorkersShown(shown.workers) : QString());
}

void DowntimeDialog::setUpColumns() {
    grid().setUp(DialogGrid(6));
    grid().setColumns({
        {.header = kIdx.text(), .maxLength = 60, .hidden = true},
        {.header = kJobNumber.text(), .width = 15, .hidden = true},
        {.header = kProductCode.text(), .width = 8, .hidden = true},
        {.header = kDowntimeCode.text(), .width = 10, .align = GridAlign::Centre, .hidden = true},
        {.header = kDowntimeName.text(), .width = 25},
        // Ten nines: the grid takes every 32-bit count the keypad can deliver.
        CountColumn(kMinutes.text(), 15, 10, true),
    });
}

void DowntimeDialog::save() {
    const QList<Row> rows = readRows([this](int row) {
        return Row{
            .idx = grid().text(kIdx, row),
            .jobNumber = grid().text(kJobNumber, row),
            .productCode = grid().text(kProductCode, row),
            .downtimeCode = grid().text(kDowntimeCode, row),
            .minutes = amountAt(row),
            .minutesShown = amountShownAt(row),
        };
    });
    // A worker count not entered, or beyond 32 bits, is written as 0.
    const Job written{.equipmentCode = job()->equipmentCode,
                      .workers = job()->workers ? RunningJob::CountOf(*job()->workers) : 0};
    const std::optional<QList<DbStatement>> statements = BuildSave(rows, written, TerminalClock::now());
    if (!statements) {
        RefuseTooLarge(u"비가동 시간(분)이"_s);
        return;
    }
    // Without downtime codes there is nothing to write, and closing is all a save can do.
    if (statements->isEmpty()) {
        accept();
        return;
    }
    write(*statements, u"downtime save"_s, u"equipment "_s + written.equipmentCode);
}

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
    for (const QString& name : {u"lblProduct_code"_s, u"lblOp_seq_sub"_s, u"lblprocess_code"_s, u"lblEquipment_code"_s,
                                u"lblEmployee_su"_s}) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->hide();
        jobFields_.append(label);
    }
    setUpColumns();
    fill();
}

void DowntimeDialog::fill() {
    showJobFields();
    loadRows(job() ? Query(jobNumber(), job()->productCode) : DbStatement());
}

// The running screen's job as it was when the dialog opened, in hidden fields of the plant's names; the save
// uses the copy itself.
void DowntimeDialog::showJobFields() {
    const RunningJob::Job shown = job().value_or(RunningJob::Job{});
    const QStringList texts{shown.productCode, shown.jobNumber, shown.processCode, shown.equipmentCode,
                            job() ? RunningJob::WorkersShown(shown.workers) : QString()};
    for (int i = 0; i < jobFields_.size(); ++i) jobFields_[i]->setText(texts[i]);
}

void DowntimeDialog::setUpColumns() {
    grid().setUp(DialogGrid(6));
    grid().setColumns({
        {.header = kIdx.text(), .maxLength = 60, .hidden = true},
        {.header = kJobNumber.text(), .width = 15, .hidden = true},
        {.header = kProductCode.text(), .width = 8, .hidden = true},
        {.header = kDowntimeCode.text(), .width = 10, .align = GridAlign::Centre, .hidden = true},
        {.header = kDowntimeName.text(), .width = 25, .wraps = true},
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

#include "quality/downtime_dialog.h"

#include <QLabel>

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

const QString kName = u"frm_S_bigadong2"_s;
constexpr QSize kWindow(7815, 9060);
const QString kMinutes = u"분"_s;

}  // namespace

DowntimeDialog::DowntimeDialog(const std::optional<RunningJob::Job>& job, QWidget* parent)
    : QDialog(parent), shown_(job) {
    buildControls();
    Spread.attach(ss);
    copyJob();
    lsGridInit();
    lsQuery();
}

void DowntimeDialog::buildControls() {
    DesignLayout* layout = EntryDialog::Setup(this, kName, kWindow);
    ss = new GridWidget(this);
    ss->setObjectName(u"ss"_s);
    layout->placeTwips(ss, 120, 240, 7560, 6840);
    ss->setZoom(EntryDialog::Zoom(this, kWindow));
    cmdSave = EntryDialog::AddKey(this, layout, u"cmdSave"_s, u"등록"_s, 3120, 7320);
    Command14 = EntryDialog::AddKey(this, layout, u"Command14"_s, u"닫기"_s, 5460, 7320);

    const auto hidden = [this](const QString& name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->hide();
        return label;
    };
    lblProduct_code = hidden(u"lblProduct_code"_s);
    lblOp_seq_sub = hidden(u"lblOp_seq_sub"_s);
    lblprocess_code = hidden(u"lblprocess_code"_s);
    lblEquipment_code = hidden(u"lblEquipment_code"_s);
    lblEmployee_su = hidden(u"lblEmployee_su"_s);

    connect(ss, &GridWidget::Click, this, &DowntimeDialog::ss_Click);
    connect(cmdSave, &QPushButton::clicked, this, &DowntimeDialog::cmdSave_Click);
    connect(Command14, &QPushButton::clicked, this, &QDialog::reject);
}

void DowntimeDialog::copyJob() {
    if (!shown_) return;
    lblProduct_code->setText(shown_->productCode);
    lblOp_seq_sub->setText(shown_->jobNumber);
    lblprocess_code->setText(shown_->processCode);
    lblEquipment_code->setText(shown_->equipmentCode);
    lblEmployee_su->setText(RunningJob::WorkersShown(shown_->workers));
}

void DowntimeDialog::lsGridInit() {
    Spread.setUp(DialogGrid(6));
    Spread.setColumns({
        {.header = u"idx"_s, .maxLength = 60, .hidden = true},
        {.header = u"생산실적순번"_s, .width = 15, .hidden = true},
        {.header = u"제품코드"_s, .width = 8, .hidden = true},
        {.header = u"비가동코드"_s, .width = 10, .align = GridAlign::Centre, .hidden = true},
        {.header = u"비가동명"_s, .width = 25},
        // Ten nines: the grid takes every 32-bit count the keypad can deliver.
        CountColumn(kMinutes, 15, 10, true),
    });
}

void DowntimeDialog::lsQuery() {
    // Without a job the empty job number would match stray rows that belong to no job.
    if (!shown_ || shown_->jobNumber.isEmpty()) return;
    Spread.bindRows(DowntimeEntry::Query(shown_->jobNumber, shown_->productCode), kName);
}

void DowntimeDialog::ss_Click(int col, int row) {
    EntryDialog::EnterAmount(this, Spread, kMinutes, col, row);
}

QList<DowntimeEntry::Row> DowntimeDialog::gridRows() const {
    QList<DowntimeEntry::Row> rows;
    for (int row = 1; row <= Spread.rowCount(); ++row) {
        rows.append({
            .idx = Spread.TextWithColID(u"idx"_s, row),
            .jobNumber = Spread.TextWithColID(u"생산실적순번"_s, row),
            .productCode = Spread.TextWithColID(u"제품코드"_s, row),
            .downtimeCode = Spread.TextWithColID(u"비가동코드"_s, row),
            .minutes = AmountOf(Spread.ValueWithColID(kMinutes, row)),
            .minutesShown = Spread.TextWithColID(kMinutes, row),
        });
    }
    return rows;
}

void DowntimeDialog::cmdSave_Click() {
    const QString jobNumber = shown_ ? shown_->jobNumber : QString();
    if (jobNumber.isEmpty()) {
        EntryDialog::RefuseWithoutJob();
        return;
    }
    // A worker count not entered, or beyond 32 bits, is written as 0.
    const DowntimeEntry::Job job{.equipmentCode = shown_->equipmentCode,
                                 .workers = shown_->workers ? RunningJob::CountOf(*shown_->workers) : 0};
    const std::optional<QList<DbStatement>> statements =
        DowntimeEntry::BuildSave(gridRows(), job, TerminalClock::now());
    if (!statements) {
        EntryDialog::RefuseTooLarge(u"비가동 시간(분)이"_s);
        return;
    }
    // Without downtime codes there is nothing to write, and closing is all a save can do.
    if (statements->isEmpty()) {
        accept();
        return;
    }
    const bool saved = DbExecuteBatch(*statements, kName);
    LogSave(u"downtime save"_s, jobNumber, saved, u"equipment "_s + job.equipmentCode);
    if (!saved) return;
    accept();
}

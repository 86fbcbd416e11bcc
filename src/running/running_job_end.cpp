#include "running/running_job_screen.h"

#include "database/db_session.h"
#include "database/tables.h"
#include "grid/grid_presets.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "running/job_end.h"
#include "running/material_lots.h"
#include "running/running_job.h"
#include "touch/message_dialogs.h"

using namespace Qt::StringLiterals;
using namespace RunningJob;

// The running job's material grid, its lot proposal and the job end.

namespace {

const QString kCaption = u"작업지시목록"_s;

// In the order of the bill of materials query, whose rows are bound by position.
const QList<GridColumn>& materialColumns() {
    using namespace MaterialColumn;
    static const QList<GridColumn> columns = {
        {.header = u"제품코드"_s, .id = kMaterialCode, .width = 6, .hidden = true},
        {.header = u"차종명"_s, .id = kCarName, .width = 12},
        {.header = u"구분"_s, .id = kKind, .width = 8},
        {.header = u"품번"_s, .id = kPartNumber, .width = 32},
        {.header = u"Rev.No"_s, .id = kRevision, .width = 8, .hidden = true},
        {.header = u"품명"_s, .id = kName, .width = 35, .wraps = true},
        {.header = u"usage"_s, .id = kUsage, .width = 7, .align = GridAlign::Right},
        {.header = u"LOT NO"_s, .id = kLotNo, .width = 25, .popup = true},
        CountColumn(u"LOT\n재고"_s, 12, 9, false, kLotStock),
        CountColumn(u"투입수량"_s, 12, 9, true, kInputQuantity),
        {.header = u"단위"_s, .id = kUnit, .width = 6, .align = GridAlign::Centre},
    };
    return columns;
}

}  // namespace

void RunningJobScreen::setUpMaterialGrid() {
    materialGrid_.setUp(ListGrid(11));
    materialGrid_.setColumns(materialColumns());
}

void RunningJobScreen::refreshMaterialLots() {
    refreshLots(false);
}

void RunningJobScreen::loadMaterials(bool tempRealLot, bool lotStockKept) {
    bill_.clear();
    lotStockKept_ = lotStockKept;
    // The other party's temporary lot table is read only while it exists.
    if (job_) {
        if (const std::optional<DbResult> bill =
                DbQuery(BillOfMaterialsQuery(job_->productCode, job_->jobNumber, tempRealLot), kCaption))
            bill_ = bill->rows();
    }
    refreshMaterialLots();
}

// The grid as the bill of materials gives it, one row per material.
void RunningJobScreen::fillMaterialGrid() {
    materialView_->suspendRedraw();
    materialView_->setRowCount(0);
    materialView_->bindRows(bill_);
    materialView_->resumeRedraw();
    const QList<MaterialRow> rows = materialRows();
    const QList<int> repeated = RepeatedMaterialRows(rows);
    for (auto row = repeated.crbegin(); row != repeated.crend(); ++row) materialView_->deleteRows(*row);
    const QList<MaterialRow> merged = OneRowPerMaterial(rows);
    for (int row = 1; row <= merged.size(); ++row) {
        if (materialGrid_.value(MaterialColumn::kUsage, row).toDouble() != merged[row - 1].usage)
            materialGrid_.setText(MaterialColumn::kUsage, row, QString::number(merged[row - 1].usage, 'g', 17));
    }
}

QList<MaterialRow> RunningJobScreen::materialRows() {
    QList<MaterialRow> rows;
    for (int row = 1; row <= materialGrid_.rowCount(); ++row) {
        MaterialRow material;
        material.productCode = materialGrid_.text(MaterialColumn::kMaterialCode, row);
        material.usage = materialGrid_.value(MaterialColumn::kUsage, row).toDouble();
        material.lotNo = materialGrid_.text(MaterialColumn::kLotNo, row);
        rows.append(material);
    }
    return rows;
}

void RunningJobScreen::refreshLots(bool withTotals) {
    fillMaterialGrid();
    proposalRefusal_.clear();
    const QList<MaterialRow> rows = materialRows();
    // Without a job every count is 0.
    const Job job = job_.value_or(Job());
    const double increase =
        double(CountOf(job.good)) - CountOf(job.goodBooked) + CountOf(job.bad) - CountOf(job.badBooked);
    // A bill of materials whose requirement no ledger row can hold proposes nothing; the job end says why.
    if (const QString material = MaterialBeyondRange(rows, increase); !jobEnded_ && !material.isEmpty())
        proposalRefusal_ = u"자재 %1의 소요량이 범위를 벗어났습니다. BOM을 확인하십시오."_s.arg(material);
    const bool propose = !jobEnded_ && proposalRefusal_.isEmpty();

    QList<DbStatement> reads;
    const bool totals = withTotals && job_ && !job_->workOrderSeq.isEmpty();
    if (totals) reads << WorkOrderTotalsQuery(job_->workOrderSeq);
    const std::optional<DbStatement> lots =
        propose ? LotListsRead(rows, DateText(TerminalClock::today()), lotStockKept_) : std::nullopt;
    if (lots) reads << *lots;
    std::optional<QList<DbResult>> read;
    if (!reads.isEmpty()) read = DbSession::instance().queryAll(reads, kCaption);

    if (totals) setOrderTotals(read ? OrderTotalsOf(read->first()) : OrderTotals());
    if (propose) {
        const std::optional<DbResult> lotLists = lots && read ? std::optional<DbResult>(read->last()) : std::nullopt;
        showProposal(ProposeLots(rows, increase, LotListsFrom(lotLists)));
    }
}

// Writes the proposed rows back into the grid, the continuation rows inserted below their material; every
// row then carries its mark, "▶" for a new row and "√" for a recalculated one.
void RunningJobScreen::showProposal(const QList<MaterialRow>& proposal) {
    int row = 0;
    int blankColumn = materialGrid_.column(MaterialColumn::kLotNo);
    for (const MaterialRow& material : proposal) {
        if (material.continuation) {
            materialGrid_.setActiveCell(blankColumn, row);
            materialGrid_.copyRow(row, blankColumn);
        }
        ++row;
        materialGrid_.setText(MaterialColumn::kLotNo, row, material.lotNo);
        // The stock's cell is a number cell: an empty stock shows as 0.
        materialGrid_.setValue(MaterialColumn::kLotStock, row,
                               material.lotStock.isEmpty() ? u"0"_s : material.lotStock);
        materialGrid_.setValue(MaterialColumn::kInputQuantity, row, material.inputQuantity);
        int key = 0;
        materialGrid_.markRowChanged(key, row);
    }
}

void RunningJobScreen::endJob() {
    if (!job_) return;
    const Job job = *job_;
    // Summed wide: two counts near the top of their range must not read as no production.
    if (ProductionCount(job) == 0) {
        MessageDialog::showMessage(u"생산수량이 0입니다."_s, this);
        return;
    }
    if (!proposalRefusal_.isEmpty()) {
        MessageDialog::showMessage(proposalRefusal_, this);
        return;
    }
    JobEndInput input;
    input.seq = job.workOrderSeq;
    input.jobNumber = job.jobNumber;
    input.processCode = job.processCode;
    input.productCode = job.productCode;
    input.productKind = job.productKind;
    input.equipmentCode = equipmentCode_;
    input.good = job.good;
    input.bad = job.bad;
    input.goodBaseline = job.goodBooked;
    input.badBaseline = job.badBooked;
    input.bookedEndDate = job.stored.endDate;
    input.workerNo = job.workerNo;
    input.workers = job.workers;
    input.orderDate = job.orderDate;
    input.startTime = job.startTime;
    for (int row = 1; row <= materialGrid_.rowCount(); ++row) {
        input.materials.append({materialGrid_.text(MaterialColumn::kMaterialCode, row),
                                materialGrid_.text(MaterialColumn::kLotNo, row),
                                InputQuantityOf(materialGrid_.value(MaterialColumn::kInputQuantity, row).toString())});
    }
    const QDateTime now = TerminalClock::now();
    input.today = now.date();
    input.now = now.time();
    // The minutes of this job at this moment, as the clock tick shows them.
    input.minutes = ElapsedMinutes(job, now);

    // What cannot be booked soundly stops the end before anything is written, and the operator is told why.
    const JobEndBuild build = BuildJobEnd(input);
    const QString number = job.jobNumber;
    if (!build.plan) {
        LogSave(u"job end"_s, number, false, u"refused: "_s + build.refusal);
        MessageDialog::showMessage(build.refusal, this);
        return;
    }
    const JobEndPlan& plan = *build.plan;
    lblLotno->setText(plan.lotNumber);
    const bool saved = RunJobEnd(DbSession::instance(), plan);
    LogSave(u"job end"_s, number, saved,
            u"good "_s + QString::number(job.good) + u", defects "_s + QString::number(job.bad) + u", lot "_s +
                plan.lotNumber);
    if (!saved) {
        MessageDialog::showMessage(u"저장 실패"_s, this);
        return;
    }
    // Booked: the journal's entries are now the stored row's. A journal left by a failed removal no longer
    // applies, as the end changed the row it recorded.
    if (!JobJournal::Remove(JobJournal::Folder(), number))
        qCWarning(lcJournal).noquote() << "journal of job" << number << "not removed after its end";
    MessageDialog::showMessage(u"저장이 완료되었습니다."_s, this);
    clearAfterJobEnd();
}

void RunningJobScreen::clearAfterJobEnd() {
    job_.reset();
    wantedJob_.clear();
    jobEnded_ = true;
    entries_ = {};
    showRestored(false);
    for (QLabel* field : {lblJakupdate,
                          lbl_juya,
                          static_cast<QLabel*>(lblEmployee_name),
                          static_cast<QLabel*>(lblEdTime),
                          static_cast<QLabel*>(lblJakupsu),
                          lbl_jakupjisi_num,
                          lblOp_seq_sub,
                          lblWC_code,
                          lblWC_name,
                          lblProduct_code,
                          lblPumbun,
                          lblProduct_name,
                          lblCar_name,
                          lblStandard,
                          lblStDate,
                          static_cast<QLabel*>(lblStTime),
                          lblMin,
                          lblemployee_no,
                          lblseq,
                          lblJakup_Cnt,
                          lblEquipment_code,
                          lblProduct_type_code,
                          lblProduct_Gubun,
                          lblLotno,
                          lblCar_code})
        field->clear();
    for (QLabel* count :
         {lblJisi_Cnt, static_cast<QLabel*>(lblBad_Cnt), static_cast<QLabel*>(lblOk_Cnt), lbl_okcnt2, lbl_badcnt2})
        count->setText(u"0"_s);
    materialView_->setRowCount(0);
    bill_.clear();
    totalsTimer_->stop();
}

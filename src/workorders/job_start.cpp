#include "workorders/job_start.h"

#include "database/tables.h"
#include "workorders/work_order_queries.h"

using namespace Qt::StringLiterals;

namespace {

const QString kScreenName = u"frm_S_jakupjisi_list"_s;

// On the plant's server the lock also covers where a running order of the equipment would be, so a second
// terminal's check waits for this start's transaction and then sees its order running.
const QString kBusyEquipment =
    u"SELECT end_yn FROM B_JAKUPJISI_MASTER {lock} WHERE equipment_code = ? AND end_yn = ?"_s;

const QString kLargestRun =
    uR"(
SELECT OP_SEQ FROM P_SANGSAN_MASTER {lock} WHERE OP_SEQ LIKE ? AND OP_SEQ >= ? AND OP_SEQ < ?)"_s;

const QString kInsertRun =
    uR"(
INSERT INTO P_SANGSAN_MASTER (Prod_no, Seq, Op_Seq, Op_Seq_sub, Process_Code, Equipment_Code, Product_Code,
    JisiQty, Qty, Bad_Qty, Sdate, Edate, Stime, Etime, Min, JISI_DATE, jakup_Date, employee_Su, employee_No,
    Last_date, Last_time, User_id)
VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, '', ?, '', '0', ?, ?, ?, ?, ?, ?, ''))"_s;

// Only an order that is not yet running or finished is set running: another terminal may have started it
// since the list was read, and a second start would book the order twice.
const QString kSetRunning =
    uR"(
UPDATE B_JAKUPJISI_MASTER SET end_yn = ?
WHERE Prod_no = ? AND Seq = ? AND (end_yn IS NULL OR end_yn NOT IN (?, ?)))"_s;

}  // namespace

QString JobStartRefusal(bool processSelected, bool listHasRows, std::optional<WorkOrderStatus> status,
                        bool equipmentSelected) {
    if (!processSelected) return u"공정을 먼저 선택하십시오."_s;
    if (!listHasRows) return u"작업지시가 없습니다."_s;
    if (status == WorkOrderStatus::Running) return u"이미 진행중인 작업입니다."_s;
    if (status == WorkOrderStatus::Finished) return u"이미 완료된 작업입니다."_s;
    if (!equipmentSelected) return u"설비를 선택해주십시오."_s;
    return {};
}

bool IsMultiOrderEquipment(const QString& equipmentCode) {
    static const QStringList exempt = {u"R005"_s, u"R006"_s, u"R008"_s, u"R009"_s, u"R017"_s,
                                       u"R018"_s, u"R019"_s, u"R020"_s, u"R021"_s};
    return exempt.contains(equipmentCode);
}

DbStatement BusyEquipmentQuery(const QString& equipmentCode) {
    return DbStatement(kBusyEquipment, {equipmentCode, StatusCode(WorkOrderStatus::Running)});
}

bool RefusesAnotherOrder(const QString& equipmentCode, const QString& busyValue) {
    return busyValue == StatusCode(WorkOrderStatus::Running) && !IsMultiOrderEquipment(equipmentCode);
}

JobStart StartJob(DbSession& session, const JobStartOrder& order, const QDateTime& now) {
    const QDate orderDate = QDate::fromString(order.orderDate, u"yyyy-MM-dd"_s);
    if (!orderDate.isValid()) return {};
    // The prefix is eight digits of a valid date, so it holds no pattern characters.
    const QString datePrefix = DatePrefix(orderDate);

    JobStart start;
    const bool written = session.transact(kScreenName, [&](DbTransaction& tx) {
        // Numbered before the equipment is checked: the production results' lock first, then the work orders',
        // the order in which a job end takes them too, so that neither waits for the other in a circle. Both reads
        // go in one request, and both writes in the next.
        const std::optional<QList<DbResult>> read =
            tx.queryAll({DbStatement(kLargestRun, DayKeyRange(orderDate)), BusyEquipmentQuery(order.equipmentCode)});
        if (!read) return false;
        const std::optional<QString> runNumber = DayNumberFrom(read->at(0), datePrefix, tx.location());
        if (!runNumber) return false;
        const DbResult& busy = read->at(1);
        if (RefusesAnotherOrder(order.equipmentCode, busy.field(0).toString())) {
            start.outcome = JobStartOutcome::EquipmentBusy;
            return false;
        }
        const QString sub = FirstSubNumber(*runNumber);
        const QString today = DateText(now.date());
        const QString running = StatusCode(WorkOrderStatus::Running);
        tx.executeAll(
            {DbStatement(kInsertRun, {order.prodNo, order.seq, *runNumber, sub, order.processCode, order.equipmentCode,
                                      order.productCode, order.orderQty, today, ClockTime(now.time()), order.orderDate,
                                      order.orderDate, order.workers, order.employeeNo, today, StampTime(now.time())})
                 .expecting(1),
             DbStatement(kSetRunning,
                         {running, order.prodNo, order.seq, running, StatusCode(WorkOrderStatus::Finished)})
                 .expecting(1)});
        start.jobNumber = sub;
        return true;
    });
    if (!written) return {start.outcome, QString()};
    start.outcome = JobStartOutcome::Started;
    // Saved without running: the operator pressed again for a start whose lost answer turned out to have landed;
    // the job it made is the order's.
    if (start.jobNumber.isEmpty()) start.jobNumber = LoadJobOfOrder(order.seq).value_or(QString());
    return start;
}

#include "workorders/work_order_queries.h"

#include "database/db_session.h"
#include "database/tables.h"
#include "database/terminal_identity.h"

using namespace Qt::StringLiterals;

namespace {

// The columns before and after the worker count, which is all the two forms differ in besides the dates.
// The jobs' worker and worker count are looked up per listed order (by the jobs' seq index) rather than
// summarised over every job ever recorded, so a refresh stays quick on a year of orders.
// The listed orders are the running ones of other days and those of the listed days, each found through its
// own index on the terminal's machines; one condition with OR would leave the date index unused and walk
// every order. The running orders of a listed day come with the day. They are gathered first
// ({materialized}): merged into the outer query, SQLite would walk every order by number to skip the sort.
const QString kListHead =
    uR"(
WITH listed AS {materialized} (
    SELECT * FROM B_JAKUPJISI_MASTER
    WHERE end_yn = ? AND jisi_date <> ? AND jisi_date <> ?
      AND equipment_code IN (SELECT equipment_code FROM B_EQUIPMENT WHERE ipaddress = ?)
    UNION ALL
    SELECT * FROM B_JAKUPJISI_MASTER
    WHERE jisi_date IN (?, ?)
      AND equipment_code IN (SELECT equipment_code FROM B_EQUIPMENT WHERE ipaddress = ?))
SELECT A.PROD_NO AS [작업지시번호], A.SEQ AS [지시순번],
       CASE WHEN A.juya_gubun = ? THEN '야간' ELSE '주간' END AS [구분],
       P.process_code AS [공정코드], P.process_name AS [공정명], A.PRODUCT_CODE AS [제품코드],
       E.equipment_name AS [설비명], C.car_code AS [차종코드], C.car_name AS [차종명],
       M.PUMBUN AS [품번], M.EONO AS [Rev.No], M.PRODUCT_NAME AS [제품명], M.standard AS [규격],
       A.ORDER_QTY AS [작업지시수량], {isnull}(A.QTY, 0) + {isnull}(A.bad_QTY, 0) AS [생산수량],
)"_s;

const QString kWorkersOfOrder = u"       A.EMPLOYEE_Su AS [작업인원],"_s;
const QString kWorkersOfJobs =
    u"       {isnull}((SELECT MAX(R.employee_su) FROM P_SANGSAN_MASTER R WHERE R.seq = A.SEQ), A.employee_Su) "
    "AS [작업인원],"_s;

const QString kListTail =
    uR"(
       {isnull}(EA.employee_name, ES.employee_name) AS [작업자], A.EMPLOYEE_No AS [작업자코드],
       CASE A.END_YN WHEN ? THEN '완료' WHEN ? THEN '진행중' WHEN ? THEN '미완료' END AS [완료여부],
       A.JISI_DATE AS [지시일자], A.equipment_code AS [설비코드]
FROM listed A
INNER JOIN B_PRODUCT_MASTER M ON M.product_code = A.PRODUCT_CODE
LEFT JOIN B_CAR C ON C.car_code = M.car_code
LEFT JOIN B_EMPLOYEE EA ON EA.EMPLOYEE_NO = A.EMPLOYEE_NO
LEFT JOIN B_EMPLOYEE ES ON ES.EMPLOYEE_NO = (SELECT MAX(R.employee_no) FROM P_SANGSAN_MASTER R WHERE R.seq = A.SEQ)
LEFT JOIN B_PALETTE PL ON PL.palette_code = A.palette_code
LEFT JOIN B_PROCESS P ON P.process_code = A.process_code
INNER JOIN B_EQUIPMENT E ON E.equipment_code = A.equipment_code
WHERE E.ipaddress = ?
  AND A.order_qty <> 0
  AND (? = 0
       OR (? = 1 AND P.process_code = ?)
       OR (? = 2 AND A.equipment_code = ? AND A.process_code = ?))
ORDER BY [작업지시번호], [지시순번])"_s;

const QString kListA = kListHead + kWorkersOfOrder + kListTail;
const QString kListB = kListHead + kWorkersOfJobs + kListTail;

const QString kProcessButtons =
    uR"(
SELECT P.process_code AS [공정코드], P.process_name AS [공정명]
FROM B_EQUIPMENT_TIME T
INNER JOIN B_EQUIPMENT E ON E.equipment_code = T.equipment_code
INNER JOIN B_PROCESS P ON P.process_code = T.process_code
WHERE E.ipaddress = ?
GROUP BY P.process_code, P.process_name
ORDER BY P.process_code)"_s;

const QString kProcessEquipment =
    uR"(
SELECT DISTINCT E.equipment_code AS [설비코드], E.equipment_name AS [설비명]
FROM B_EQUIPMENT_TIME T
INNER JOIN B_EQUIPMENT E ON E.equipment_code = T.equipment_code
INNER JOIN B_PROCESS P ON P.process_code = T.process_code
WHERE E.ipaddress = ? AND T.process_code = ?
ORDER BY E.equipment_code)"_s;

const QString kOrderEquipment =
    uR"(
SELECT DISTINCT {isnull}(E.equipment_code, '') AS [설비코드], E.equipment_name AS [설비명]
FROM B_PROCESS P
INNER JOIN B_JAKUPJISI_MASTER A ON A.process_code = P.process_code
INNER JOIN B_EQUIPMENT E ON E.equipment_code = A.equipment_code
WHERE E.ipaddress = ? AND A.process_code = ? AND E.equipment_code = ? AND A.jisi_date = ?)"_s;

const QString kJobOfOrder = u"SELECT op_seq_Sub FROM P_SANGSAN_MASTER WHERE seq = ?"_s;

QList<MachineButton> machinesOf(DbResult& rows) {
    QList<MachineButton> machines;
    // A first row without a machine code stands for no machine.
    if (rows.atEnd() || rows.text(ListColumn::kEquipmentCode).isEmpty()) return machines;
    for (; !rows.atEnd(); rows.moveNext())
        machines.append({rows.text(ListColumn::kEquipmentCode), rows.text(ListColumn::kEquipmentName)});
    return machines;
}

std::optional<QList<MachineButton>> loadMachines(const DbStatement& query) {
    std::optional<DbResult> rows = DbQuery(query, kWorkOrderListCaption);
    if (!rows) return std::nullopt;
    return machinesOf(*rows);
}

}  // namespace

DbStatement WorkOrderListQuery(ListVariant variant, const ListFilter& filter, const QDate& today,
                               const QString& terminalIp) {
    const QString todayText = DateText(today);
    // The narrowed list has no third day: today stands in for yesterday.
    const QString otherDay = variant == ListVariant::B ? DateText(today.addDays(-1)) : todayText;
    const int kind = static_cast<int>(filter.kind);
    return DbStatement(variant == ListVariant::B ? kListB : kListA,
                       {StatusCode(WorkOrderStatus::Running), todayText, otherDay, terminalIp, todayText, otherDay,
                        terminalIp, ShiftCode(Shift::Night), StatusCode(WorkOrderStatus::Finished),
                        StatusCode(WorkOrderStatus::Running), StatusCode(WorkOrderStatus::NotStarted), terminalIp, kind,
                        kind, filter.processCode, kind, filter.equipmentCode, filter.processCode});
}

std::optional<QList<ProcessButton>> LoadProcessButtons(const QString& terminalIp) {
    std::optional<DbResult> rows = DbQuery(DbStatement(kProcessButtons, {terminalIp}), kWorkOrderListCaption);
    if (!rows) return std::nullopt;
    QList<ProcessButton> processes;
    for (; !rows->atEnd(); rows->moveNext())
        processes.append({rows->text(ListColumn::kProcessCode), rows->text(ListColumn::kProcessName)});
    return processes;
}

std::optional<QList<MachineButton>> LoadProcessMachines(const QString& terminalIp, const QString& processCode) {
    return loadMachines(DbStatement(kProcessEquipment, {terminalIp, processCode}));
}

std::optional<QList<MachineButton>> LoadOrderMachines(const QString& terminalIp, const QString& processCode,
                                                      const QString& equipmentCode, const QString& orderDate) {
    return loadMachines(DbStatement(kOrderEquipment, {terminalIp, processCode, equipmentCode, orderDate}));
}

std::optional<QString> LoadJobOfOrder(const QString& workOrderSeq) {
    return DbQueryValue(DbStatement(kJobOfOrder, {workOrderSeq}), QString());
}

std::optional<int> CountTerminalMachines(const QString& terminalIp) {
    DbError error;
    const std::optional<DbResult> machines = DbSession::instance().fetch(TerminalMachinesQuery(terminalIp), &error);
    if (!machines) return std::nullopt;
    return machines->rowCount();
}

/*
 * Builds the statements of the running job screen, reads their rows into plain values and computes
 * the counts and minutes the screen works with. Loading a screen sends five statements in one
 * batch and unpacks the results by position, turning the job's row into a Job through JobOf. Later
 * changes are made to that Job, whose booked counts stay behind as the baseline for the next job
 * end. Unreadable numbers become 0, while dates, times and the worker count keep an invalid or
 * empty value, so the minutes can tell a missing entry from a real one.
 */
#include "running/running_job.h"

#include <limits>

#include "database/db_session.h"
#include "database/dialect.h"
#include "database/tables.h"

using namespace Qt::StringLiterals;

namespace RunningJob {

namespace {

// DISTINCT keeps one button per machine when several of its work orders are running.
const QString kEquipmentButtons =
    uR"(
SELECT DISTINCT E.equipment_code AS equipment_code, E.equipment_name AS equipment_name
FROM B_JAKUPJISI_MASTER A
INNER JOIN B_EQUIPMENT E ON E.equipment_code = A.equipment_code
WHERE E.ipaddress = ? AND A.end_yn = ? AND A.jisi_date IS NOT NULL
ORDER BY E.equipment_name)"_s;

// JobOf reads these columns by alias, so an alias and its lookup must change together. 지시수량 is
// what the order still lacks: 100 ordered with 60 good and 5 bad leaves 35, and 110 good against
// 100 gives 0. Should several rows match, the one with the highest idx wins.
const QString kJob =
    uR"(
SELECT {top1} A.seq AS [작업지시번호], A.jisi_date AS [지시일자], S.op_seq_sub AS [생산실적번호],
       A.juya_gubun AS [주야구분],
       P.process_code AS [공정코드], P.process_name AS [공정명], S.equipment_code AS [설비코드],
       A.PRODUCT_CODE AS [제품코드], M.PUMBUN AS [품번], M.PRODUCT_NAME AS [품명],
       CASE WHEN {isnull}(A.ORDER_QTY, 0) - {isnull}(A.Qty, 0) >= 0
            THEN {isnull}(A.ORDER_QTY, 0) - {isnull}(A.Qty, 0) - {isnull}(A.bad_Qty, 0) ELSE 0 END AS [지시수량],
       {isnull}(S.QTY, 0) AS [양품수량], {isnull}(S.bad_qty, 0) AS [불량수량],
       CASE WHEN S.Edate IS NULL OR S.Edate = '' THEN 0 ELSE {isnull}(S.bad_qty, 0) END AS [불량기준수량],
       S.EMPLOYEE_Su AS [작업인원], {isnull}(EM.employee_name, '') AS [작업자], S.EMPLOYEE_No AS [작업자사번],
       S.sdate AS [시작일자], S.stime AS [시작시간], S.Etime AS [종료시간], M.type AS [제품구분],
       S.Edate AS [종료일자], S.Last_date AS [변경일자], S.Last_time AS [변경시각],
       (SELECT {isnull}(SUM({isnull}(T.qty, 0)), 0) FROM P_SANGSAN_MASTER T WHERE T.seq = A.seq) AS ok_sum,
       (SELECT {isnull}(SUM({isnull}(T.bad_qty, 0)), 0) FROM P_SANGSAN_MASTER T WHERE T.seq = A.seq) AS bad_sum
FROM B_JAKUPJISI_MASTER A
INNER JOIN P_SANGSAN_MASTER S ON A.seq = S.Seq
LEFT JOIN B_PRODUCT_MASTER M ON M.product_code = A.PRODUCT_CODE
LEFT JOIN B_EMPLOYEE EM ON EM.EMPLOYEE_NO = S.EMPLOYEE_NO
LEFT JOIN B_PROCESS P ON P.process_code = A.process_code
WHERE A.END_YN = ? AND S.equipment_code = ? AND S.op_seq_sub = ?
ORDER BY S.idx DESC {limit1})"_s;

// A sum over no rows is NULL, so the outer {isnull} makes an order without results come back as
// one row of zeros.
const QString kTotals =
    uR"(
SELECT {isnull}(SUM({isnull}(qty, 0)), 0) AS ok_sum, {isnull}(SUM({isnull}(bad_qty, 0)), 0) AS bad_sum
FROM P_SANGSAN_MASTER WHERE seq = ?)"_s;

const QString kTitle =
    uR"(
SELECT {top1} P.process_name
FROM B_EQUIPMENT_TIME T INNER JOIN B_PROCESS P ON P.process_code = T.process_code
WHERE T.equipment_code = ? {limit1})"_s;

const QString kSaveWorkers = u"UPDATE P_SANGSAN_MASTER SET employee_su = ? WHERE op_seq_sub = ?"_s;

// Both formats serve reading stored texts as well as showing them. The text form of ElapsedMinutes
// spells out the two joined by a space, so a change here must be made there too.
const QString kDateFormat = u"yyyy-MM-dd"_s;
const QString kTimeFormat = u"HH:mm"_s;

// Drops the seconds, so 10:05:40 becomes 10:05 and the minutes change with the clock's minute.
QDateTime minuteOf(const QDateTime& moment) {
    return QDateTime(moment.date(), QTime(moment.time().hour(), moment.time().minute()));
}

// Text with a decimal part is no whole number here: "12.0" gives 0, as empty text does.
qint64 wholeNumberOf(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// Keeps an entered 0 apart from no entry, which wholeNumberOf cannot do.
std::optional<qint64> enteredNumberOf(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

QTime timeOf(const QString& text) {
    return QTime::fromString(text.trimmed(), kTimeFormat);
}

std::optional<qint64> minutesBetween(const QDateTime& start, const std::optional<QTime>& end, const QDateTime& now) {
    if (!start.isValid()) return std::nullopt;
    if (!end) return start.secsTo(minuteOf(now)) / 60;
    // An end that is present but unreadable must stop here; treated as absent, it would count on
    // to now.
    if (!end->isValid()) return std::nullopt;
    // An end before the start on the clock is past midnight: night shifts, and day jobs that run late.
    const QDate endDate = *end < start.time() ? start.date().addDays(1) : start.date();
    // Start 22:00 and end 06:30 give 510 minutes. An end equal to the start stays on the same day
    // and gives 0.
    return start.secsTo(QDateTime(endDate, *end)) / 60;
}

QList<MachineButton> machineButtonsOf(DbResult rows) {
    QList<MachineButton> buttons;
    for (; !rows.atEnd(); rows.moveNext())
        buttons.append({rows.text(u"equipment_code"_s), rows.text(u"equipment_name"_s)});
    return buttons;
}

}  // namespace

DbStatement EquipmentButtonsQuery(const QString& terminalIp) {
    return DbStatement(kEquipmentButtons, {terminalIp, StatusCode(WorkOrderStatus::Running)});
}

// The values are bound by position: the status comes first, ahead of both arguments.
DbStatement JobQuery(const QString& equipmentCode, const QString& jobNumber) {
    return DbStatement(kJob, {StatusCode(WorkOrderStatus::Running), equipmentCode, jobNumber});
}

DbStatement WorkOrderTotalsQuery(const QString& workOrderSeq) {
    return DbStatement(kTotals, {workOrderSeq});
}

DbStatement TitleQuery(const QString& equipmentCode) {
    return DbStatement(kTitle, {equipmentCode});
}

// The worker count is bound before the job number, the reverse of the arguments, because SET
// precedes WHERE.
DbStatement SaveWorkerCount(const QString& jobNumber, qint32 workers) {
    return DbStatement(kSaveWorkers, {workers, jobNumber});
}

// Needs a result with a current row; LoadScreen checks the row count before calling it.
Job JobOf(const DbResult& row) {
    Job job;
    job.workOrderSeq = row.text(u"작업지시번호"_s);
    job.orderDate = QDate::fromString(row.text(u"지시일자"_s).trimmed(), kDateFormat);
    job.jobNumber = row.text(u"생산실적번호"_s);
    job.shift = ShiftCaption(ShiftFromCode(row.text(u"주야구분"_s)));
    job.processCode = row.text(u"공정코드"_s);
    job.processName = row.text(u"공정명"_s);
    job.equipmentCode = row.text(u"설비코드"_s);
    job.productCode = row.text(u"제품코드"_s);
    job.partNumber = row.text(u"품번"_s);
    job.productName = row.text(u"품명"_s);
    job.productKind = row.text(u"제품구분"_s);
    job.remaining = wholeNumberOf(row.text(u"지시수량"_s));
    job.good = wholeNumberOf(row.text(u"양품수량"_s));
    job.bad = wholeNumberOf(row.text(u"불량수량"_s));
    // All good pieces just read count as booked: loaded with 50 and raised to 70, the job has an
    // increase of 20.
    job.goodBooked = job.good;
    // With 3 defects stored and no end date the baseline is 0, so all 3 still enter the increase.
    job.badBooked = wholeNumberOf(row.text(u"불량기준수량"_s));
    job.workers = enteredNumberOf(row.text(u"작업인원"_s));
    job.workerName = row.text(u"작업자"_s);
    job.workerNo = row.text(u"작업자사번"_s);
    job.startDate = QDate::fromString(row.text(u"시작일자"_s).trimmed(), kDateFormat);
    job.startTime = timeOf(row.text(u"시작시간"_s));
    const QString end = row.text(u"종료시간"_s);
    // Only empty text leaves the job running; blanks alone give an invalid time, and the minutes
    // are then unknown.
    if (!end.isEmpty()) job.endTime = timeOf(end);
    // The texts are kept exactly as read, untrimmed, because StoredStamp compares them for
    // equality.
    job.stored = {row.text(u"양품수량"_s), row.text(u"종료일자"_s), end, row.text(u"변경일자"_s),
                  row.text(u"변경시각"_s)};
    job.orderGood = row.field(u"ok_sum"_s).toLongLong();
    job.orderBad = row.field(u"bad_sum"_s).toLongLong();
    return job;
}

QList<MachineButton> LoadMachineButtons(const QString& terminalIp, const QString& location) {
    const std::optional<DbResult> rows = DbQuery(EquipmentButtonsQuery(terminalIp), location);
    return rows ? machineButtonsOf(*rows) : QList<MachineButton>();
}

ScreenLoad LoadScreen(const QString& terminalIp, const QString& equipmentCode, const QString& jobNumber,
                      const QString& location) {
    const Dialect& dialect = DbSession::instance().dialect();
    // The order of this list fixes the indexes used below; a statement added or moved shifts them.
    const std::optional<QList<DbResult>> read =
        DbSession::instance().queryAll({EquipmentButtonsQuery(terminalIp), JobQuery(equipmentCode, jobNumber),
                                        TitleQuery(equipmentCode), dialect.tempRealLotExists(), dialect.lotStockKept()},
                                       location);
    ScreenLoad load;
    if (!read) return load;
    load.machines = machineButtonsOf((*read)[0]);
    if ((*read)[1].rowCount() > 0) load.job = JobOf((*read)[1]);
    if ((*read)[2].rowCount() > 0) load.title = (*read)[2].field(0).toString();
    // For this check and the next, the presence of a row is the answer; its content is not read.
    load.tempRealLot = (*read)[3].rowCount() > 0;
    load.lotStockKept = (*read)[4].rowCount() > 0;
    return load;
}

OrderTotals OrderTotalsOf(const DbResult& rows) {
    if (rows.rowCount() == 0) return {};
    return {rows.field(u"ok_sum"_s).toLongLong(), rows.field(u"bad_sum"_s).toLongLong()};
}

OrderTotals LoadOrderTotals(const QString& workOrderSeq, const QString& location) {
    const std::optional<DbResult> rows = DbQuery(WorkOrderTotalsQuery(workOrderSeq), location);
    return rows ? OrderTotalsOf(*rows) : OrderTotals();
}

QString DateShown(const QDate& date) {
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

QString TimeShown(const QTime& time) {
    return time.isValid() ? time.toString(kTimeFormat) : QString();
}

QString EndTimeShown(const std::optional<QTime>& time) {
    return time ? TimeShown(*time) : QString();
}

QString WorkersShown(const std::optional<qint64>& workers) {
    return workers ? QString::number(*workers) : QString();
}

qint64 ProductionCount(const Job& job) {
    // Widening the first count makes the addition 64-bit: two counts of 2,000,000,000 give
    // 4,000,000,000 instead of overflowing.
    return qint64(CountOf(job.good)) + CountOf(job.bad);
}

qint64 InspectedQuantity(const Job& job) {
    // With 5 defects, 35 remaining and 60 good the result is 100. The first operand is widened so
    // that both additions are 64-bit.
    return qint64(CountOf(job.orderBad)) + CountOf(job.remaining) + CountOf(job.orderGood);
}

std::optional<qint64> ElapsedMinutes(const QString& startDate, const QString& startTime, const QString& endTime,
                                     const QDateTime& now) {
    // A missing or malformed date or time makes the whole start invalid, which minutesBetween
    // answers with nothing.
    const QDateTime start =
        QDateTime::fromString(startDate.trimmed() + u" "_s + startTime.trimmed(), u"yyyy-MM-dd HH:mm"_s);
    std::optional<QTime> end;
    if (!endTime.isEmpty()) end = timeOf(endTime);
    return minutesBetween(start, end, now);
}

std::optional<qint64> ElapsedMinutes(const Job& job, const QDateTime& now) {
    // The time needs its own check: QDateTime puts a valid date with an invalid time at midnight,
    // and the minutes would be counted from there.
    if (!job.startDate.isValid() || !job.startTime.isValid()) return std::nullopt;
    return minutesBetween(QDateTime(job.startDate, job.startTime), job.endTime, now);
}

// Text beyond 32 bits fails to convert as well, so "2147483648" gives 0.
qint32 CountOf(const QString& text) {
    bool ok = false;
    const qint32 count = text.trimmed().toInt(&ok);
    return ok ? count : 0;
}

qint32 CountOf(qint64 count) {
    // Out of range means 0, not the nearest limit, which matches the text form; both limits
    // themselves are accepted.
    return count >= std::numeric_limits<qint32>::min() && count <= std::numeric_limits<qint32>::max() ? qint32(count)
                                                                                                      : 0;
}

}  // namespace RunningJob

#include "quality/downtime_entry.h"

#include <limits>

#include "database/tables.h"
#include "quality/row_action.h"

using namespace Qt::StringLiterals;

namespace DowntimeEntry {

namespace {

// The self-join keeps only codes that can be matched, so a code-less master row is neither listed nor saved.
const QString kQuery =
    uR"(
SELECT C.idx AS [idx], ? AS [생산실적순번], ? AS [제품코드], A.bigadong_code AS [비가동코드],
       B.bigadong_name AS [비가동명], {isnull}(C.Min, 0) AS [분]
FROM B_BIGADONG A
INNER JOIN B_BIGADONG B ON B.bigadong_code = A.bigadong_code
LEFT JOIN P_BIGADONG C ON C.Bigadong_Code = A.bigadong_code AND C.Op_seq_sub = ?
ORDER BY A.bigadong_code)"_s;

// The save's statements: the rows entered in one insert, the stored rows kept in one update, the codes emptied to
// "0" in one delete. %1 and the like stand for the repeated part, one group per row.
const QString kInsert =
    uR"(
INSERT INTO P_BIGADONG (Prod_No, Seq, Op_seq, Op_seq_sub, Bigadong_Code, Employee_su, Min, EquipMent_Code, Bigo,
    Biga_Date, Last_Date, Last_Time, User_Id)
VALUES %1)"_s;
const QString kInsertRow = u"('', '', ?, ?, ?, ?, ?, ?, '', ?, ?, ?, '')"_s;

// A server reads an untyped value as text: the minutes are cast for the integer column.
const QString kUpdate =
    uR"(
UPDATE P_BIGADONG SET Min = CASE Bigadong_Code %1 END, Bigo = '', Employee_su = ?, Biga_Date = ?, User_Id = '',
    Last_Date = ?, Last_Time = ?
WHERE Op_seq_sub = ? AND Bigadong_Code IN (%2))"_s;
const QString kUpdateMinutes = u"WHEN ? THEN CAST(? AS INTEGER)"_s;

const QString kDelete = u"DELETE FROM P_BIGADONG WHERE Op_seq_sub = ? AND Bigadong_Code IN (%1)"_s;

}  // namespace

DbStatement Query(const QString& jobNumber, const QString& productCode) {
    return DbStatement(kQuery, {jobNumber, productCode, jobNumber});
}

qint32 WorkersOf(const QString& caption) {
    bool ok = false;
    const qint32 workers = caption.trimmed().toInt(&ok);
    return ok ? workers : 0;
}

std::optional<QList<DbStatement>> BuildSave(const QList<Row>& rows, const Job& job, const QDateTime& now) {
    const QString today = DateText(now.date());
    const QString stamp = StampTime(now.time());
    QList<RowStep> steps;
    for (const Row& row : rows) {
        if (row.minutes < std::numeric_limits<qint32>::min() || row.minutes > std::numeric_limits<qint32>::max())
            return std::nullopt;
        steps.append({row.jobNumber + u'\n' + row.downtimeCode, RowActionFor(row.idx, row.minutesShown, row.minutes)});
    }
    const RowPlan plan = PlanRows(steps);
    const auto jobOf = [&rows](int row) { return rows[row].jobNumber; };

    QList<DbStatement> statements;
    for (const QList<int>& group : ByJob(plan.deleted, jobOf)) {
        QVariantList values{rows[group.first()].jobNumber};
        for (int row : group) values << rows[row].downtimeCode;
        statements << DbStatement(kDelete.arg(Placeholders(group.size())), values);
    }
    for (const QList<int>& group : ByJob(plan.updated, jobOf)) {
        QVariantList minutes;
        QVariantList codes;
        for (int row : group) {
            minutes << rows[row].downtimeCode << rows[row].minutes;
            codes << rows[row].downtimeCode;
        }
        const QString text = kUpdate.arg(Repeated(kUpdateMinutes, group.size(), u" "_s), Placeholders(group.size()));
        statements << DbStatement(
            text, minutes + QVariantList{job.workers, today, today, stamp, rows[group.first()].jobNumber} + codes);
    }
    if (!plan.inserted.isEmpty()) {
        QVariantList values;
        for (const RowPlan::Insert& insert : plan.inserted) {
            const Row& row = rows[insert.row];
            values << row.jobNumber.left(11) << row.jobNumber << row.downtimeCode << job.workers
                   << rows[insert.values].minutes << job.equipmentCode << today << today << stamp;
        }
        const auto count = int(plan.inserted.size());
        statements << DbStatement(kInsert.arg(Repeated(kInsertRow, count)), values).expecting(count);
    }
    return statements;
}

}  // namespace DowntimeEntry

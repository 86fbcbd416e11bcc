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

const QString kInsert =
    uR"(
INSERT INTO P_BIGADONG (Prod_No, Seq, Op_seq, Op_seq_sub, Bigadong_Code, Employee_su, Min, EquipMent_Code, Bigo,
    Biga_Date, Last_Date, Last_Time, User_Id)
VALUES ('', '', ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ''))"_s;

const QString kUpdate =
    uR"(
UPDATE P_BIGADONG SET Min = ?, Bigo = '', Employee_su = ?, Biga_Date = ?, User_Id = '', Last_Date = ?,
    Last_Time = ?
WHERE Op_seq_sub = ? AND Bigadong_Code = ?)"_s;

const QString kDelete = u"DELETE FROM P_BIGADONG WHERE Op_seq_sub = ? AND Bigadong_Code = ?"_s;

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
    QList<DbStatement> statements;
    for (const Row& row : rows) {
        if (row.minutes < std::numeric_limits<qint32>::min() || row.minutes > std::numeric_limits<qint32>::max())
            return std::nullopt;
        switch (RowActionFor(row.idx, row.minutesShown, row.minutes)) {
            case RowAction::Insert:
                statements.append(
                    DbStatement(kInsert, {row.jobNumber.left(11), row.jobNumber, row.downtimeCode, job.workers,
                                          row.minutes, job.equipmentCode, today, today, stamp}));
                break;
            case RowAction::Update:
                statements.append(DbStatement(
                    kUpdate, {row.minutes, job.workers, today, today, stamp, row.jobNumber, row.downtimeCode}));
                break;
            case RowAction::Delete:
                statements.append(DbStatement(kDelete, {row.jobNumber, row.downtimeCode}));
                break;
            case RowAction::None:
                break;
        }
    }
    return statements;
}

}  // namespace DowntimeEntry

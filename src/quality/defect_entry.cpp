#include "quality/defect_entry.h"

#include <limits>

#include "database/tables.h"
#include "quality/row_action.h"

using namespace Qt::StringLiterals;

namespace DefectEntry {

namespace {

// Only codes assigned to the process survive the filter on the second join; a code without a stored row
// of the job shows an empty idx and quantity 0.
const QString kQuery =
    uR"(
SELECT B.idx AS [idx], ? AS [생산실적순번], ? AS [공정코드], ? AS [제품코드],
       A.ProcessBad_code AS [부적합코드], A.PROCESSBAD_NAME AS [부적합명],
       {isnull}(B.Bad_Qty, 0) AS [수량], {isnull}(B.Bigo, '') AS [비고]
FROM B_PROCESSBAD A
LEFT JOIN P_BADQTY B ON B.ProcessBad_code = A.ProcessBad_code AND B.Op_seq_sub = ?
LEFT JOIN B_PROCESSBAD1 C ON C.processbad_code = A.ProcessBad_code
WHERE C.process_code = ?
ORDER BY A.PROCESSBAD_NAME)"_s;

const QString kInsert =
    uR"(
INSERT INTO P_BADQTY (Prod_No, Seq, Op_seq, Op_seq_sub, ProcessBad_code, Bad_Qty, Process_Code, EquipMent_Code,
    Bigo, Product_code, Employee_no, Last_Date, Last_Time, User_Id)
VALUES ('', '', ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ''))"_s;

const QString kUpdate =
    uR"(
UPDATE P_BADQTY SET Bad_Qty = ?, Bigo = ?, Employee_no = '', User_Id = '', Last_Date = ?, Last_Time = ?
WHERE Op_seq_sub = ? AND ProcessBad_code = ?)"_s;

const QString kDelete = u"DELETE FROM P_BADQTY WHERE Op_seq_sub = ? AND ProcessBad_code = ?"_s;

const QString kJobTotal = u"UPDATE P_SANGSAN_MASTER SET Bad_Qty = ? WHERE Op_seq_sub = ?"_s;

bool FitsCount(qint64 number) {
    return number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max();
}

std::optional<DbStatement> RowStatement(const Row& row, const QString& equipmentCode, const QDateTime& now) {
    const QString today = DateText(now.date());
    const QString stamp = StampTime(now.time());
    switch (RowActionFor(row.idx, row.quantityShown, row.quantity)) {
        case RowAction::Insert:
            return DbStatement(kInsert, {row.jobNumber.left(11), row.jobNumber, row.defectCode, row.quantity,
                                         row.processCode, equipmentCode, row.remark, row.productCode, today, stamp});
        case RowAction::Update:
            return DbStatement(kUpdate, {row.quantity, row.remark, today, stamp, row.jobNumber, row.defectCode});
        case RowAction::Delete:
            return DbStatement(kDelete, {row.jobNumber, row.defectCode});
        case RowAction::None:
            break;
    }
    return std::nullopt;
}

}  // namespace

DbStatement Query(const QString& jobNumber, const QString& processCode, const QString& productCode) {
    return DbStatement(kQuery, {jobNumber, processCode, productCode, jobNumber, processCode});
}

std::optional<Save> BuildSave(const QList<Row>& rows, const QString& jobNumber, const QString& equipmentCode,
                              const QDateTime& now) {
    Save save;
    qint64 total = 0;
    for (const Row& row : rows) {
        if (!FitsCount(row.quantity)) return std::nullopt;
        if (const std::optional<DbStatement> statement = RowStatement(row, equipmentCode, now))
            save.statements.append(*statement);
        total += row.quantity;
        if (!FitsCount(total)) return std::nullopt;
    }
    save.total = static_cast<qint32>(total);
    save.statements.append(DbStatement(kJobTotal, {save.total, jobNumber}));
    return save;
}

}  // namespace DefectEntry

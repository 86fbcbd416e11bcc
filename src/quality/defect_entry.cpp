/*
 * Builds the SQL that loads and saves a job's defect quantities, without running it. A save first
 * adds up the quantities and gives up before building a statement if a number is out of range.
 * Each row then gets an action from its idx and quantities, the plan sorts the rows into deletes,
 * updates and inserts, and these are emitted in that order with the job's total last. Placeholders
 * are filled by position, so a statement's text and its value list must change together.
 */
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

// The save's statements: the rows entered in one insert, the stored rows kept in one update, the codes emptied to
// "0" in one delete. %1 and the like stand for the repeated part, one group per row.
const QString kInsert =
    uR"(
INSERT INTO P_BADQTY (Prod_No, Seq, Op_seq, Op_seq_sub, ProcessBad_code, Bad_Qty, Process_Code, EquipMent_Code,
    Bigo, Product_code, Employee_no, Last_Date, Last_Time, User_Id)
VALUES %1)"_s;
const QString kInsertRow = u"('', '', ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, '')"_s;

// The CASEs have no ELSE: a code in the IN list without its WHEN would get NULL. All three lists
// are therefore built from the same rows.
const QString kUpdate =
    uR"(
UPDATE P_BADQTY SET Bad_Qty = CASE ProcessBad_code %1 END, Bigo = CASE ProcessBad_code %2 END, Employee_no = '',
    User_Id = '', Last_Date = ?, Last_Time = ?
WHERE Op_seq_sub = ? AND ProcessBad_code IN (%3))"_s;
// A server reads an untyped value as text: the count is cast for the integer column.
const QString kUpdateQuantity = u"WHEN ? THEN CAST(? AS INTEGER)"_s;
const QString kUpdateRemark = u"WHEN ? THEN ?"_s;

const QString kDelete = u"DELETE FROM P_BADQTY WHERE Op_seq_sub = ? AND ProcessBad_code IN (%1)"_s;

// Sets the total instead of adding to it, so saving the same rows again gives the same result.
const QString kJobTotal = u"UPDATE P_SANGSAN_MASTER SET Bad_Qty = ? WHERE Op_seq_sub = ?"_s;

bool FitsCount(qint64 number) {
    return number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max();
}

QList<DbStatement> RowStatements(const QList<Row>& rows, const QString& equipmentCode, const QDateTime& now) {
    const QString today = DateText(now.date());
    const QString stamp = StampTime(now.time());
    QList<RowStep> steps;
    // The newline keeps job and code apart in the key: "A1" with "2" and "A" with "12" stay
    // different.
    for (const Row& row : rows)
        steps.append({row.jobNumber + u'\n' + row.defectCode, RowActionFor(row.idx, row.quantityShown, row.quantity)});
    const RowPlan plan = PlanRows(steps);
    const auto jobOf = [&rows](int row) { return rows[row].jobNumber; };

    QList<DbStatement> statements;
    for (const QList<int>& job : ByJob(plan.deleted, jobOf)) {
        QVariantList values{rows[job.first()].jobNumber};
        for (int row : job) values << rows[row].defectCode;
        statements << DbStatement(kDelete.arg(Placeholders(job.size())), values);
    }
    for (const QList<int>& job : ByJob(plan.updated, jobOf)) {
        QVariantList quantities;
        QVariantList remarks;
        QVariantList codes;
        for (int row : job) {
            quantities << rows[row].defectCode << rows[row].quantity;
            remarks << rows[row].defectCode << rows[row].remark;
            codes << rows[row].defectCode;
        }
        const QString text = kUpdate.arg(Repeated(kUpdateQuantity, job.size(), u" "_s),
                                         Repeated(kUpdateRemark, job.size(), u" "_s), Placeholders(job.size()));
        // Values in the order of the text: code and quantity pairs, code and remark pairs, date,
        // time, job, then the codes. Two rows give 4 + 4 + 3 + 2 = 13 values.
        statements << DbStatement(
            text, quantities + remarks + QVariantList{today, stamp, rows[job.first()].jobNumber} + codes);
    }
    if (!plan.inserted.isEmpty()) {
        QVariantList values;
        for (const RowPlan::Insert& insert : plan.inserted) {
            // The plan names two rows for an insert: one supplies the keys, the other the quantity
            // and remark.
            const Row& row = rows[insert.row];
            const Row& written = rows[insert.values];
            values << row.jobNumber.left(11) << row.jobNumber << row.defectCode << written.quantity << row.processCode
                   << equipmentCode << written.remark << row.productCode << today << stamp;
        }
        const auto count = int(plan.inserted.size());
        statements << DbStatement(kInsert.arg(Repeated(kInsertRow, count)), values).expecting(count);
    }
    return statements;
}

}  // namespace

// The first three values come back as columns on every row, so a code with nothing stored still
// carries its keys; the last two pick the job's stored quantities and the process's codes.
DbStatement Query(const QString& jobNumber, const QString& processCode, const QString& productCode) {
    return DbStatement(kQuery, {jobNumber, processCode, productCode, jobNumber, processCode});
}

std::optional<Save> BuildSave(const QList<Row>& rows, const QString& jobNumber, const QString& equipmentCode,
                              const QDateTime& now) {
    qint64 total = 0;
    // Testing the sum after every row keeps the 64-bit total from overflowing: 2147483647 followed
    // by 1 is refused at the second row.
    for (const Row& row : rows) {
        if (!FitsCount(row.quantity)) return std::nullopt;
        total += row.quantity;
        if (!FitsCount(total)) return std::nullopt;
    }
    Save save;
    save.total = static_cast<qint32>(total);
    save.statements = RowStatements(rows, equipmentCode, now);
    save.statements.append(DbStatement(kJobTotal, {save.total, jobNumber}));
    return save;
}

}  // namespace DefectEntry

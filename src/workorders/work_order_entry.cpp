/*
 * Builds the statements that list an equipment's products and delete an unstarted work order, and
 * saves a new order. The first two only bind values and leave the running to their caller.
 * SaveNewWorkOrder opens its own transaction, because the number it takes must still be free when
 * the row is inserted.
 */
#include "workorders/work_order_entry.h"

#include "database/tables.h"

using namespace Qt::StringLiterals;

namespace {

const QString kEntryScreen = u"frm_S_Jakup"_s;

const QString kProducts =
    uR"(
SELECT C.car_code AS [차종코드], C.car_name AS [차종명], M.product_code AS [product_code], M.pumbun AS [품번],
       M.product_name AS [품명]
FROM B_EQUIPMENT_TIME T
INNER JOIN B_PRODUCT_MASTER M ON M.product_code = T.product_code
LEFT JOIN B_CAR C ON C.car_code = M.car_code
WHERE T.process_code = ? AND T.equipment_code = ?)"_s;

// Only an order that is still not started: one started elsewhere since the list was read must stay.
const QString kCancel = u"DELETE FROM B_JAKUPJISI_MASTER WHERE PROD_NO = ? AND SEQ = ? AND end_yn = ?"_s;

const QString kLargestOrder =
    u"SELECT PROD_NO FROM B_JAKUPJISI_MASTER {lock} WHERE PROD_NO LIKE ? AND PROD_NO >= ? AND PROD_NO < ?"_s;

// Twelve values are bound, in column order, with the product code filling both cproduct_code and
// product_code; the rest is fixed, such as an order_qty of 1.
const QString kInsertOrder =
    uR"(
INSERT INTO B_JAKUPJISI_MASTER (prod_no, seq, process_code, jisi_date, equipment_code, cproduct_code, product_code,
    pumbun, palette_code, Plan_Qty, order_qty, end_yn, employee_Su, employee, employee_No, Bom_Code, Juya_Gubun,
    jisi_time, sunbun, last_date, last_time, user_id)
VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', 0, 1, ?, 1, '', '', '', ?, '', '1', ?, ?, ''))"_s;

}  // namespace

DbStatement EntryProductsQuery(const QString& processCode, const QString& equipmentCode) {
    return DbStatement(kProducts, {processCode, equipmentCode});
}

// The statement carries no expected row count, so whoever runs it has to check it: zero rows means
// the order is no longer there in the not-started state.
DbStatement CancelWorkOrderStatement(const QString& prodNo, const QString& seq) {
    return DbStatement(kCancel, {prodNo, seq, StatusCode(WorkOrderStatus::NotStarted)});
}

std::optional<QString> SaveNewWorkOrder(DbSession& session, const NewWorkOrder& order, const QDateTime& now) {
    // The number's prefix, its key range and the stored dates all come from one `now`, so a save
    // around midnight cannot mix two days.
    const QString datePrefix = DatePrefix(now.date());
    const QString today = DateText(now.date());
    std::optional<QString> prodNo;
    const bool saved = session.transact(kEntryScreen, [&](DbTransaction& tx) {
        const std::optional<QString> number =
            TakeDayNumber(tx, DbStatement(kLargestOrder, DayKeyRange(now.date())), datePrefix);
        if (!number) return false;
        tx.executeExpect(DbStatement(kInsertOrder, {*number, FirstSubNumber(*number), order.processCode, today,
                                                    order.equipmentCode.trimmed(), order.productCode, order.productCode,
                                                    order.partNumber, StatusCode(WorkOrderStatus::NotStarted),
                                                    ShiftCode(Shift::Day), today, StampTime(now.time())}),
                         1);
        // Set only when the body runs to here; otherwise it stays without a value.
        prodNo = number;
        return true;
    });
    if (!saved) return std::nullopt;
    // Saved without running: the operator pressed again for a save whose lost answer turned out to have landed;
    // its number was taken then.
    return prodNo.value_or(u""_s);
}

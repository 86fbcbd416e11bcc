#include "running/job_end.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

#include "database/stock_ledger.h"
#include "database/tables.h"

using namespace Qt::StringLiterals;

namespace {

const QString kScreenName = u"frm_S_dayReport"_s;

// The running balance of a product on a day, read inside the insert so it sees the rows written before it;
// a product without a balance counts from 0.
#define BALANCE(ledger) u"{isnull}((" STOCK_LEDGER_BALANCE_SQL(ledger) "), 0)"

const QString kJobLot = u"UPDATE P_SANGSAN_MASTER SET lot_no = ? WHERE Op_seq_sub = ?"_s;

// The later balances of several products shifted at once, each by its own amount: the CASE takes a WHEN/THEN pair
// per product and the IN list the same products.
const QString kShiftLaterMaterialBalances =
    u"UPDATE S_PRODUCT_STORE SET JEGO_SU = JEGO_SU + CASE product_code %1 END "
    "WHERE reg_date > ? AND product_code IN (%2)"_s;
const QString kShiftCase = u"WHEN ? THEN CAST(? AS BIGINT)"_s;

const QString kShiftLaterFinishedBalances =
    u"UPDATE P_PRODUCT_STORE SET JEGO_SU = JEGO_SU + ? WHERE product_code = ? AND reg_date > ?"_s;

// Written only for a product the product master knows.
const QString kWorkInProcessReceipt =
    u"INSERT INTO S_PRODUCT_STORE (IPGO_NO, IPGO_NO_SUB, PRODUCT_CODE, IPGO_SU, CULGO_TYPE, lot_no, JEGO_SU, "
    "REG_DATE, last_date, last_time, user_id) "
    "SELECT ?, ?, ?, ?, '재공품추가', ?, " BALANCE("S_PRODUCT_STORE") " + ?, ?, {server_date}, {server_hms}, '' "
    "WHERE EXISTS (SELECT 1 FROM B_PRODUCT_MASTER WHERE product_code = ?)"_s;

// The issue rows of the material rows (V) in their order, each for a material the product master knows. The
// balance a row reads is the ledger's as it was before the statement, also for the rows of its own material
// inserted by it: each row therefore takes off what it and the rows of its material before it issue
// (`issued_through`), which gives every row the balance a row-by-row insert would have left it. The look-up is
// the ledger's balance rule (database/stock_ledger.h) for the row's material.
const QString kMaterialIssues =
    u"INSERT INTO S_PRODUCT_STORE (CULGO_NO, CULGO_NO_SUB, PRODUCT_CODE, CULGO_SU, CULGO_TYPE, lot_no, JEGO_SU, "
    "REG_DATE, last_date, last_time, user_id) "
    "SELECT ?, ?, V.material, V.issued, '재공품소모', V.lot_no, "
    "{isnull}((" STOCK_LEDGER_BALANCE_OF_SQL("S_PRODUCT_STORE", "V.material") "), 0) - V.issued_through, ?, "
    "{server_date}, {server_hms}, '' "
    "FROM (%1) V "
    "WHERE EXISTS (SELECT 1 FROM B_PRODUCT_MASTER WHERE product_code = V.material) "
    "ORDER BY V.row_no"_s;
const QString kIssueFirstRow =
    u"SELECT CAST(? AS INTEGER) AS row_no, ? AS material, CAST(? AS BIGINT) AS issued, ? AS lot_no, "
    "CAST(? AS BIGINT) AS issued_through"_s;
const QString kIssueNextRow = u" UNION ALL SELECT CAST(? AS INTEGER), ?, CAST(? AS BIGINT), ?, CAST(? AS BIGINT)"_s;

const QString kLotHistory =
    u"INSERT INTO S_LOT_HISTORY (ipgo_no_sub, ipgo_product_code, lot_no, culgo_no_sub, culgo_product_code, "
    "culgo_lot_no, process_code, equipment_code, reg_date) VALUES %1"_s;
const QString kLotHistoryRow = u"(?, ?, ?, '', ?, ?, ?, ?, ?)"_s;

// Rows one set-based statement takes at most: SQL Server binds at most 2100 values to a statement.
constexpr qsizetype kRowsPerStatement = 100;

const QString kFinishedOutOfProcess =
    u"INSERT INTO S_PRODUCT_STORE (CULGO_NO, CULGO_NO_SUB, PRODUCT_CODE, CULGO_SU, CULGO_TYPE, lot_no, JEGO_SU, "
    "REG_DATE, last_date, last_time, user_id) "
    "SELECT ?, ?, ?, ?, '제품투입', ?, " BALANCE("S_PRODUCT_STORE") " - ?, ?, {server_date}, {server_hms}, ''"_s;

const QString kFinishedReceipt =
    u"INSERT INTO P_PRODUCT_IPGO (ipgo_no, ipgo_no_sub, ipgo_date, product_code, lot_no, operation_no_sub, ipgo_su, "
    "palette_su, ipgo_price, ipgo_price_sum, bigo, employee_no, last_date, last_time, user_id) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, 0, '', '', ?, ?, '')"_s;

const QString kFinishedStockReceipt =
    u"INSERT INTO P_PRODUCT_STORE (IPGO_NO, IPGO_NO_SUB, PRODUCT_CODE, IPGO_SU, CULGO_TYPE, lot_no, JEGO_SU, "
    "REG_DATE, last_date, last_time, user_id) "
    "SELECT ?, ?, ?, ?, '제품입고', ?, " BALANCE("P_PRODUCT_STORE") " + ?, ?, {server_date}, {server_hms}, ''"_s;

#undef BALANCE

// Only a running order and an open job are closed.
const QString kCloseWorkOrder =
    u"UPDATE B_JAKUPJISI_MASTER SET order_Qty = ?, Qty = ?, Bad_Qty = ?, end_yn = ? "
    "WHERE Seq = ? AND end_yn = ?"_s;

// Only the job as the screen loaded it: its booked good count and its last end date unchanged. An end booked
// since (by this terminal or another) changed both, so the same counts are never booked twice, also when the
// office reopened the order in between. A job ended on an earlier day and reopened still ends again.
const QString kCloseJob =
    u"UPDATE P_SANGSAN_MASTER SET Qty = ?, Bad_Qty = ?, EDATE = ?, ETIME = ?, SDATE = ?, STIME = ?, MIN = ?, "
    "EMPLOYEE_SU = ?, employee_no = ?, Last_date = ?, Last_time = ?, User_id = '' "
    "WHERE Op_seq_sub = ? AND {isnull}(Qty, 0) = ? AND {isnull}(EDATE, '') = ?"_s;

// A count as it is booked: a 32-bit whole number.
std::optional<qint32> wholeNumber(const std::optional<qint64>& count) {
    if (!count || *count < std::numeric_limits<qint32>::min() || *count > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(*count);
}

// The worker count in the range it is entered and stored in.
std::optional<qint32> workerCount(const std::optional<qint64>& count) {
    const auto value = wholeNumber(count);
    if (!value || *value < 0 || *value > kLargestWorkerCount) return std::nullopt;
    return value;
}

// The issued quantity of a material row, rounded down; nothing when it is not a number within range.
std::optional<qint64> issuedQuantity(const std::optional<double>& quantity) {
    if (!quantity) return std::nullopt;
    const double value = *quantity;
    if (!std::isfinite(value) || std::abs(value) > double(std::numeric_limits<qint32>::max())) return std::nullopt;
    return static_cast<qint64>(std::floor(value));
}

// Which field stops the end, named by the caption the operator sees on the screen.
QString fieldRefusal(const QString& caption, const std::optional<qint64>& count) {
    if (!count) return caption + u"이 입력되지 않았습니다."_s;
    return caption + u" 값이 올바르지 않습니다."_s;
}

JobEndBuild refused(const QString& reason) {
    return {std::nullopt, reason};
}

// `first`, then `next` for every further row: the rows of a set-based statement.
QString rowsOf(qsizetype count, const QString& first, const QString& next) {
    return first + next.repeated(std::max<qsizetype>(count - 1, 0));
}

// The products' later balances shifted, each by its amounts summed in the order the products first come.
QList<DbStatement> shiftLaterBalances(const QList<std::pair<QString, qint64>>& amounts, const QString& today) {
    QStringList products;
    QHash<QString, qint64> sums;
    for (const auto& [product, amount] : amounts) {
        if (!sums.contains(product)) products.append(product);
        sums[product] += amount;
    }
    products.removeIf([&](const QString& product) { return sums.value(product) == 0; });
    QList<DbStatement> statements;
    for (qsizetype from = 0; from < products.size(); from += kRowsPerStatement) {
        const QStringList part = products.mid(from, kRowsPerStatement);
        QVariantList values;
        for (const QString& product : part) values << product << sums.value(product);
        values << today;
        for (const QString& product : part) values << product;
        const QString text =
            kShiftLaterMaterialBalances.arg(kShiftCase.repeated(part.size()), rowsOf(part.size(), u"?"_s, u", ?"_s));
        statements << DbStatement(text, values);
    }
    return statements;
}

}  // namespace

std::optional<double> InputQuantityOf(const QString& text) {
    if (text.trimmed().isEmpty()) return 0.0;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

QString OutputLotNumber(const QString& seq, const QString& processCode) {
    return seq.left(8).right(6) + u"/"_s + (processCode.isEmpty() ? u"Empty"_s : processCode);
}

JobEndBuild BuildJobEnd(const JobEndInput& in) {
    const auto good = wholeNumber(in.good);
    if (!good) return refused(fieldRefusal(u"양품 수량"_s, in.good));
    const auto bad = wholeNumber(in.bad);
    if (!bad) return refused(fieldRefusal(u"불량 수량"_s, in.bad));
    const auto workers = workerCount(in.workers);
    if (!workers) return refused(fieldRefusal(u"작업 인원"_s, in.workers));
    if (!in.minutes) return refused(u"경과시간을 알 수 없습니다. 시작일자와 시작시간을 확인하십시오."_s);
    if (*in.minutes < 0) return refused(u"경과시간이 0보다 작습니다. 시작시간과 종료시간을 확인하십시오."_s);
    // The baselines come from the job as loaded; guessing them would book the counts a second time.
    const auto goodBooked = wholeNumber(in.goodBaseline);
    const auto badBooked = wholeNumber(in.badBaseline);
    if (!goodBooked || !badBooked) return refused(u"등록된 수량을 읽을 수 없습니다. 작업을 다시 불러오십시오."_s);

    // A count below what the last end booked would receive output negatively while its material is still
    // issued: the operator corrects the count instead.
    const qint64 increase = qint64(*good) - *goodBooked;
    if (increase < 0) return refused(u"양품 수량은 이미 등록된 수량(%1)보다 적을 수 없습니다."_s.arg(*goodBooked));
    if (increase + (qint64(*bad) - *badBooked) < 0)
        return refused(u"불량 수량은 이미 등록된 수량(%1)보다 적을 수 없습니다."_s.arg(*badBooked));
    QList<qint64> issued;
    for (const MaterialUse& material : in.materials) {
        const auto quantity = issuedQuantity(material.inputQuantity);
        if (!quantity || *quantity < 0)
            return refused(u"자재 %1의 투입수량 값이 올바르지 않습니다."_s.arg(material.productCode));
        issued.append(*quantity);
    }

    const QString op = in.jobNumber.left(11);
    const QString ops = in.jobNumber;
    const QString process = in.processCode.isEmpty() ? u"Empty"_s : in.processCode;
    const QString lot = OutputLotNumber(in.seq, in.processCode);
    const QString today = DateText(in.today);
    const QString stamp = StampTime(in.now);
    // Bound as text, never as null: "no end yet" is the empty text the condition compares with.
    const QString bookedEnd = in.bookedEndDate.trimmed().isEmpty() ? u""_s : in.bookedEndDate.trimmed();

    JobEndPlan plan;
    plan.lotNumber = lot;
    QList<DbStatement>& moves = plan.stockMoves;
    moves << DbStatement(kJobLot, {lot, ops});
    // The later balances of the output and of every material in one statement: the output's receipt, each
    // material row's issue and, for a finished product, its move out of work in process.
    QList<std::pair<QString, qint64>> shifts = {{in.productCode, increase}};
    for (qsizetype i = 0; i < in.materials.size(); ++i) shifts.append({in.materials[i].productCode, -issued[i]});
    if (IsFinishedProduct(in.productKind)) shifts.append({in.productCode, -increase});
    moves << shiftLaterBalances(shifts, today);
    moves << DbStatement(kWorkInProcessReceipt, {op, ops, in.productCode, increase, lot, in.productCode, today,
                                                 increase, today, in.productCode});
    for (qsizetype from = 0; from < in.materials.size(); from += kRowsPerStatement) {
        const qsizetype count = std::min(kRowsPerStatement, in.materials.size() - from);
        QVariantList issues = {op, ops, today, today};
        QVariantList history;
        QHash<QString, qint64> issuedThrough;
        for (qsizetype i = from; i < from + count; ++i) {
            const MaterialUse& material = in.materials[i];
            issues << qint64(i - from + 1) << material.productCode << issued[i] << material.lotNo
                   << (issuedThrough[material.productCode] += issued[i]);
            history << ops << in.productCode << lot << material.productCode << material.lotNo << process
                    << in.equipmentCode << today;
        }
        moves << DbStatement(kMaterialIssues.arg(rowsOf(count, kIssueFirstRow, kIssueNextRow)), issues);
        moves << DbStatement(kLotHistory.arg(rowsOf(count, kLotHistoryRow, u", "_s + kLotHistoryRow)), history)
                     .expecting(int(count));
    }
    if (IsFinishedProduct(in.productKind)) {
        moves << DbStatement(kFinishedOutOfProcess,
                             {op, ops, in.productCode, increase, lot, in.productCode, today, increase, today});
        moves << DbStatement(kFinishedReceipt, {op, ops, today, in.productCode, lot, ops, increase, today, stamp});
        moves << DbStatement(kShiftLaterFinishedBalances, {increase, in.productCode, today});
        moves << DbStatement(kFinishedStockReceipt,
                             {op, ops, in.productCode, increase, lot, in.productCode, today, increase, today});
    }

    plan.closing << DbStatement(kCloseWorkOrder, {*good, *good, *bad, StatusCode(WorkOrderStatus::Finished), in.seq,
                                                  StatusCode(WorkOrderStatus::Running)})
                        .expecting(1);
    plan.closing << DbStatement(kCloseJob, {*good, *bad, today, ClockTime(in.now), DateText(in.orderDate),
                                            ClockTime(in.startTime), QString::number(*in.minutes), *workers,
                                            in.workerNo, today, stamp, ops, *goodBooked, bookedEnd})
                        .expecting(1);
    return {plan, QString()};
}

bool RunJobEnd(DbSession& session, const JobEndPlan& plan) {
    return session.transact(kScreenName, [&](DbTransaction& tx) { return tx.executeAll(plan.statements()); });
}

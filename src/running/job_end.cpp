#include "running/job_end.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "runtime/stock_ledger.h"
#include "runtime/tables.h"

using namespace Qt::StringLiterals;

namespace {

const QString kScreenName = u"frm_S_dayReport"_s;

// The running balance of a product on a day, read inside the insert so it sees the rows written before it;
// a product without a balance counts from 0.
#define BALANCE(ledger) u"{isnull}((" STOCK_LEDGER_BALANCE_SQL(ledger) "), 0)"

const QString kJobLot = u"UPDATE P_SANGSAN_MASTER SET lot_no = ? WHERE Op_seq_sub = ?"_s;

const QString kShiftLaterMaterialBalances =
    u"UPDATE S_PRODUCT_STORE SET JEGO_SU = JEGO_SU + ? WHERE product_code = ? AND reg_date > ?"_s;

const QString kShiftLaterFinishedBalances =
    u"UPDATE P_PRODUCT_STORE SET JEGO_SU = JEGO_SU + ? WHERE product_code = ? AND reg_date > ?"_s;

// Written only for a product the product master knows.
const QString kWorkInProcessReceipt =
    u"INSERT INTO S_PRODUCT_STORE (IPGO_NO, IPGO_NO_SUB, PRODUCT_CODE, IPGO_SU, CULGO_TYPE, lot_no, JEGO_SU, "
    "REG_DATE, last_date, last_time, user_id) "
    "SELECT ?, ?, ?, ?, '재공품추가', ?, " BALANCE("S_PRODUCT_STORE") " + ?, ?, {server_date}, {server_hms}, '' "
    "WHERE EXISTS (SELECT 1 FROM B_PRODUCT_MASTER WHERE product_code = ?)"_s;

const QString kMaterialIssue =
    u"INSERT INTO S_PRODUCT_STORE (CULGO_NO, CULGO_NO_SUB, PRODUCT_CODE, CULGO_SU, CULGO_TYPE, lot_no, JEGO_SU, "
    "REG_DATE, last_date, last_time, user_id) "
    "SELECT ?, ?, ?, ?, '재공품소모', ?, " BALANCE("S_PRODUCT_STORE") " - ?, ?, {server_date}, {server_hms}, '' "
    "WHERE EXISTS (SELECT 1 FROM B_PRODUCT_MASTER WHERE product_code = ?)"_s;

const QString kLotHistory =
    u"INSERT INTO S_LOT_HISTORY (ipgo_no_sub, ipgo_product_code, lot_no, culgo_no_sub, culgo_product_code, "
    "culgo_lot_no, process_code, equipment_code, reg_date) VALUES (?, ?, ?, '', ?, ?, ?, ?, ?)"_s;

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
    u"UPDATE B_JAKUPJISI_MASTER SET order_Qty = ?, Qty = ?, Bad_Qty = ?, end_yn = '3' "
    "WHERE Seq = ? AND end_yn = '2'"_s;

const QString kCloseJob =
    u"UPDATE P_SANGSAN_MASTER SET Qty = ?, Bad_Qty = ?, EDATE = ?, ETIME = ?, SDATE = ?, STIME = ?, MIN = ?, "
    "EMPLOYEE_SU = ?, employee_no = ?, Last_date = ?, Last_time = ?, User_id = '' "
    "WHERE Op_seq_sub = ? AND (EDATE IS NULL OR EDATE = '')"_s;

std::optional<qint32> wholeNumber(const QString& text) {
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<qint16> workerCount(const QString& text) {
    bool ok = false;
    const qint16 value = text.trimmed().toShort(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// "75분": the whole number in front of "분".
std::optional<qint32> minutesOf(const QString& text) {
    static const QRegularExpression pattern(u"^\\s*(-?\\d+)\\s*분"_s);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    return wholeNumber(match.captured(1));
}

// The issued quantity of a material row: rounded down, then without its sign.
std::optional<qint64> issuedQuantity(const QString& text) {
    if (text.trimmed().isEmpty()) return 0;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return std::llabs(static_cast<qint64>(std::floor(value)));
}

}  // namespace

QString OutputLotNumber(const QString& seq, const QString& processCode) {
    return seq.left(8).right(6) + u"/"_s + (processCode.isEmpty() ? u"Empty"_s : processCode);
}

std::optional<JobEndPlan> BuildJobEnd(const JobEndInput& in) {
    const auto good = wholeNumber(in.good);
    const auto bad = wholeNumber(in.bad);
    const auto baseline = wholeNumber(in.goodBaseline);
    const auto workers = workerCount(in.workers);
    const auto minutes = minutesOf(in.minutes);
    if (!good || !bad || !baseline || !workers || !minutes) return std::nullopt;

    const qint64 increase = qint64(*good) - *baseline;
    const QString op = in.jobNumber.left(11);
    const QString ops = in.jobNumber;
    const QString process = in.processCode.isEmpty() ? u"Empty"_s : in.processCode;
    const QString lot = OutputLotNumber(in.seq, in.processCode);
    const QString today = DateText(in.today);
    const QString stamp = StampTime(in.now);

    JobEndPlan plan;
    plan.lotNumber = lot;
    QList<DbStatement>& moves = plan.stockMoves;
    moves << DbStatement(kJobLot, {lot, ops});
    moves << DbStatement(kShiftLaterMaterialBalances, {increase, in.productCode, today});
    moves << DbStatement(kWorkInProcessReceipt, {op, ops, in.productCode, increase, lot, in.productCode, today,
                                                 increase, today, in.productCode});
    for (const MaterialUse& material : in.materials) {
        const auto issued = issuedQuantity(material.inputQuantity);
        if (!issued) return std::nullopt;
        moves << DbStatement(kShiftLaterMaterialBalances, {-*issued, material.productCode, today});
        moves << DbStatement(kMaterialIssue, {op, ops, material.productCode, *issued, material.lotNo,
                                              material.productCode, today, *issued, today, material.productCode});
        moves << DbStatement(kLotHistory, {ops, in.productCode, lot, material.productCode, material.lotNo, process,
                                           in.equipmentCode, today});
    }
    if (IsFinishedProduct(in.productKind)) {
        moves << DbStatement(kShiftLaterMaterialBalances, {-increase, in.productCode, today});
        moves << DbStatement(kFinishedOutOfProcess,
                             {op, ops, in.productCode, increase, lot, in.productCode, today, increase, today});
        moves << DbStatement(kFinishedReceipt, {op, ops, today, in.productCode, lot, ops, increase, today, stamp});
        moves << DbStatement(kShiftLaterFinishedBalances, {increase, in.productCode, today});
        moves << DbStatement(kFinishedStockReceipt,
                             {op, ops, in.productCode, increase, lot, in.productCode, today, increase, today});
    }

    plan.closing << DbStatement(kCloseWorkOrder, {*good, *good, *bad, in.seq});
    plan.closing << DbStatement(kCloseJob, {*good, *bad, today, ClockTime(in.now), in.orderDate, in.startTime,
                                            QString::number(*minutes), *workers, in.workerNo, today, stamp, ops});
    return plan;
}

bool RunJobEnd(DbSession& session, const JobEndPlan& plan) {
    return session.transact(kScreenName, [&](DbTransaction& tx) {
        for (const DbStatement& statement : plan.stockMoves) {
            if (!tx.execute(statement)) return false;
        }
        for (const DbStatement& statement : plan.closing) {
            if (!tx.executeExpect(statement, 1)) return false;
        }
        return true;
    });
}

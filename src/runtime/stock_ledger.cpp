/*
 * Looks up a product's stock balance on a day by taking the newest ledger row up to that day, from
 * the table that belongs to the ledger.
 */
#include "runtime/stock_ledger.h"

#include "runtime/tables.h"

using namespace Qt::StringLiterals;

namespace {

// The dialect tokens {top1} and {limit1} stand at both ends because SQL Server limits rows after
// SELECT and SQLite at the end of the statement.
const QString kMaterialBalance =
    uR"(
SELECT {top1} JEGO_SU FROM S_PRODUCT_STORE
WHERE PRODUCT_CODE = ? AND REG_DATE <= ?
ORDER BY REG_DATE DESC, idx DESC {limit1})"_s;

const QString kFinishedBalance =
    uR"(
SELECT {top1} JEGO_SU FROM P_PRODUCT_STORE
WHERE PRODUCT_CODE = ? AND REG_DATE <= ?
ORDER BY REG_DATE DESC, idx DESC {limit1})"_s;

}  // namespace

DbStatement RunningBalanceQuery(Ledger ledger, const QString& productCode, const QDate& day) {
    const QString& text = ledger == Ledger::FinishedGoods ? kFinishedBalance : kMaterialBalance;
    return DbStatement(text, {productCode, DateText(day)});
}

std::optional<QString> RunningBalance(DbTransaction& transaction, Ledger ledger, const QString& productCode,
                                      const QDate& day) {
    return transaction.queryValue(RunningBalanceQuery(ledger, productCode, day));
}

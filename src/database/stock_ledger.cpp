/*
 * Builds the running-balance look-up for either stock ledger from one macro, as a statement to run
 * elsewhere or directly inside the caller's transaction.
 */
#include "database/stock_ledger.h"

#include "database/tables.h"

using namespace Qt::StringLiterals;

namespace {

// The empty u"" makes the macro's plain literals join it as one UTF-16 literal, which _s takes.
const QString kMaterialBalance = u"" STOCK_LEDGER_BALANCE_SQL("S_PRODUCT_STORE") ""_s;
const QString kFinishedBalance = u"" STOCK_LEDGER_BALANCE_SQL("P_PRODUCT_STORE") ""_s;

}  // namespace

DbStatement RunningBalanceQuery(Ledger ledger, const QString& productCode, const QDate& day) {
    const QString& text = ledger == Ledger::FinishedGoods ? kFinishedBalance : kMaterialBalance;
    return DbStatement(text, {productCode, DateText(day)});
}

std::optional<QString> RunningBalance(DbTransaction& transaction, Ledger ledger, const QString& productCode,
                                      const QDate& day) {
    return transaction.queryValue(RunningBalanceQuery(ledger, productCode, day));
}

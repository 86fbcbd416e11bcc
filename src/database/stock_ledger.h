#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "database/db_session.h"

// The stock ledgers keep one row per movement, each carrying the product's running balance after it
// (JEGO_SU). A product's balance on a day is the JEGO_SU of its row with the greatest idx among its rows
// of the latest REG_DATE on or before that day.
enum class Ledger {
    MaterialsAndWorkInProcess,  // S_PRODUCT_STORE
    FinishedGoods,              // P_PRODUCT_STORE
};

// The balance look-up as statement text, binding the product and the day. A macro, so statements that read
// the balance inside themselves (the job end's ledger inserts) are fixed texts built from this one rule.
// The read is locked until its transaction ends: two terminals booking the same product at once would otherwise
// both add to the same last balance, and one movement would be missing from every balance after it.
#define STOCK_LEDGER_BALANCE_SQL(ledgerTable) STOCK_LEDGER_BALANCE_OF_SQL(ledgerTable, "?")
// The same for the product a statement names itself (a column of the rows it inserts), binding the day.
#define STOCK_LEDGER_BALANCE_OF_SQL(ledgerTable, product)                             \
    "SELECT {top1} JEGO_SU FROM " ledgerTable " {lock} WHERE PRODUCT_CODE = " product \
    " AND REG_DATE <= ? ORDER BY REG_DATE DESC, idx DESC {limit1}"

DbStatement RunningBalanceQuery(Ledger ledger, const QString& productCode, const QDate& day);

// Read inside the transaction that writes the next movement, so it sees the rows written before it.
// Nothing on failure; an empty text when the product has no balance yet.
std::optional<QString> RunningBalance(DbTransaction& transaction, Ledger ledger, const QString& productCode,
                                      const QDate& day);

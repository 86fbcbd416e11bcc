#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "runtime/db_session.h"

// The stock ledgers keep one row per movement, each carrying the product's running balance after it
// (JEGO_SU). A product's balance on a day is the JEGO_SU of its row with the greatest idx among its rows
// of the latest REG_DATE on or before that day.
enum class Ledger {
    MaterialsAndWorkInProcess,  // S_PRODUCT_STORE
    FinishedGoods,              // P_PRODUCT_STORE
};

DbStatement RunningBalanceQuery(Ledger ledger, const QString& productCode, const QDate& day);

// Read inside the transaction that writes the next movement, so it sees the rows written before it.
// Nothing on failure; an empty text when the product has no balance yet.
std::optional<QString> RunningBalance(DbTransaction& transaction, Ledger ledger, const QString& productCode,
                                      const QDate& day);

/*
 * Checks RunningBalance, the lookup of a product's stock balance on a given day, against rows
 * written straight into the two store tables. The fixture refills S_PRODUCT_STORE and
 * P_PRODUCT_STORE for each test, and its balance helper wraps the lookup in a DbSession
 * transaction. The second test runs the lookup in a transaction of its own, between an insert and
 * its rollback.
 */
#include <gtest/gtest.h>

#include "database/stock_ledger.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

class StockLedgerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        addMovement(u"S_PRODUCT_STORE"_s, u"M1"_s, u"2024-05-01"_s, 100);
        addMovement(u"S_PRODUCT_STORE"_s, u"M1"_s, u"2024-05-03"_s, 80);
        // Same product and day as the 80 above, so the later row, 70, has to win.
        addMovement(u"S_PRODUCT_STORE"_s, u"M1"_s, u"2024-05-03"_s, 70);
        addMovement(u"S_PRODUCT_STORE"_s, u"M1"_s, u"2024-05-05"_s, 50);
        // A lookup that ignored the product would give 999 for M1 on 4 May instead of 70.
        addMovement(u"S_PRODUCT_STORE"_s, u"M2"_s, u"2024-05-04"_s, 999);
        // Written later but dated earlier: the date decides before the row order.
        addMovement(u"S_PRODUCT_STORE"_s, u"M1"_s, u"2024-05-02"_s, 90);
        addMovement(u"P_PRODUCT_STORE"_s, u"M1"_s, u"2024-05-02"_s, 7);
    }
    void addMovement(const QString& table, const QString& product, const QString& date, int balance) {
        // A table name cannot be a bound parameter, so it is joined into the text; the values are
        // bound.
        db.sql().exec(u"INSERT INTO "_s + table + u" (PRODUCT_CODE, REG_DATE, JEGO_SU) VALUES (?, ?, ?)"_s,
                      {product, date, balance});
    }
    QString balance(Ledger ledger, const QString& product, const QDate& day) {
        std::optional<QString> value;
        DbSession::instance().transact(u"x"_s, [&](DbTransaction& tx) {
            value = RunningBalance(tx, ledger, product, day);
            return true;
        });
        // Keeps a lookup that gave no value apart from the empty string, which is the answer when
        // no row is dated on or before the day.
        return value.value_or(u"failed"_s);
    }

    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
};

TEST_F(StockLedgerTest, BalanceIsTheLastRowOfTheLatestDayOnOrBefore) {
    const Ledger wip = Ledger::MaterialsAndWorkInProcess;
    EXPECT_EQ(balance(wip, u"M1"_s, QDate(2024, 4, 30)), u""_s);
    EXPECT_EQ(balance(wip, u"M1"_s, QDate(2024, 5, 1)), u"100"_s);
    EXPECT_EQ(balance(wip, u"M1"_s, QDate(2024, 5, 2)), u"90"_s);
    EXPECT_EQ(balance(wip, u"M1"_s, QDate(2024, 5, 4)), u"70"_s);
    EXPECT_EQ(balance(wip, u"M1"_s, QDate(2024, 6, 1)), u"50"_s);
    EXPECT_EQ(balance(Ledger::FinishedGoods, u"M1"_s, QDate(2024, 5, 4)), u"7"_s);
    EXPECT_EQ(balance(Ledger::FinishedGoods, u"M2"_s, QDate(2024, 5, 4)), u""_s);
}

TEST_F(StockLedgerTest, LookupInsideTheTransactionSeesRowsWrittenBeforeIt) {
    std::optional<QString> afterInsert;
    DbSession::instance().transact(u"x"_s, [&](DbTransaction& tx) {
        tx.execute(DbStatement(u"INSERT INTO S_PRODUCT_STORE (PRODUCT_CODE, REG_DATE, JEGO_SU) VALUES (?, ?, ?)"_s,
                               {u"M1"_s, u"2024-05-04"_s, 65}));
        afterInsert = RunningBalance(tx, Ledger::MaterialsAndWorkInProcess, u"M1"_s, QDate(2024, 5, 4));
        // Returning false undoes the insert, so the next lookup falls back to the 70 of 3 May.
        return false;
    });
    EXPECT_EQ(afterInsert, u"65"_s);
    EXPECT_EQ(balance(Ledger::MaterialsAndWorkInProcess, u"M1"_s, QDate(2024, 5, 4)), u"70"_s);
}

}  // namespace

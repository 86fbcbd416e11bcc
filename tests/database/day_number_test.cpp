/*
 * Tests how the next number of a day is found among the keys of the work order table. One test
 * checks that the key range of a day selects the same rows as its text pattern; the other fills
 * the table case by case, takes a number in a transaction and compares both the number and the
 * error log. The clock is fixed, so the day and the log file are known beforehand.
 */
#include <gtest/gtest.h>

#include "database/db_session.h"
#include "database/tables.h"
#include "platform/clock.h"
#include "platform/error_log.h"
#include "platform/local_text.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2024, 5, 10), QTime(9, 0, 0));
const QString kDay = u"20240510"_s;
// The three parameters are filled by DayKeyRange in this order: the pattern, the first key of the
// day, and the first key of the next day, which is itself excluded.
const QString kDayKeys =
    u"SELECT PROD_NO FROM B_JAKUPJISI_MASTER {lock} WHERE PROD_NO LIKE ? AND PROD_NO >= ? AND PROD_NO < ?"_s;

class DayNumberTest : public ::testing::Test {
  protected:
    void SetUp() override { TerminalClock::setFixed(kNow); }
    void TearDown() override { TerminalClock::setReal(); }

    // The number leaves the transaction through the captured variable, as the callback's own
    // return value is the fixed false. An empty result means that no number was given.
    std::optional<QString> take() {
        std::optional<QString> number;
        DbSession::instance().transact(u"번호 시험"_s, [&](DbTransaction& tx) {
            number = TakeDayNumber(tx, DbStatement(kDayKeys, DayKeyRange(kNow.date())), kDay);
            return false;
        });
        return number;
    }
    QString log() const { return FromLocalText(ReadFileBytes(ErrorLogPath(kNow))); }

    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
};

// The range that lets the index find a day's keys finds exactly the keys the day's pattern finds, on the last
// day of a month and of a year too, whatever else the column holds.
TEST_F(DayNumberTest, DayKeyRangeFindsWhatThePatternFinds) {
    // For 31 December the bounds are 20241231 and 20250101. The short key 20241231 and 20241231ABC
    // lie inside, while 2024123 and 2024-12-31 sort below and A20241231001 sorts above.
    const QStringList keys = {u"20241231001"_s,  u"20241231999 "_s,
                              u"2024123100"_s,   u"20241231"_s,
                              u"2024123"_s,      u"20241230999"_s,
                              u"20250101001"_s,  u"2024-12-31"_s,
                              u"A20241231001"_s, u"20241231ABC"_s,
                              u"20240229001"_s,  u"20240301001"_s,
                              u"20240228999"_s,  u""_s};
    for (const QString& key : keys) db.sql().exec(u"INSERT INTO B_JAKUPJISI_MASTER (PROD_NO) VALUES (?)"_s, {key});
    db.sql().exec(u"INSERT INTO B_JAKUPJISI_MASTER (PROD_NO) VALUES (NULL)"_s);
    for (const QDate& day : {QDate(2024, 12, 31), QDate(2024, 2, 29), QDate(2024, 2, 28), QDate(2025, 1, 1)}) {
        const QVariantList range = DayKeyRange(day);
        const QString order = u" ORDER BY PROD_NO"_s;
        // Both queries are sorted alike, so the lists are equal only if the same keys were found.
        EXPECT_EQ(db.sql().rows(u"SELECT PROD_NO FROM B_JAKUPJISI_MASTER WHERE PROD_NO >= ? AND PROD_NO < ?"_s + order,
                                {range[1], range[2]}),
                  db.sql().rows(u"SELECT PROD_NO FROM B_JAKUPJISI_MASTER WHERE PROD_NO LIKE ?"_s + order, {range[0]}))
            << day.toString().toStdString();
    }
    // The comparison above would also pass if pattern and range were wrong in the same way, so the
    // exact values are pinned here, with the step into the next year.
    EXPECT_EQ(DayKeyRange(QDate(2024, 12, 31)), QVariantList({u"20241231%"_s, u"20241231"_s, u"20250101"_s}));
}

// Keys written by other programs share the table; a lenient reading of one of them would hand out a number
// twice, a strict refusal would stop the day's numbering.
TEST_F(DayNumberTest, OnlyTheDateAndThreeDigitsCountAndEveryOtherKeyIsLogged) {
    // An empty next stands for a day without a free number; skipped lists the keys that must be
    // logged, and no others may be.
    struct Case {
        const char* name;
        QStringList keys;
        std::optional<QString> next;
        QStringList skipped;
    };
    // In the second case "2024051055 " sorts above 20240510004, because 5 follows 0 in the ninth
    // place, yet the next number is 005. In the last case 999 is taken and a fourth digit is not
    // allowed, so there is no number.
    const QList<Case> cases = {
        {"no key yet", {}, u"20240510001"_s, {}},
        {"foreign key sorting highest", {u"20240510004"_s, u"2024051055 "_s}, u"20240510005"_s, {u"2024051055 "_s}},
        {"foreign keys of every shape",
         {u"20240510007"_s, u"20240510+99"_s, u"2024051099"_s, u"202405109999"_s, u"20240510 99"_s,
          u"20240510１２３"_s},
         u"20240510008"_s,
         {u"20240510+99"_s, u"2024051099"_s, u"202405109999"_s, u"20240510 99"_s, u"20240510１２３"_s}},
        {"only foreign keys", {u"20240510ABC"_s}, u"20240510001"_s, {u"20240510ABC"_s}},
        // The plant's server compares keys without trailing blanks: this key is 055 to it.
        {"padded key", {u"20240510055  "_s}, u"20240510056"_s, {}},
        {"other days are not the day's", {u"20240509007"_s, u"2024051"_s}, u"20240510001"_s, {}},
        {"the day's numbers used up", {u"20240510999"_s, u"2024051099x"_s}, std::nullopt, {u"2024051099x"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.sql().exec(u"DELETE FROM B_JAKUPJISI_MASTER"_s);
        // The log is removed along with the rows, so that the count below covers this case alone.
        QFile::remove(ErrorLogPath(kNow));
        for (const QString& key : c.keys)
            db.sql().exec(u"INSERT INTO B_JAKUPJISI_MASTER (PROD_NO) VALUES (?)"_s, {key});

        EXPECT_EQ(take(), c.next);
        const QString logged = log();
        // The location is the name given to transact in take(). Comparing the count catches keys
        // logged without need, such as the padded one.
        EXPECT_EQ(logged.count(u"ERR LOCATION : 번호 시험 / "_s), c.skipped.size()) << logged.toStdString();
        // The quotes are part of the search, so a key's trailing blank must appear in the log as
        // well.
        for (const QString& key : c.skipped) EXPECT_TRUE(logged.contains(u'"' + key + u'"')) << key.toStdString();
    }
    EXPECT_TRUE(boxes.boxes().isEmpty()) << "a skipped key is the office's matter, not the operator's";
}

}  // namespace

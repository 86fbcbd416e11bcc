/*
 * Checks how inspections are numbered, saved and read back for the screen, using a test database
 * and comparing stored rows as joined text. The helpers build a Record, the fixture saves it
 * through the shared session, and plain SQL then reads the head table and the item table. A number
 * is the date followed by a three-digit count, and it links a head to its items and the day shift
 * to the night shift. The fixture is built anew for each test, so counting starts at 001 unless a
 * test inserts rows first. The last test leaves the fixture aside and lets two sessions save from
 * two threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "database/db_session.h"
#include "database/tables.h"
#include "quality/inspection_saving.h"
#include "support/plant_fixture.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;
using Inspection::Record;
using Inspection::SaveOutcome;

namespace {

// The literals below depend on this fixed clock: the number prefix 20240510, the dates 2024-05-10
// and the time 091530. Changing it means changing them too.
const QDate kMay10(2024, 5, 10);
const QDateTime kNow(kMay10, QTime(9, 15, 30));

TEST(InspectionNumbering, NextNumberCountsWithinTheDate) {
    const struct {
        QString highest;
        // Empty when no number can follow. The highest number must be the eight date digits plus
        // exactly three digits, so a twelfth character, a letter or a dash ends the numbering
        // instead of being skipped.
        std::optional<QString> next;
    } cases[] = {
        {u""_s, u"20240510001"_s},
        {u"20240510001"_s, u"20240510002"_s},
        {u"20240510009"_s, u"20240510010"_s},
        {u"20240510998"_s, u"20240510999"_s},
        {u"20240510999"_s, std::nullopt},  // the day's numbers are used up
        {u"2024051000x"_s, std::nullopt},
        {u"20240510-01"_s, std::nullopt},
        {u"202405100011"_s, std::nullopt},
        {u"20240509004"_s, std::nullopt},  // another day's number
    };
    for (const auto& c : cases) EXPECT_EQ(NextDayNumber(u"20240510"_s, c.highest), c.next) << c.highest.toStdString();
}

// The caption is compared whole, so even a leading space gives 0. That is also the code of the
// night shift, which makes night the result for unknown text.
TEST(InspectionShift, OnlyTheDayCaptionIsTheDayShift) {
    EXPECT_EQ(Inspection::ShiftCode(u"주간"_s), 1);
    EXPECT_EQ(Inspection::ShiftCode(u"야간"_s), 0);
    EXPECT_EQ(Inspection::ShiftCode(u""_s), 0);
    EXPECT_EQ(Inspection::ShiftCode(u" 주간"_s), 0);
}

Inspection::Item item(const QString& sub, const QString& x1, const QString& x2, const QString& x3,
                      const QString& verdict) {
    Inspection::Item i;
    i.testNumSub = sub;
    // The fixed marks in the fourth and ninth places, with empty samples between them, reveal
    // values that slip into a neighbouring column when they are written.
    i.samples = {x1, x2, x3, u"a4"_s, u""_s, u""_s, u""_s, u""_s, u"a9"_s};
    i.check = u"v"_s;
    i.verdict = verdict;
    i.remark = u"비고 "_s + sub;
    return i;
}

// The number is left unset, which makes the record a new inspection that the save has to number.
// The passed flag is set by hand although the second item carries a failing verdict: the stored
// overall result follows the flag, not the items.
Record inspectionOf(const QString& seq, int shift = 1) {
    Record r;
    r.productCode = u"W1"_s;
    r.seq = seq;
    r.standardNumber = u"QS-1"_s;
    r.inspectorNo = u"Q1"_s;
    r.inspectedQty = 120;
    r.shiftCode = shift;
    r.inputComplete = true;
    r.passed = true;
    r.date = kMay10;
    r.items = {item(u"QS-1-01"_s, u"1.5"_s, u"OK"_s, u"1.7"_s, u"합격"_s),
               item(u"QS-1-02"_s, u"NG"_s, u""_s, u""_s, u"불합격"_s)};
    return r;
}

// The expected strings list their fields in this column order, so a column added or moved here
// shifts every literal compared with it. Descending process_juya puts the day shift (1) before the
// night shift (0).
const QString kHeadColumns =
    u"SELECT prod_no, seq, product_code, process_test_num, process_test_check, process_test_result, "
    "process_test_select, process_test_su, process_tester_id, lot_no, process_test_date, process_pass_su, "
    "process_bad_su, process_num, process_juya, bigo, last_date, last_time, user_id "
    "FROM Q_CHOJUNGJONGTEST_RESULT ORDER BY seq, process_juya DESC"_s;

// Of the nine samples x6 to x8 are not read, so a mistake in those columns would go unnoticed
// here.
const QString kItemColumns =
    u"SELECT seq, process_test_num, process_test_num_sub, process_test_date, product_code, process_num, x1, x2, "
    "x3, x4, x5, x9, process_check, process_test_result_sub, process_juya, contents_sub, last_date, last_time, "
    "time, user_id FROM Q_CHOJUNGJONGTEST_RESULT_SUB ORDER BY seq, process_juya DESC, process_test_num_sub"_s;

class InspectionSavingTest : public ::testing::Test {
  protected:
    // The time of saving is passed apart from the record's own date, so a test can save an
    // inspection later than it was made; 07:00:01 is read back from last_time as 070001.
    SaveOutcome save(const Record& record, const QDateTime& now = kNow) {
        return Inspection::Save(DbSession::instance(), record, now);
    }
    QStringList heads() { return db.sql().rows(kHeadColumns); }
    QStringList items() { return db.sql().rows(kItemColumns); }
    // The table name is joined into the statement because a bound parameter cannot stand for a
    // table. Pass only literal names.
    int count(const QString& table) { return db.sql().scalar(u"SELECT COUNT(*) FROM "_s + table).toInt(); }

    // Members are destroyed in reverse order, so the folder and the notifier outlive the database
    // declared after them.
    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
};

TEST_F(InspectionSavingTest, FirstInspectionOfTheDayIsNumberedOneAndWrittenWhole) {
    ASSERT_EQ(save(inspectionOf(u"S1"_s)), SaveOutcome::Saved);
    // The 120 inspected pieces all land in process_pass_su and none in process_bad_su, although
    // one item reads NG, because the record says it passed.
    EXPECT_EQ(heads(), QStringList({u" | S1 | W1 | QS-1 | 1 | 1 | 0 | 120 | Q1 |  | 2024-05-10 | 120 | 0 | "
                                    "20240510001 | 1 |  | 2024-05-10 | 091530 | "_s}));
    EXPECT_EQ(items(), QStringList({u"S1 | QS-1 | QS-1-01 | 2024-05-10 | W1 | 20240510001 | 1.5 | OK | 1.7 | a4 |  | "
                                    "a9 | v | 합격 | 1 | 비고 QS-1-01 | 2024-05-10 | 091530 |  | "_s,
                                    u"S1 | QS-1 | QS-1-02 | 2024-05-10 | W1 | 20240510001 | NG |  |  | a4 |  | a9 | "
                                    "v | 불합격 | 1 | 비고 QS-1-02 | 2024-05-10 | 091530 |  | "_s}));
    // A NULL prints as empty text in the joined rows, so it takes a separate check to tell it from
    // an empty string.
    EXPECT_TRUE(db.sql().scalar(u"SELECT time FROM Q_CHOJUNGJONGTEST_RESULT_SUB"_s).isNull());

    ASSERT_EQ(save(inspectionOf(u"S2"_s)), SaveOutcome::Saved);
    // The highest number of the day is now 20240510001, so the second inspection gets 002.
    EXPECT_EQ(db.sql().scalar(u"SELECT process_num FROM Q_CHOJUNGJONGTEST_RESULT WHERE seq = 'S2'"_s),
              u"20240510002"_s);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(InspectionSavingTest, SavingAgainUpdatesAndKeepsNumberAndDate) {
    ASSERT_EQ(save(inspectionOf(u"S1"_s)), SaveOutcome::Saved);

    // Opened again the next morning: the screen now shows the stored number, and the standard has gained an
    // item since, whose row the update adds under the inspection's number and date.
    Record again = inspectionOf(u"S1"_s);
    again.number = u"20240510001"_s;
    // The later date must not reach process_test_date, which stays at the day of the first save.
    again.date = kMay10.addDays(1);
    again.passed = false;
    again.inputComplete = false;
    again.inspectorNo = u""_s;
    again.inspectedQty = 80;
    again.items[1] = item(u"QS-1-02"_s, u"OK"_s, u"양호"_s, u"OK"_s, u"합격"_s);
    again.items.append(item(u"QS-1-03"_s, u"0.2"_s, u""_s, u""_s, u"합격"_s));
    ASSERT_EQ(save(again, QDateTime(kMay10.addDays(1), QTime(7, 0, 1))), SaveOutcome::Saved);

    // With the result turned to failed, the new quantity of 80 moves wholly to process_bad_su and
    // the passed quantity drops to 0. The emptied inspector replaces the stored Q1.
    EXPECT_EQ(heads(), QStringList({u" | S1 | W1 | QS-1 | 0 | 0 | 0 | 80 |  |  | 2024-05-10 | 0 | 80 | "
                                    "20240510001 | 1 |  | 2024-05-11 | 070001 | "_s}));
    // Each row carries two dates: process_test_date stays 2024-05-10, even for the item added now,
    // while last_date moves to 2024-05-11.
    EXPECT_EQ(items(), QStringList({u"S1 | QS-1 | QS-1-01 | 2024-05-10 | W1 | 20240510001 | 1.5 | OK | 1.7 | a4 |  | "
                                    "a9 | v | 합격 | 1 | 비고 QS-1-01 | 2024-05-11 | 070001 |  | "_s,
                                    u"S1 | QS-1 | QS-1-02 | 2024-05-10 | W1 | 20240510001 | OK | 양호 | OK | a4 |  | "
                                    "a9 | v | 합격 | 1 | 비고 QS-1-02 | 2024-05-11 | 070001 |  | "_s,
                                    u"S1 | QS-1 | QS-1-03 | 2024-05-10 | W1 | 20240510001 | 0.2 |  |  | a4 |  | "
                                    "a9 | v | 합격 | 1 | 비고 QS-1-03 | 2024-05-11 | 070001 |  | "_s}));
    EXPECT_EQ(db.sql().rows(u"SELECT time FROM Q_CHOJUNGJONGTEST_RESULT_SUB ORDER BY process_test_num_sub"_s),
              QStringList({u""_s, u""_s, u""_s}));
}

TEST_F(InspectionSavingTest, NightShiftReusesTheDayShiftsNumber) {
    ASSERT_EQ(save(inspectionOf(u"S1"_s)), SaveOutcome::Saved);
    Record night = inspectionOf(u"S1"_s, 0);
    night.number = u"20240510001"_s;
    // This item number is also stored for the day shift, so only process_juya keeps the two rows
    // apart. An update that ignored it would overwrite 1.5 with 1.9.
    night.items = {item(u"QS-1-01"_s, u"1.9"_s, u""_s, u""_s, u"합격"_s)};
    ASSERT_EQ(save(night), SaveOutcome::Saved);

    // One number may stand on two heads, one for each shift, so process_num alone does not
    // identify a head.
    EXPECT_EQ(
        db.sql().rows(u"SELECT process_num, process_juya FROM Q_CHOJUNGJONGTEST_RESULT ORDER BY process_juya DESC"_s),
        QStringList({u"20240510001 | 1"_s, u"20240510001 | 0"_s}));
    EXPECT_EQ(db.sql().rows(u"SELECT process_num, process_juya, process_test_num_sub, x1 FROM "
                            "Q_CHOJUNGJONGTEST_RESULT_SUB WHERE process_juya = 0"_s),
              QStringList({u"20240510001 | 0 | QS-1-01 | 1.9"_s}));
    // The day shift's values stay as they were.
    EXPECT_EQ(db.sql().rows(u"SELECT x1 FROM Q_CHOJUNGJONGTEST_RESULT_SUB WHERE process_juya = 1 ORDER BY "
                            "process_test_num_sub"_s),
              QStringList({u"1.5"_s, u"NG"_s}));
}

TEST_F(InspectionSavingTest, QuantitiesFollowTheOverallResult) {
    Record failed = inspectionOf(u"S1"_s);
    failed.passed = false;
    Record passed = inspectionOf(u"S2"_s);
    passed.inspectedQty = 75;
    Record empty = inspectionOf(u"S3"_s);
    empty.inspectorNo = QString();
    empty.inspectedQty = 0;
    for (const Record& r : {failed, passed, empty}) ASSERT_EQ(save(r), SaveOutcome::Saved);
    // The quantity goes entirely to one side: 120 failed gives 0 and 120, 75 passed gives 75 and
    // 0, and nothing inspected gives 0 and 0. The CASE column is needed because NULL and empty
    // text print alike; a null inspector string is stored as text.
    EXPECT_EQ(
        db.sql().rows(
            u"SELECT seq, process_test_result, process_test_su, process_pass_su, process_bad_su, "
            "CASE WHEN process_tester_id IS NULL THEN 'null' ELSE 'text' END, process_tester_id FROM Q_CHOJUNGJONGTEST_RESULT ORDER BY seq"_s),
        QStringList({u"S1 | 0 | 120 | 0 | 120 | text | Q1"_s, u"S2 | 1 | 75 | 75 | 0 | text | Q1"_s,
                     u"S3 | 1 | 0 | 0 | 0 | text | "_s}));
}

TEST_F(InspectionSavingTest, NumberingThatCannotGoOnRefusesTheSave) {
    for (const QString& highest : {u"20240510999"_s}) {
        db.sql().exec(u"DELETE FROM Q_CHOJUNGJONGTEST_RESULT"_s);
        db.sql().exec(
            u"INSERT INTO Q_CHOJUNGJONGTEST_RESULT (process_num, seq, product_code, process_juya, "
            "process_test_date) VALUES (?, 'S9', 'W1', 1, '2024-05-10')"_s,
            {highest});
        // After 999 a further number would need a fourth digit, so the save is refused. The one
        // head counted next is the row inserted above.
        EXPECT_EQ(save(inspectionOf(u"S1"_s)), SaveOutcome::NumberingFailed) << highest.toStdString();
        EXPECT_EQ(count(u"Q_CHOJUNGJONGTEST_RESULT"_s), 1);
        EXPECT_EQ(count(u"Q_CHOJUNGJONGTEST_RESULT_SUB"_s), 0);
    }
    // A number already shown needs no numbering.
    Record numbered = inspectionOf(u"S1"_s);
    // The number belongs to another day and today's are used up, yet the save succeeds, since a
    // number that is already given is kept without looking for the next one.
    numbered.number = u"20240509007"_s;
    EXPECT_EQ(save(numbered), SaveOutcome::Saved);
}

TEST_F(InspectionSavingTest, AnEarlierDaysNumberSavedTodayDoesNotSteerTodaysNumbering) {
    // Yesterday's inspections, and the night shift of one of them saved today under its number.
    db.sql().exec(
        u"INSERT INTO Q_CHOJUNGJONGTEST_RESULT (process_num, seq, product_code, process_juya, "
        "process_test_date) VALUES ('20240509004', 'S8', 'W1', 1, '2024-05-09'), "
        "('20240509003', 'S7', 'W1', 1, '2024-05-09'), ('20240509003', 'S7', 'W1', 0, '2024-05-10')"_s);
    // The night row is dated today but numbered 20240509003. Choosing the highest number by
    // process_test_date alone would pick it, and NextDayNumber gives nothing for a number of
    // another day. The expected 001 therefore needs a look-up that goes by the date inside the
    // number.
    ASSERT_EQ(save(inspectionOf(u"S1"_s)), SaveOutcome::Saved);
    EXPECT_EQ(db.sql().scalar(u"SELECT process_num FROM Q_CHOJUNGJONGTEST_RESULT WHERE seq = 'S1'"_s),
              u"20240510001"_s);
}

TEST_F(InspectionSavingTest, AFailingStatementWritesNothing) {
    // Only the second item is refused, so whatever the save wrote before reaching it has to be
    // rolled back for both counts to be 0.
    RefuseWrites(db.sql(), u"INSERT"_s, u"Q_CHOJUNGJONGTEST_RESULT_SUB"_s, u"refused"_s,
                 u"NEW.process_test_num_sub = 'QS-1-02'"_s);
    EXPECT_EQ(save(inspectionOf(u"S1"_s)), SaveOutcome::Failed);
    EXPECT_EQ(count(u"Q_CHOJUNGJONGTEST_RESULT"_s), 0);
    EXPECT_EQ(count(u"Q_CHOJUNGJONGTEST_RESULT_SUB"_s), 0);
    // The database's own text was shown by the session; the screen adds its own outcome.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes().first().text.contains(u"refused"_s));
}

TEST_F(InspectionSavingTest, NoItemsNothingToSave) {
    Record empty = inspectionOf(u"S1"_s);
    empty.items.clear();
    // An inspection without items gets an outcome of its own, apart from a failure, and leaves no
    // head without items behind.
    EXPECT_EQ(save(empty), SaveOutcome::NothingToSave);
    EXPECT_EQ(count(u"Q_CHOJUNGJONGTEST_RESULT"_s), 0);
}

// A save against another standard than the one the shift's inspection is stored under (another terminal saved
// it meanwhile, or the standard was replaced while the screen was open) would split head and items between two
// standards: it is refused and nothing changes.
TEST_F(InspectionSavingTest, ASaveAgainstAnotherStandardThanTheStoredOneIsRefused) {
    ASSERT_EQ(save(inspectionOf(u"S1"_s)), SaveOutcome::Saved);
    const QStringList headsBefore = heads();
    const QStringList itemsBefore = items();
    Record replaced = inspectionOf(u"S1"_s);
    replaced.number = u"20240510001"_s;
    replaced.standardNumber = u"QS-2"_s;
    replaced.passed = false;
    replaced.items = {item(u"QS-2-01"_s, u"3.1"_s, u""_s, u""_s, u"불합격"_s)};
    // Saving a minute later matters for the comparison: a head or item touched by the refused save
    // would show 091630 instead of 091530.
    EXPECT_EQ(save(replaced, kNow.addSecs(60)), SaveOutcome::StoredUnderAnotherStandard);
    EXPECT_EQ(heads(), headsBefore);
    EXPECT_EQ(items(), itemsBefore);

    // The other shift has no stored inspection yet: it is saved under the new standard, with the same number.
    Record night = replaced;
    // The standard is compared within one shift, so the day shift's QS-1 does not block the night
    // shift of the same seq from being stored under QS-2.
    night.shiftCode = 0;
    EXPECT_EQ(save(night), SaveOutcome::Saved);
    EXPECT_EQ(db.sql().rows(u"SELECT process_num, process_juya, process_test_num FROM Q_CHOJUNGJONGTEST_RESULT_SUB "
                            "WHERE process_juya = 0"_s),
              QStringList({u"20240510001 | 0 | QS-2"_s}));
}

// Two terminals, each with its own connection, saving new inspections of the same day at the same moment.
// The screen's reads, sent together: the items come under the standard the shift's stored inspection was saved
// against while one is stored, else under the product's active standard, without waiting for the look-ups.
TEST_F(InspectionSavingTest, OpeningReadsTheItemsOfTheStandardTheInspectionGoesOnUnder) {
    SqlFile& sql = db.sql();
    Plant::AddProduct(sql, u"W1"_s, u"BR-1"_s, u"브래킷"_s);
    Plant::AddProduct(sql, u"W2"_s, u"BR-2"_s, u"브래킷 2"_s);
    Plant::AddEmployee(sql, u"E1"_s, u"김하늘"_s);
    Plant::AddEmployee(sql, u"Q1"_s, u"오세린"_s);
    sql.exec(
        u"INSERT INTO B_JAKUPJISI_MASTER (SEQ, PRODUCT_CODE, EMPLOYEE_No) VALUES ('S1', 'W1', 'E1'), "
        "('S2', 'W2', 'E1')"_s);
    sql.exec(u"INSERT INTO B_TESTLIST_TYPE (testlist_type_code, testlist_type_name) VALUES ('T1', '외관')"_s);
    sql.exec(
        u"INSERT INTO B_TESTLIST (testlist_code, testlist_name, testlist_type_code) VALUES ('TL1', '외관', 'T1')"_s);
    // Only QS-1 is marked with reg_yn '1', which makes it the active standard of W1. QS-0 plays
    // the replaced one, and W2 has none.
    sql.exec(
        u"INSERT INTO Q_CHOJUNGJONGTEST_STD (process_test_num, product_code, reg_yn) VALUES ('QS-0', 'W1', '0'), "
        "('QS-1', 'W1', '1')"_s);
    // QS-1-02 is inserted before QS-1-01, so the order expected below has to come from sortby and
    // not from the order of insertion.
    sql.exec(
        u"INSERT INTO Q_CHOJUNGJONGTEST_STD_SUB (process_test_num, process_test_num_sub, testlist_code, sortby) "
        "VALUES ('QS-1', 'QS-1-02', 'TL1', 2), ('QS-1', 'QS-1-01', 'TL1', 1), ('QS-0', 'QS-0-01', 'TL1', 1)"_s);
    // The only stored head belongs to the night shift, is held under the replaced standard and has
    // failed. The day shift case still expects its number and its result, while its stored
    // standard stays empty.
    sql.exec(
        u"INSERT INTO Q_CHOJUNGJONGTEST_RESULT (process_num, seq, product_code, process_test_num, process_juya, "
        "process_test_result, process_tester_id) VALUES ('20240509001', 'S1', 'W1', 'QS-0', 0, '0', 'Q1')"_s);
    // Relies on the item number being the first column of the result.
    const auto itemNumbers = [](const DbResult& items) {
        QStringList numbers;
        for (const QVariantList& row : items.rows()) numbers << row.value(0).toString();
        return numbers;
    };

    const struct {
        const char* what;
        QString product;
        QString seq;
        int shift;
        QString active;
        QString stored;
        QStringList items;
        QString number;
        // True when the seq has no stored inspection at all, as for S2.
        bool passes;
    } cases[] = {
        {"day shift: nothing stored, the active standard",
         u"W1"_s,
         u"S1"_s,
         1,
         u"QS-1"_s,
         u""_s,
         {u"QS-1-01"_s, u"QS-1-02"_s},
         u"20240509001"_s,
         false},
        {"night shift: stored under the replaced standard",
         u"W1"_s,
         u"S1"_s,
         0,
         u"QS-1"_s,
         u"QS-0"_s,
         {u"QS-0-01"_s},
         u"20240509001"_s,
         false},
        {"a product without a standard", u"W2"_s, u"S2"_s, 1, u""_s, u""_s, {}, u""_s, true},
    };
    for (const auto& c : cases) {
        const std::optional<Inspection::Opening> opening =
            Inspection::ReadOpening(c.product, c.shift, c.seq, u"test"_s);
        // Ends the test here, since the checks below dereference the optional.
        ASSERT_TRUE(opening) << c.what;
        EXPECT_EQ(opening->activeStandard, c.active) << c.what;
        EXPECT_EQ(opening->storedStandard, c.stored) << c.what;
        EXPECT_EQ(itemNumbers(opening->items), c.items) << c.what;
        EXPECT_EQ(opening->stored.number, c.number) << c.what;
        EXPECT_EQ(opening->stored.passes, c.passes) << c.what;
        // Both employees added above are offered as inspectors in every case, whatever the product
        // or shift.
        EXPECT_EQ(opening->inspectors.rowCount(), 2) << c.what;
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST(InspectionSavingConcurrency, TwoConnectionsNeverShareANumber) {
    TempAppFolder app;
    TestDatabase db;
    constexpr int kEach = 6;
    std::atomic<int> ready{0};
    // Each thread appends only to its own list, and the lists are read after both joins, so they
    // need no lock.
    QStringList outcomes[2];
    // The session is created and destroyed inside the thread that uses it, under a name of its
    // own, so the two terminals do not share a connection.
    const auto terminal = [&](int which) {
        DbSession session(u"inspection_terminal_%1"_s.arg(which));
        UseTestDatabase(session, db.path(), 10000);
        session.open();
        // Together with the wait below this is a starting gate: neither terminal saves until both
        // have opened their sessions, which makes the saves overlap. Returning from the lambda
        // before this point would leave the other thread waiting forever.
        ++ready;
        while (ready < 2) std::this_thread::yield();
        for (int i = 0; i < kEach; ++i) {
            // The seq combines terminal and round, from T0-0 to T1-5, so the saves compete only
            // for the number and never update each other's inspection.
            const Record r = inspectionOf(u"T%1-%2"_s.arg(which).arg(i));
            outcomes[which].append(Inspection::Save(session, r, kNow) == SaveOutcome::Saved ? u"saved"_s : u"lost"_s);
        }
    };
    std::thread first(terminal, 0);
    std::thread second(terminal, 1);
    first.join();
    second.join();

    EXPECT_EQ(outcomes[0] + outcomes[1], QStringList(2 * kEach, u"saved"_s));
    // Twelve saves must give twelve different numbers. Together with the highest being 012, this
    // shows that the day was counted from 001 without a gap.
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(DISTINCT process_num) FROM Q_CHOJUNGJONGTEST_RESULT"_s).toInt(),
              2 * kEach);
    // MAX compares text here, which matches numeric order because the numbers all have eleven
    // digits.
    EXPECT_EQ(db.sql().scalar(u"SELECT MAX(process_num) FROM Q_CHOJUNGJONGTEST_RESULT"_s), u"20240510012"_s);
    // The items must carry the distinct numbers as well, not only the heads.
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(DISTINCT process_num) FROM Q_CHOJUNGJONGTEST_RESULT_SUB"_s).toInt(),
              2 * kEach);
}

}  // namespace

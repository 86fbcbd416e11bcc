/*
 * Checks the rules that turn grid rows into database writes, without opening a window. A cell's
 * value becomes an amount, the amount and the stored idx choose an action per row, and the actions
 * of rows sharing a code are merged into a plan. BuildSave for defects and downtime turns such
 * rows into a few statements, or returns nothing when a number does not fit a 32-bit count. The
 * later tests run those statements on a test database and compare whole rows, including the
 * columns that must stay untouched.
 */
#include <gtest/gtest.h>

#include <limits>

#include "database/db_session.h"
#include "quality/defect_entry.h"
#include "quality/downtime_entry.h"
#include "quality/row_action.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

// The largest 32-bit count, held in 64 bits so that kMax + 1 is a real value and does not
// overflow.
const qint64 kMax = std::numeric_limits<qint32>::max();
// Appears in the tables as the day 2025-03-01 and the time 102030.
const QDateTime kNow(QDate(2025, 3, 1), QTime(10, 20, 30));

// Runs the statements in one transaction through the shared session, so callers set up their
// TestDatabase first. The result tells whether the transaction succeeded, and tests assert it
// before reading the tables.
bool WriteAll(const QList<DbStatement>& statements) {
    return DbSession::instance().transact(u"test"_s, [&](DbTransaction& tx) { return tx.executeAll(statements); });
}

TEST(RowAction, TestsRunInTheirOrder) {
    // An empty idx means that no row is stored for the code. The text is checked besides the
    // amount because "0" and an emptied cell both amount to 0 but lead to different actions. The
    // insert test comes first, then the "0" test, and an update is what remains for a stored row.
    const struct {
        QString idx;
        QString shown;
        qint64 amount;
        RowAction action;
    } cases[] = {
        {u""_s, u"3"_s, 3, RowAction::Insert},
        {u""_s, u"1,234"_s, 1234, RowAction::Insert},
        {u"7"_s, u"0"_s, 0, RowAction::Delete},
        // A code without a stored row and quantity 0 still deletes (matching nothing).
        {u""_s, u"0"_s, 0, RowAction::Delete},
        {u"7"_s, u"5"_s, 5, RowAction::Update},
        // An emptied cell does not show "0": the stored row is kept with 0.
        {u"7"_s, u""_s, 0, RowAction::Update},
        {u""_s, u""_s, 0, RowAction::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RowActionFor(c.idx, c.shown, c.amount), c.action)
            << "idx '" << c.idx.toStdString() << "' shown '" << c.shown.toStdString() << "'";
}

TEST(RowAction, AmountIsTheWholeNumberTheCellShows) {
    // Text that is no number counts as 0 and a fraction is rounded, so 3.6 gives 4. 2147483648 is
    // passed on unchanged, although it is too large for a count, so that the save can refuse it;
    // 1e30 is capped at 10^18.
    const struct {
        QVariant value;
        qint64 amount;
    } cases[] = {
        {u"12"_s, 12},
        {QVariant(qlonglong(5)), 5},
        {u""_s, 0},
        {QVariant(), 0},
        {u"abc"_s, 0},
        {u"3.6"_s, 4},
        {u"2147483648"_s, 2147483648LL},
        // Far too large for any count, yet never wrapped around into a small or negative one.
        {u"1e30"_s, 1000000000000000000LL},
    };
    for (const auto& c : cases) EXPECT_EQ(AmountOf(c.value), c.amount) << c.value.toString().toStdString();
}

TEST(DowntimeEntry, WorkerCountThatIsNoNumberIsWrittenAsZero) {
    // Stricter than the amounts of a cell: surrounding spaces are accepted, but 2.5 is not rounded
    // and 99999999999, too large for 32 bits, becomes 0 instead of being capped.
    const struct {
        QString caption;
        qint32 workers;
    } cases[] = {{u"3"_s, 3}, {u" 2 "_s, 2}, {u""_s, 0}, {u"abc"_s, 0}, {u"2.5"_s, 0}, {u"99999999999"_s, 0}};
    for (const auto& c : cases) EXPECT_EQ(DowntimeEntry::WorkersOf(c.caption), c.workers) << c.caption.toStdString();
}

// Each code's rows replayed in grid order, as one statement per row would act: a delete takes what came before it
// (rows inserted before included), an update reaches rows inserted before it, and stored rows deleted before it
// are not there to update.
TEST(RowPlan, ReplaysEachCodesRowsInGridOrder) {
    using A = RowAction;
    // Each step is a code and its action, and the results are row indexes counted from 0. An
    // insert names two rows: in "inserted, then updated" the pair 0, 1 means that row 0 is
    // inserted with the amount of row 1. The update of row 1 stays in the plan as well, for rows
    // of that code already stored. In "inserted, then deleted" the insert vanishes but the delete
    // remains for the same reason.
    const struct {
        const char* what;
        QList<RowStep> steps;
        QList<int> deleted;
        QList<int> updated;
        QList<std::pair<int, int>> inserted;  // row, the row whose amount it is written with
    } cases[] = {
        {"one of each",
         {{u"a"_s, A::Insert}, {u"b"_s, A::Update}, {u"c"_s, A::Delete}, {u"d"_s, A::None}},
         {2},
         {1},
         {{0, 0}}},
        {"nothing", {{u"a"_s, A::None}}, {}, {}, {}},
        {"listed twice, updated twice: the last wins", {{u"a"_s, A::Update}, {u"a"_s, A::Update}}, {}, {1}, {}},
        {"inserted, then deleted", {{u"a"_s, A::Insert}, {u"a"_s, A::Delete}}, {1}, {}, {}},
        {"deleted, then inserted", {{u"a"_s, A::Delete}, {u"a"_s, A::Insert}}, {0}, {}, {{1, 1}}},
        {"inserted, then updated", {{u"a"_s, A::Insert}, {u"a"_s, A::Update}}, {}, {1}, {{0, 1}}},
        {"updated, then deleted", {{u"a"_s, A::Update}, {u"a"_s, A::Delete}}, {1}, {}, {}},
        {"deleted, then updated", {{u"a"_s, A::Delete}, {u"a"_s, A::Update}}, {0}, {}, {}},
        {"deleted twice", {{u"a"_s, A::Delete}, {u"b"_s, A::Delete}, {u"a"_s, A::Delete}}, {0, 1}, {}, {}},
    };
    for (const auto& c : cases) {
        const RowPlan plan = PlanRows(c.steps);
        QList<std::pair<int, int>> inserted;
        // Turned into plain pairs so that they can be compared with the expected list.
        for (const RowPlan::Insert& insert : plan.inserted) inserted.append({insert.row, insert.values});
        EXPECT_EQ(plan.deleted, c.deleted) << c.what;
        EXPECT_EQ(plan.updated, c.updated) << c.what;
        EXPECT_EQ(inserted, c.inserted) << c.what;
    }
}

// Builds a grid row whose shown text and quantity agree, since both decide the action. Pass an
// empty idx for a code without a stored row; the remark starts empty and tests set it where it
// matters.
DefectEntry::Row DefectRow(const QString& idx, const QString& code, qint64 quantity) {
    return {.idx = idx,
            .jobNumber = u"20250301002001"_s,
            .processCode = u"P010"_s,
            .productCode = u"W1001"_s,
            .defectCode = code,
            .quantity = quantity,
            .quantityShown = QString::number(quantity),
            .remark = QString()};
}

TEST(DefectEntry, TotalIsTheSumOfEveryRowAndMustFitACount) {
    // A total of nullopt means that the save is refused. kMax alone is still accepted and one more
    // is not, while 1,500,000,000 twice makes 3,000,000,000, too large although each row fits. In
    // the last case the sum is exactly kMax, so only a check of each single row can refuse it.
    const struct {
        QList<qint64> quantities;
        std::optional<qint32> total;
    } cases[] = {
        {{2, 0, 7}, 9},
        {{}, 0},
        {{kMax}, qint32(kMax)},
        {{kMax, 1}, std::nullopt},
        {{1'500'000'000, 1'500'000'000}, std::nullopt},
        // A row too large on its own is refused even when another row would bring the total back down.
        {{-1, kMax + 1}, std::nullopt},
    };
    for (const auto& c : cases) {
        QList<DefectEntry::Row> rows;
        // The codes are numbered BD0, BD1 and so on, so the rows stay separate and are not merged
        // as one code listed twice.
        for (qint64 quantity : c.quantities)
            rows.append(DefectRow(u""_s, u"BD"_s + QString::number(rows.size()), quantity));
        const std::optional<DefectEntry::Save> save =
            DefectEntry::BuildSave(rows, u"20250301002001"_s, u"R001"_s, kNow);
        // Stops here on a mismatch, so the expected total is read below only when there is one.
        ASSERT_EQ(save.has_value(), c.total.has_value()) << c.quantities.size() << " rows";
        if (save) {
            EXPECT_EQ(save->total, *c.total);
        }
    }
}

TEST(DowntimeEntry, MinutesMustFitACount) {
    // Only the minutes vary; the shown text is made from the same number, so both agree.
    const auto row = [](qint64 minutes) {
        return DowntimeEntry::Row{.idx = {},
                                  .jobNumber = u"20250301002001"_s,
                                  .productCode = u"W1001"_s,
                                  .downtimeCode = u"BG01"_s,
                                  .minutes = minutes,
                                  .minutesShown = QString::number(minutes)};
    };
    // The limit itself is accepted and the next number is refused, which shows as no value at all.
    // An empty list of rows gives a value holding no statements: nothing to write is not a
    // refusal.
    EXPECT_TRUE(DowntimeEntry::BuildSave({row(kMax)}, {}, kNow).has_value());
    EXPECT_FALSE(DowntimeEntry::BuildSave({row(kMax + 1)}, {}, kNow).has_value());
    EXPECT_TRUE(DowntimeEntry::BuildSave({}, {}, kNow)->isEmpty()) << "no codes, nothing to write";
}

// Saving without changes: stored rows are rewritten with the day's stamps and emptied user columns, codes
// without a stored row delete nothing, and the total is written for the job the screen shows.
TEST(DefectEntry, UnchangedSaveRewritesStoredRows) {
    // Collects message boxes, so a database error during the save shows up in the final check.
    RecordingNotifier notifier;
    TestDatabase db;
    SqlFile& sql = db.sql();
    // 99 matches no sum of the rows, so the 5 read at the end must have been written by the save.
    sql.exec(u"INSERT INTO P_SANGSAN_MASTER (Op_Seq_sub, Bad_Qty) VALUES ('20250301002001', 99)"_s);
    sql.exec(
        u"INSERT INTO P_BADQTY (Op_seq, Op_seq_sub, ProcessBad_code, Bad_Qty, Bigo, Employee_no, User_Id, "
        "Last_Date, Last_Time) VALUES ('20250301002', '20250301002001', 'BD02', 5, '메모', 'E1001', 'kim', "
        "'2025-02-27', '080000')"_s);
    // The database assigns idx, so it is read back instead of assumed.
    const QString idx = sql.scalar(u"SELECT idx FROM P_BADQTY"_s).toString();
    DefectEntry::Row stored = DefectRow(idx, u"BD02"_s, 5);
    // An update writes the remark the row carries, so leaving it empty here would clear the stored
    // one.
    stored.remark = u"메모"_s;

    const std::optional<DefectEntry::Save> save =
        DefectEntry::BuildSave({stored, DefectRow(u""_s, u"BD01"_s, 0)}, u"20250301002001"_s, u"R001"_s, kNow);
    ASSERT_TRUE(save);
    ASSERT_TRUE(WriteAll(save->statements));

    // The same idx shows that the row was updated in place and not deleted and inserted again.
    // Employee_no and User_Id are emptied, while day and time move to kNow.
    EXPECT_EQ(sql.rows(u"SELECT idx, ProcessBad_code, Bad_Qty, Bigo, Employee_no, User_Id, Last_Date, Last_Time "
                       "FROM P_BADQTY"_s),
              QStringList{idx + u" | BD02 | 5 | 메모 |  |  | 2025-03-01 | 102030"_s});
    EXPECT_EQ(sql.scalar(u"SELECT Bad_Qty FROM P_SANGSAN_MASTER"_s).toInt(), 5);
    EXPECT_TRUE(notifier.boxes().isEmpty());
}

// A save of every kind of row: the stored rows zeroed, kept and changed, codes entered anew and codes left at 0, in
// one statement each way, the rows as one statement per row wrote them.
TEST(DefectEntry, SaveWritesEveryKindOfRowInOneStatementEachWay) {
    RecordingNotifier notifier;
    TestDatabase db;
    SqlFile& sql = db.sql();
    sql.exec(u"INSERT INTO P_SANGSAN_MASTER (Op_Seq_sub, Bad_Qty) VALUES ('20250301002001', 99)"_s);
    // Three rows of the job and one of another job that shares the code BD02. That last row must
    // survive the delete of this job's BD02, and it keeps its old stamps.
    sql.exec(
        u"INSERT INTO P_BADQTY (Prod_No, Op_seq, Op_seq_sub, ProcessBad_code, Bad_Qty, Bigo, EquipMent_Code, "
        "Employee_no, User_Id, Last_Date, Last_Time) VALUES "
        "('PN', '20250301002', '20250301002001', 'BD01', 5, '메모', 'R009', 'E1001', 'kim', '2025-02-27', '080000'), "
        "('PN', '20250301002', '20250301002001', 'BD02', 6, '', 'R009', 'E1001', 'kim', '2025-02-27', '080000'), "
        "('PN', '20250301002', '20250301002001', 'BD06', 1, 'x', 'R009', 'E1001', 'kim', '2025-02-27', '080000'), "
        "('PN', '20250301002', '20250228005001', 'BD02', 4, '', 'R009', '', '', '2025-02-27', '080000')"_s);
    const QString bd01 = sql.scalar(u"SELECT idx FROM P_BADQTY WHERE ProcessBad_code = 'BD01'"_s).toString();
    // Two jobs have a BD02 row, so the quantity 6 picks out the one belonging to this job.
    const QString bd02 =
        sql.scalar(u"SELECT idx FROM P_BADQTY WHERE ProcessBad_code = 'BD02' AND Bad_Qty = 6"_s).toString();
    DefectEntry::Row changed = DefectRow(bd01, u"BD01"_s, 8);
    changed.remark = u"긁힘 2개"_s;
    DefectEntry::Row entered = DefectRow(u""_s, u"BD04"_s, 3);
    entered.remark = u"새 메모"_s;
    const QString bd06 = sql.scalar(u"SELECT idx FROM P_BADQTY WHERE ProcessBad_code = 'BD06'"_s).toString();
    // The kinds are mixed on purpose: BD01 update, BD02 delete, BD03 delete matching nothing, BD04
    // and BD05 insert, BD06 update. Grouping them by kind must not swap values between rows.
    const QList<DefectEntry::Row> rows{changed, DefectRow(bd02, u"BD02"_s, 0),  DefectRow(u""_s, u"BD03"_s, 0),
                                       entered, DefectRow(u""_s, u"BD05"_s, 2), DefectRow(bd06, u"BD06"_s, 9)};

    const std::optional<DefectEntry::Save> save = DefectEntry::BuildSave(rows, u"20250301002001"_s, u"R001"_s, kNow);
    ASSERT_TRUE(save);
    // Six rows, yet one statement for each kind of write plus the total; the number of statements
    // does not grow with the rows.
    EXPECT_EQ(save->statements.size(), 4) << "delete, update, insert, the job's total";
    ASSERT_TRUE(WriteAll(save->statements));

    // Updated rows keep Prod_No and the equipment R009 they were stored with, while inserted ones
    // get the process, product and the equipment R001 passed in. BD06 loses its remark 'x' because
    // its grid row carries none.
    EXPECT_EQ(
        sql.rows(u"SELECT idx, Prod_No, Seq, Op_seq, Op_seq_sub, ProcessBad_code, Bad_Qty, Process_Code, "
                 "EquipMent_Code, Bigo, Product_code, Employee_no, Last_Date, Last_Time, User_Id "
                 "FROM P_BADQTY ORDER BY Op_seq_sub, ProcessBad_code"_s),
        (QStringList{
            sql.scalar(u"SELECT idx FROM P_BADQTY WHERE Op_seq_sub = '20250228005001'"_s).toString() +
                u" | PN |  | 20250301002 | 20250228005001 | BD02 | 4 |  | R009 |  |  |  | 2025-02-27 | 080000 | "_s,
            bd01 + u" | PN |  | 20250301002 | 20250301002001 | BD01 | 8 |  | R009 | 긁힘 2개 |  |  | 2025-03-01 | "
                   "102030 | "_s,
            sql.scalar(u"SELECT idx FROM P_BADQTY WHERE ProcessBad_code = 'BD04'"_s).toString() +
                u" |  |  | 20250301002 | 20250301002001 | BD04 | 3 | P010 | R001 | 새 메모 | W1001 |  | 2025-03-01 | "
                "102030 | "_s,
            sql.scalar(u"SELECT idx FROM P_BADQTY WHERE ProcessBad_code = 'BD05'"_s).toString() +
                u" |  |  | 20250301002 | 20250301002001 | BD05 | 2 | P010 | R001 |  | W1001 |  | 2025-03-01 | "
                "102030 | "_s,
            bd06 + u" | PN |  | 20250301002 | 20250301002001 | BD06 | 9 |  | R009 |  |  |  | 2025-03-01 | 102030 | "_s,
        }));
    // 8 + 0 + 0 + 3 + 2 + 9 from the rows of the grid; the other job's 4 is not part of it.
    EXPECT_EQ(sql.scalar(u"SELECT Bad_Qty FROM P_SANGSAN_MASTER"_s).toInt(), 22);
    EXPECT_TRUE(notifier.boxes().isEmpty()) << notifier.texts().join(u'\n').toStdString();
}

TEST(DowntimeEntry, SaveWritesEveryKindOfRowInOneStatementEachWay) {
    RecordingNotifier notifier;
    TestDatabase db;
    SqlFile& sql = db.sql();
    // Stored with one worker, equipment R009, an earlier day and partly with remarks and users, so
    // the check below can tell which columns an update replaces and which it keeps.
    sql.exec(
        u"INSERT INTO P_BIGADONG (Prod_No, Op_seq, Op_seq_sub, Bigadong_Code, Min, Employee_su, EquipMent_Code, "
        "Bigo, Biga_Date, Last_Date, Last_Time, User_Id) VALUES "
        "('PN', '20250301002', '20250301002001', 'BG01', 15, 1, 'R009', '메모', '2025-02-27', '2025-02-27', "
        "'080000', 'kim'), "
        "('PN', '20250301002', '20250301002001', 'BG02', 20, 1, 'R009', '', '2025-02-27', '2025-02-27', '080000', "
        "''), ('PN', '20250301002', '20250301002001', 'BG06', 5, 1, 'R009', 'y', '2025-02-27', '2025-02-27', "
        "'080000', 'lee')"_s);
    const QString bg01 = sql.scalar(u"SELECT idx FROM P_BIGADONG WHERE Bigadong_Code = 'BG01'"_s).toString();
    const QString bg02 = sql.scalar(u"SELECT idx FROM P_BIGADONG WHERE Bigadong_Code = 'BG02'"_s).toString();
    const QString bg06 = sql.scalar(u"SELECT idx FROM P_BIGADONG WHERE Bigadong_Code = 'BG06'"_s).toString();
    // A downtime row has no remark field, unlike a defect row, so a save has no remark to carry
    // over.
    const auto row = [](const QString& idx, const QString& code, qint64 minutes) {
        return DowntimeEntry::Row{.idx = idx,
                                  .jobNumber = u"20250301002001"_s,
                                  .productCode = u"W1001"_s,
                                  .downtimeCode = code,
                                  .minutes = minutes,
                                  .minutesShown = QString::number(minutes)};
    };
    // In order: BG01 goes from 15 to 0 and is deleted, BG02 is updated to 25, BG03 deletes
    // nothing, BG04 and BG05 are inserted, and BG06 is updated to 30.
    const std::optional<QList<DbStatement>> statements =
        DowntimeEntry::BuildSave({row(bg01, u"BG01"_s, 0), row(bg02, u"BG02"_s, 25), row(u""_s, u"BG03"_s, 0),
                                  row(u""_s, u"BG04"_s, 10), row(u""_s, u"BG05"_s, 5), row(bg06, u"BG06"_s, 30)},
                                 {.equipmentCode = u"R001"_s, .workers = 3}, kNow);
    ASSERT_TRUE(statements);
    // One statement fewer than for defects, as downtime has no total to write to the job.
    EXPECT_EQ(statements->size(), 3) << "delete, update, insert";
    ASSERT_TRUE(WriteAll(*statements));

    // Updated rows take the 3 workers and the new day in both Biga_Date and Last_Date, and lose
    // their remark and user, as BG06 does with 'y' and 'lee'. They keep Prod_No and the equipment
    // R009; only inserted rows get R001.
    EXPECT_EQ(sql.rows(u"SELECT idx, Prod_No, Seq, Op_seq, Op_seq_sub, Bigadong_Code, Min, Employee_su, "
                       "EquipMent_Code, Bigo, Biga_Date, Last_Date, Last_Time, User_Id FROM P_BIGADONG "
                       "ORDER BY Bigadong_Code"_s),
              (QStringList{
                  bg02 + u" | PN |  | 20250301002 | 20250301002001 | BG02 | 25 | 3 | R009 |  | 2025-03-01 | "
                         "2025-03-01 | 102030 | "_s,
                  sql.scalar(u"SELECT idx FROM P_BIGADONG WHERE Bigadong_Code = 'BG04'"_s).toString() +
                      u" |  |  | 20250301002 | 20250301002001 | BG04 | 10 | 3 | R001 |  | 2025-03-01 | 2025-03-01 | "
                      "102030 | "_s,
                  sql.scalar(u"SELECT idx FROM P_BIGADONG WHERE Bigadong_Code = 'BG05'"_s).toString() +
                      u" |  |  | 20250301002 | 20250301002001 | BG05 | 5 | 3 | R001 |  | 2025-03-01 | 2025-03-01 | "
                      "102030 | "_s,
                  bg06 + u" | PN |  | 20250301002 | 20250301002001 | BG06 | 30 | 3 | R009 |  | 2025-03-01 | "
                         "2025-03-01 | 102030 | "_s,
              }));
    EXPECT_TRUE(notifier.boxes().isEmpty()) << notifier.texts().join(u'\n').toStdString();
}

}  // namespace

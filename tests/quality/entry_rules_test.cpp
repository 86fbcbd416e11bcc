#include <gtest/gtest.h>

#include <limits>

#include "database/db_session.h"
#include "quality/defect_entry.h"
#include "quality/downtime_entry.h"
#include "quality/row_action.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

const qint64 kMax = std::numeric_limits<qint32>::max();
const QDateTime kNow(QDate(2025, 3, 1), QTime(10, 20, 30));

TEST(RowAction, TestsRunInTheirOrder) {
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
    const struct {
        QString caption;
        qint32 workers;
    } cases[] = {{u"3"_s, 3}, {u" 2 "_s, 2}, {u""_s, 0}, {u"abc"_s, 0}, {u"2.5"_s, 0}, {u"99999999999"_s, 0}};
    for (const auto& c : cases) EXPECT_EQ(DowntimeEntry::WorkersOf(c.caption), c.workers) << c.caption.toStdString();
}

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
        for (qint64 quantity : c.quantities)
            rows.append(DefectRow(u""_s, u"BD"_s + QString::number(rows.size()), quantity));
        const std::optional<DefectEntry::Save> save =
            DefectEntry::BuildSave(rows, u"20250301002001"_s, u"R001"_s, kNow);
        ASSERT_EQ(save.has_value(), c.total.has_value()) << c.quantities.size() << " rows";
        if (save) {
            EXPECT_EQ(save->total, *c.total);
        }
    }
}

TEST(DowntimeEntry, MinutesMustFitACount) {
    const auto row = [](qint64 minutes) {
        return DowntimeEntry::Row{.idx = {},
                                  .jobNumber = u"20250301002001"_s,
                                  .productCode = u"W1001"_s,
                                  .downtimeCode = u"BG01"_s,
                                  .minutes = minutes,
                                  .minutesShown = QString::number(minutes)};
    };
    EXPECT_TRUE(DowntimeEntry::BuildSave({row(kMax)}, {}, kNow).has_value());
    EXPECT_FALSE(DowntimeEntry::BuildSave({row(kMax + 1)}, {}, kNow).has_value());
    EXPECT_TRUE(DowntimeEntry::BuildSave({}, {}, kNow)->isEmpty()) << "no codes, nothing to write";
}

// Saving without changes: stored rows are rewritten with the day's stamps and emptied user columns, codes
// without a stored row delete nothing, and the total is written for the job the screen shows.
TEST(DefectEntry, UnchangedSaveRewritesStoredRows) {
    RecordingNotifier notifier;
    TestDatabase db;
    SqlFile& sql = db.sql();
    sql.exec(u"INSERT INTO P_SANGSAN_MASTER (Op_Seq_sub, Bad_Qty) VALUES ('20250301002001', 99)"_s);
    sql.exec(
        u"INSERT INTO P_BADQTY (Op_seq, Op_seq_sub, ProcessBad_code, Bad_Qty, Bigo, Employee_no, User_Id, "
        "Last_Date, Last_Time) VALUES ('20250301002', '20250301002001', 'BD02', 5, '메모', 'E1001', 'kim', "
        "'2025-02-27', '080000')"_s);
    const QString idx = sql.scalar(u"SELECT idx FROM P_BADQTY"_s).toString();
    DefectEntry::Row stored = DefectRow(idx, u"BD02"_s, 5);
    stored.remark = u"메모"_s;

    const std::optional<DefectEntry::Save> save =
        DefectEntry::BuildSave({stored, DefectRow(u""_s, u"BD01"_s, 0)}, u"20250301002001"_s, u"R001"_s, kNow);
    ASSERT_TRUE(save);
    ASSERT_TRUE(DbExecuteBatch(save->statements, u"test"_s));

    EXPECT_EQ(sql.rows(u"SELECT idx, ProcessBad_code, Bad_Qty, Bigo, Employee_no, User_Id, Last_Date, Last_Time "
                       "FROM P_BADQTY"_s),
              QStringList{idx + u" | BD02 | 5 | 메모 |  |  | 2025-03-01 | 102030"_s});
    EXPECT_EQ(sql.scalar(u"SELECT Bad_Qty FROM P_SANGSAN_MASTER"_s).toInt(), 5);
    EXPECT_TRUE(notifier.boxes().isEmpty());
}

}  // namespace

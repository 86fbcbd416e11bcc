#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>

#include "database/db_session.h"
#include "quality/inspection_saving.h"
#include "support/test_support.h"
#include "support/transaction_hold.h"

using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2024, 5, 10), QTime(9, 15, 30));

Inspection::Record newInspection(const QString& seq) {
    Inspection::Record r;
    r.productCode = u"W1"_s;
    r.seq = seq;
    r.standardNumber = u"QS-1"_s;
    r.inspectorNo = u"Q1"_s;
    r.inspectedQty = 120;
    r.date = kNow.date();
    for (const QString& sub : {u"QS-1-01"_s, u"QS-1-02"_s, u"QS-1-03"_s}) {
        Inspection::Item item;
        item.testNumSub = sub;
        item.samples = {u"1.5"_s, u"1.6"_s};
        item.verdict = u"합격"_s;
        r.items.append(item);
    }
    return r;
}

// The child side of the test below: a terminal that saves a new inspection and is killed, either inside the
// save's transaction right after its last item, or once the save is committed. Skipped unless the parent
// starts it.
TEST(InspectionSaveChild, SavesAndWaitsToBeKilled) {
    const QString database = qEnvironmentVariable("INSPECTION_CHILD_DB");
    if (database.isEmpty()) GTEST_SKIP() << "started only by InspectionSaveAtomicity";
    TempAppFolder app;
    RecordingNotifier boxes;
    DbSession session(u"inspection_child"_s);
    UseTestDatabase(session, database);
    ASSERT_TRUE(session.open());
    const bool commitFirst = qEnvironmentVariableIsSet("INSPECTION_CHILD_COMMIT");
    if (!commitFirst) {
        ASSERT_EQ(TransactionHold::After(
                      u"inspection_child"_s,
                      u"AFTER INSERT ON main.Q_CHOJUNGJONGTEST_RESULT_SUB WHEN NEW.process_test_num_sub = 'QS-1-03'"_s),
                  QString());
    }
    ASSERT_EQ(Inspection::Save(session, newInspection(u"20240510001001"_s), kNow), Inspection::SaveOutcome::Saved);
    WriteFileBytes(TransactionHold::Marker(database), "committed");
    for (;;) QThread::sleep(1);
}

class InspectionSaveAtomicity : public ::testing::TestWithParam<bool> {
  protected:
    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
};

// A terminal killed in the middle of an inspection save leaves the whole inspection or none of it, and no
// number is spent on a save that did not happen.
TEST_P(InspectionSaveAtomicity, KilledTerminalLeavesAllOrNothing) {
    const bool committed = GetParam();
    QProcess child;
    QList<QPair<QString, QString>> environment{{u"INSPECTION_CHILD_DB"_s, db.path()}};
    if (committed) environment.append({u"INSPECTION_CHILD_COMMIT"_s, u"1"_s});
    ASSERT_TRUE(TransactionHold::KillWhenThere(child, u"InspectionSaveChild.*"_s, environment, db.path(), committed))
        << "the child never got there: " << child.readAll().toStdString();

    SqlFile after(db.path());
    const QString heads = u"SELECT seq, process_num FROM Q_CHOJUNGJONGTEST_RESULT ORDER BY process_num"_s;
    const QString items = u"SELECT COUNT(*) FROM Q_CHOJUNGJONGTEST_RESULT_SUB WHERE seq = ?"_s;
    if (committed) {
        EXPECT_EQ(after.rows(heads), QStringList({u"20240510001001 | 20240510001"_s}));
        EXPECT_EQ(after.scalar(items, {u"20240510001001"_s}).toInt(), 3);
    } else {
        EXPECT_EQ(after.rows(heads), QStringList());
        EXPECT_EQ(after.scalar(items, {u"20240510001001"_s}).toInt(), 0);
        EXPECT_EQ(after.scalar(u"SELECT COUNT(*) FROM hold_ballast"_s).toInt(), 0) << "killed inside the transaction";
    }

    // The next terminal saves at once, numbered after what was committed.
    ASSERT_EQ(Inspection::Save(DbSession::instance(), newInspection(u"20240510002001"_s), kNow),
              Inspection::SaveOutcome::Saved);
    EXPECT_EQ(after.scalar(u"SELECT process_num FROM Q_CHOJUNGJONGTEST_RESULT WHERE seq = '20240510002001'"_s),
              committed ? u"20240510002"_s : u"20240510001"_s);
    EXPECT_EQ(after.scalar(items, {u"20240510002001"_s}).toInt(), 3);
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfterCommit, InspectionSaveAtomicity, ::testing::Values(false, true));

}  // namespace

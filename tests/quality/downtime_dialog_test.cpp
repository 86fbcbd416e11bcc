/*
 * Drives the downtime entry dialog against a test database: tests store codes and minutes, open
 * the dialog for a job, enter minutes by keypad or keyboard, then save or cancel. They check the
 * grid, the P_BIGADONG rows and the message boxes. Unlike a defect quantity, minutes add up to no
 * total on the job, so the table itself is where a save shows. The fixture's rows carry an earlier
 * day and another worker count than the job, which tells rewritten rows from untouched ones.
 */
#include "quality/downtime_dialog.h"
#include "quality/downtime_entry.h"

#include "app/quality_dialogs.h"
#include "quality_fixture.h"
#include "touch/touch_button.h"

using namespace Qt::StringLiterals;
using namespace DowntimeEntry;

namespace {

// The two visible columns, joined by ShownRows in this order as "name | minutes".
const QList<ColumnId> kShown = {kDowntimeName, kMinutes};

// Three downtime codes; the job has 20 minutes of BG02 stored and a stored row without a code.
class DowntimeDialogTest : public QualityTest {
  protected:
    void SetUp() override {
        QualityTest::SetUp();
        SqlFile& sql = db.sql();
        // Here the names sort in the same order as the codes, so grid rows 1, 2 and 3 are BG01,
        // BG02 and BG03.
        sql.exec(
            u"INSERT INTO B_BIGADONG (bigadong_code, bigadong_name) VALUES ('BG01', '금형 교환'), "
            "('BG02', '설비 고장'), ('BG03', '자재 대기')"_s);
        // The day 2025-02-27, the single worker and the remark 'x' all differ from what a save on
        // the test's day writes, so a rewritten row is recognisable.
        sql.exec(
            u"INSERT INTO P_BIGADONG (Op_seq, Op_seq_sub, Bigadong_Code, Min, Employee_su, Biga_Date, Bigo) "
            "VALUES ('20250301002', ?, 'BG02', 20, 1, '2025-02-27', 'x'), "
            "('20250301002', ?, NULL, 45, 1, '2025-02-27', '')"_s,
            {kJob, kJob});
    }

    // A null code is sorted as empty text, which puts that row first whatever way the database
    // orders nulls. Rows sharing a code follow in idx order.
    QStringList downtimeRows() {
        return db.sql().rows(
            u"SELECT Op_seq_sub, Bigadong_Code, Min, Biga_Date FROM P_BIGADONG ORDER BY {isnull}(Bigadong_Code, ''), idx"_s);
    }
    int minutesColumn(const DowntimeDialog& dialog) { return ColumnOf(&dialog, kMinutes); }

    TempAppFolder appFolder;
};

TEST_F(DowntimeDialogTest, ListsEveryCodeWithTheJobsMinutes) {
    RunningJobScreen& job = showJob();
    DowntimeDialog dialog(job.job(), &job);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    SaveScreenshot(&dialog, u"frm_S_bigadong2.png"_s);

    // One row for each code, with 0 where the job has nothing stored. The 45 minutes without a
    // code appear nowhere.
    EXPECT_EQ(ShownRows(&dialog, kShown), (QStringList{u"금형 교환 | 0"_s, u"설비 고장 | 20"_s, u"자재 대기 | 0"_s}));
    // Columns count from 1. The first four are keys (row, job, product and downtime code) and stay
    // hidden.
    for (int col = 1; col <= Grid(&dialog)->columnCount(); ++col)
        EXPECT_EQ(Grid(&dialog)->isColHidden(col), col <= 4) << "column " << col;
    EXPECT_EQ(Control<QLabel>(&dialog, u"lblOp_seq_sub"_s)->text(), kJob);
    // The worker count is the job's own 3, not the 1 kept in its stored downtime row.
    EXPECT_EQ(Control<QLabel>(&dialog, u"lblEmployee_su"_s)->text(), u"3"_s);

    // Row 0 is the header, and names are not entered by keypad. With no keys passed, the calls
    // only ask whether the touch is answered.
    EXPECT_FALSE(EnterOnKeypad(Grid(&dialog), minutesColumn(dialog), 0, {})) << "the column header";
    EXPECT_FALSE(EnterOnKeypad(Grid(&dialog), ColumnOf(&dialog, kDowntimeName), 2, {})) << "the name";
}

// The grid is filled by position: the query must name the grid's columns in the grid's order.
TEST_F(DowntimeDialogTest, QueryNamesTheGridsColumnsInOrder) {
    RunningJobScreen& job = showJob();
    DowntimeDialog dialog(job.job(), &job);
    // One list checks both the grid and the query, so a change made on one side alone is caught
    // here.
    const QStringList columns = Texts({kIdx, kJobNumber, kProductCode, kDowntimeCode, kDowntimeName, kMinutes});
    EXPECT_EQ(ColumnIds(&dialog), columns);
    EXPECT_EQ(QueryColumns(Query(kJob, u"W1001"_s)), columns);
}

// The operator's road: "비가동 등록" on the running screen, the keypad on two rows, 등록.
TEST_F(DowntimeDialogTest, SavedMinutesReachTheTable) {
    showJob();
    ASSERT_TRUE(throughRunningScreen<DowntimeDialog>(u"btnBigadong"_s, [&](DowntimeDialog* dialog) {
        // BG01 has nothing stored, so 15 becomes an insert. BG02 has 20 stored, so 0 deletes that
        // row.
        EnterOnKeypad(Grid(dialog), minutesColumn(*dialog), 1, Digits(u"15"_s));
        EnterOnKeypad(Grid(dialog), minutesColumn(*dialog), 2, Digits(u"0"_s));
        QTest::mouseClick(Control<QPushButton>(dialog, u"cmdSave"_s), Qt::LeftButton);
    }));

    // The row without a code is not listed and stays as it was.
    EXPECT_EQ(downtimeRows(), (QStringList{kJob + u" |  | 45 | 2025-02-27"_s, kJob + u" | BG01 | 15 | 2025-03-01"_s}));
    // A new row takes the equipment and the worker count from the job, and its stamps from the
    // time of saving. The remark and the user stay empty.
    EXPECT_EQ(db.sql().rows(u"SELECT Prod_No, Seq, Op_seq, EquipMent_Code, Employee_su, Bigo, Last_Date, Last_Time, "
                            "User_Id FROM P_BIGADONG WHERE Bigadong_Code = 'BG01'"_s),
              QStringList{u" |  | 20250301002 | R001 | 3 |  | 2025-03-01 | 102030 | "_s});
    EXPECT_TRUE(notifier.boxes().isEmpty()) << notifier.texts().join(u'\n').toStdString();
}

// Both stored rows of one code are updated by job and code, so both end with the lower grid row's minutes;
// every stored row gets the day of the save and the current worker count.
TEST_F(DowntimeDialogTest, StoredRowsAreRewrittenByJobAndCode) {
    // A second stored row for BG02. The grid lists stored rows separately, so this code takes up
    // grid rows 2 and 3.
    db.sql().exec(
        u"INSERT INTO P_BIGADONG (Op_seq_sub, Bigadong_Code, Min, Employee_su, Biga_Date) "
        "VALUES (?, 'BG02', 30, 1, '2025-02-27')"_s,
        {kJob});
    RunningJobScreen& job = showJob();
    DowntimeDialog dialog(job.job(), &job);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(ShownRows(&dialog, kShown),
              (QStringList{u"금형 교환 | 0"_s, u"설비 고장 | 20"_s, u"설비 고장 | 30"_s, u"자재 대기 | 0"_s}));
    // Row 2 now shows 25 and row 3 still 30. Both updates address the job and BG02, and the later
    // one, 30, is what remains.
    EnterOnKeypad(Grid(&dialog), minutesColumn(dialog), 2, Digits(u"25"_s));
    QTest::mouseClick(Control<QPushButton>(&dialog, u"cmdSave"_s), Qt::LeftButton);

    EXPECT_FALSE(dialog.isVisible());
    // The remark 'x' of the first row is emptied as well: an update clears Bigo.
    EXPECT_EQ(db.sql().rows(u"SELECT Min, Employee_su, Biga_Date, Bigo FROM P_BIGADONG WHERE Bigadong_Code = 'BG02'"_s),
              (QStringList{u"30 | 3 | 2025-03-01 | "_s, u"30 | 3 | 2025-03-01 | "_s}));
}

// Minutes typed on a keyboard after closing the keypad, without Enter: 등록 takes no focus and must still see them.
TEST_F(DowntimeDialogTest, MinutesStillBeingTypedAreSaved) {
    RunningJobScreen& job = showJob();
    DowntimeDialog dialog(job.job(), &job);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Cancelling the keypad leaves the cell current, so the typing that follows goes into it.
    ASSERT_TRUE(EnterOnKeypad(Grid(&dialog), minutesColumn(dialog), 1, {u"Command14"_s}));
    TypeIntoCell(Grid(&dialog), u"35"_s);
    // If the editor had already closed, the test would pass without covering text still being
    // typed.
    ASSERT_TRUE(Grid(&dialog)->isEditing());

    QTest::mouseClick(Control<QPushButton>(&dialog, u"cmdSave"_s), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // BG02 keeps its 20 minutes but gets the new day: rows nobody changed are rewritten too.
    EXPECT_EQ(downtimeRows(), (QStringList{kJob + u" |  | 45 | 2025-02-27"_s, kJob + u" | BG01 | 35 | 2025-03-01"_s,
                                           kJob + u" | BG02 | 20 | 2025-03-01"_s}));
}

TEST_F(DowntimeDialogTest, WorkerCountThatIsNoNumberIsWrittenAsZero) {
    // An empty text and a count written out in words; neither can be read as a number.
    for (const QString& workers : {u""_s, u"세명"_s}) {
        // Set to 7 before each round, so a 0 found afterwards was written by this save and is not
        // left from the previous round.
        db.sql().exec(u"UPDATE P_BIGADONG SET Employee_su = 7"_s);
        db.sql().exec(u"UPDATE P_SANGSAN_MASTER SET employee_Su = ?"_s, {workers});
        // Shown again in each round, because the job has to be read after its worker text was
        // changed.
        RunningJobScreen& job = showJob();
        DowntimeDialog dialog(job.job(), &job);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(Control<QPushButton>(&dialog, u"cmdSave"_s), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(db.sql().scalar(u"SELECT Employee_su FROM P_BIGADONG WHERE Bigadong_Code = 'BG02'"_s).toString(),
                  u"0"_s)
            << workers.toStdString();
    }
}

TEST_F(DowntimeDialogTest, OversizedKeypadEntryLeavesTheCell) {
    RunningJobScreen& job = showJob();
    DowntimeDialog dialog(job.job(), &job);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // True although the number is refused: the keypad did open, and the cell keeps its old value.
    EXPECT_TRUE(EnterOnKeypad(Grid(&dialog), minutesColumn(dialog), 2, Digits(u"12345678901234567890"_s)));
    EXPECT_EQ(CellText(&dialog, kMinutes, 2), u"20"_s);
    ASSERT_EQ(notifier.boxes().size(), 1);
    EXPECT_EQ(notifier.boxes()[0].title, u"입력오류"_s);
    EXPECT_TRUE(EnterOnKeypad(Grid(&dialog), minutesColumn(dialog), 2, {u"cmd9"_s, u"Command14"_s}));
    EXPECT_EQ(CellText(&dialog, kMinutes, 2), u"20"_s) << "a cancelled keypad";
}

TEST_F(DowntimeDialogTest, FailedSaveKeepsTheEntriesAndWritesNothing) {
    RunningJobScreen& job = showJob();
    DowntimeDialog dialog(job.job(), &job);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Two codes without stored rows, so the save has two inserts, BG01 and BG03, besides the
    // update of BG02.
    EnterOnKeypad(Grid(&dialog), minutesColumn(dialog), 1, Digits(u"15"_s));
    EnterOnKeypad(Grid(&dialog), minutesColumn(dialog), 3, Digits(u"5"_s));
    const QStringList before = downtimeRows();
    // The second insert fails: the first one must not stay.
    RefuseWrites(db.sql(), u"INSERT"_s, u"P_BIGADONG"_s, u"refused"_s, u"NEW.Bigadong_Code = 'BG03'"_s);

    QTest::mouseClick(Control<QPushButton>(&dialog, u"cmdSave"_s), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(ShownRows(&dialog, kShown), (QStringList{u"금형 교환 | 15"_s, u"설비 고장 | 20"_s, u"자재 대기 | 5"_s}));
    EXPECT_FALSE(notifier.boxes().isEmpty()) << "the database's error is shown";
    // The update of BG02 runs before the inserts, so its old day 2025-02-27 here shows that it was
    // taken back together with the insert of BG01.
    EXPECT_EQ(downtimeRows(), before);

    QTest::mouseClick(Control<QPushButton>(&dialog, u"Command14"_s), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(downtimeRows(), before);
}

TEST_F(DowntimeDialogTest, NothingIsWrittenWhileNoJobIsShown) {
    // A row under the empty job number, which a lookup without a job would find and list.
    db.sql().exec(u"INSERT INTO P_BIGADONG (Op_seq_sub, Bigadong_Code, Min) VALUES ('', 'BG01', 8)"_s);
    const QStringList before = downtimeRows();
    RunningJobScreen empty{&QualityJobDialogs()};
    ASSERT_FALSE(empty.jobShown());
    DowntimeDialog dialog(empty.job(), &empty);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(Grid(&dialog)->rowCount(), 0) << "the row of no job is not listed";

    QTest::mouseClick(Control<QPushButton>(&dialog, u"cmdSave"_s), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    // Exactly one message, and the dialog stays open: without a job the save is refused instead of
    // silently doing nothing.
    ASSERT_EQ(notifier.boxes().size(), 1);
    EXPECT_EQ(notifier.boxes()[0].title, u"알림"_s);
    EXPECT_EQ(downtimeRows(), before);
}

// A job without codes to list is no error: there are no rows to write, so saving accepts and
// closes without a message. The stored rows, no longer listed, stay as they were.
TEST_F(DowntimeDialogTest, WithoutCodesSavingJustCloses) {
    db.sql().exec(u"DELETE FROM B_BIGADONG"_s);
    const QStringList before = downtimeRows();
    RunningJobScreen& job = showJob();
    DowntimeDialog dialog(job.job(), &job);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(Grid(&dialog)->rowCount(), 0);
    QTest::mouseClick(Control<QPushButton>(&dialog, u"cmdSave"_s), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(downtimeRows(), before);
    EXPECT_TRUE(notifier.boxes().isEmpty());
}

// Built once per window: the dialog opened again, for another job, shows that job alone, its fields included.
TEST_F(DowntimeDialogTest, OpenedAgainForAnotherJobShowsNothingOfTheFirst) {
    RunningJobScreen& job = showJob();
    QList<QWidget*> opened;
    OnNextModal([&](QWidget* shown) {
        opened.append(shown);
        // Entered and then cancelled. The 9 must show up neither in the table nor in the next
        // opening.
        EnterOnKeypad(Grid(shown), ColumnOf(shown, kMinutes), 1, Digits(u"9"_s));
        QTest::mouseClick(Control<QPushButton>(shown, u"Command14"_s), Qt::LeftButton);
    });
    QualityJobDialogs().openDowntime(job.job(), &job);

    // Equipment and worker count are changed along with the number, so a label still holding the
    // first job's values would be noticed.
    RunningJob::Job other = *job.job();
    other.jobNumber = kOtherJob;
    other.equipmentCode = u"R002"_s;
    other.workers = 7;
    QStringList shownRows;
    QStringList fields;
    OnNextModal([&](QWidget* shown) {
        opened.append(shown);
        shownRows = ShownRows(shown, kShown);
        for (const QString& name : {u"lblOp_seq_sub"_s, u"lblEquipment_code"_s, u"lblEmployee_su"_s})
            fields << Control<QLabel>(shown, name)->text();
        EnterOnKeypad(Grid(shown), ColumnOf(shown, kMinutes), 3, Digits(u"4"_s));
        QTest::mouseClick(Control<QPushButton>(shown, u"cmdSave"_s), Qt::LeftButton);
    });
    QualityJobDialogs().openDowntime(other, &job);

    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], opened[0]);
    // Neither the cancelled 9 nor the 20 stored for the first job is carried over.
    EXPECT_EQ(shownRows, (QStringList{u"금형 교환 | 0"_s, u"설비 고장 | 0"_s, u"자재 대기 | 0"_s}));
    EXPECT_EQ(fields, (QStringList{kOtherJob, u"R002"_s, u"7"_s}));
    // Only the code with minutes is written; the two codes left at 0 produce no rows. Equipment
    // and workers come from the second job.
    EXPECT_EQ(db.sql().rows(u"SELECT Op_seq_sub, Bigadong_Code, Min, Employee_su, EquipMent_Code FROM P_BIGADONG "
                            "WHERE Op_seq_sub = ?"_s,
                            {kOtherJob}),
              QStringList{kOtherJob + u" | BG03 | 4 | 7 | R002"_s});
    // The two rows from SetUp plus the one just saved.
    EXPECT_EQ(downtimeRows().size(), 3) << "the first job's rows as they were";
}

}  // namespace

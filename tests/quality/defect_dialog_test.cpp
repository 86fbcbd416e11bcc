/*
 * Drives the defect entry dialog as an operator would, against a test database. Each test stores
 * rows, opens the dialog for a job, enters quantities or remarks in its grid, and presses cmdSave
 * to save or Command14 to close. The results are then read from the grid, the tables, the recorded
 * message boxes and the running screen. The rows stored by the fixture are the baseline for the
 * expected values, so changing them shifts the grid rows and totals used below.
 */
#include "quality/defect_dialog.h"
#include "quality/defect_entry.h"

#include "app/quality_dialogs.h"
#include "quality_fixture.h"
#include "touch/touch_button.h"

using namespace Qt::StringLiterals;
using namespace DefectEntry;

namespace {

// ShownRows joins these columns with " | " in this order, so a row without a remark still ends in
// a separator.
const QList<ColumnId> kShown = {kDefectName, kQuantity, kRemark};

// Three defect codes of P010 (listed by name: 긁힘, 찍힘, 크랙) and one of another process; the job has 5
// 긁힘 stored, another job 4 찍힘.
class DefectDialogTest : public QualityTest {
  protected:
    void SetUp() override {
        QualityTest::SetUp();
        SqlFile& sql = db.sql();
        // The names sort differently from the codes, so grid row 1 is BD02, row 2 is BD01 and row
        // 3 is BD03. The row numbers used in the tests rely on this.
        sql.exec(
            u"INSERT INTO B_PROCESSBAD (ProcessBad_code, PROCESSBAD_NAME) VALUES ('BD01', '찍힘'), "
            "('BD02', '긁힘'), ('BD03', '크랙'), ('BD05', '기공')"_s);
        // BD05 belongs to P020 alone, so it would appear in the grid if the list were not limited
        // to the job's process.
        sql.exec(
            u"INSERT INTO B_PROCESSBAD1 (processbad_code, process_code) VALUES ('BD01', 'P010'), "
            "('BD02', 'P010'), ('BD03', 'P010'), ('BD05', 'P020')"_s);
        // The other job's 4 uses BD01, a code this job lists as well: a query matching stored rows
        // by code alone would show 4 there instead of 0.
        sql.exec(
            u"INSERT INTO P_BADQTY (Op_seq, Op_seq_sub, ProcessBad_code, Bad_Qty, Bigo) VALUES "
            "('20250301002', ?, 'BD02', 5, '메모'), ('20250228005', ?, 'BD01', 4, '')"_s,
            {kJob, kOtherJob});
    }

    // Sorted by job and then code, so rows of kOtherJob come before those of kJob. Remarks are
    // left out; tests that care about Bigo read it themselves.
    QStringList defectRows() {
        return db.sql().rows(
            u"SELECT Op_seq_sub, ProcessBad_code, Bad_Qty FROM P_BADQTY ORDER BY Op_seq_sub, "
            "ProcessBad_code"_s);
    }
    // The total kept with the job, stored apart from the P_BADQTY rows. A save has to bring both
    // into step.
    QString jobDefects() {
        return db.sql().scalar(u"SELECT Bad_Qty FROM P_SANGSAN_MASTER WHERE Op_seq_sub = ?"_s, {kJob}).toString();
    }
    int quantityColumn(const DefectDialog& dialog) { return ColumnOf(&dialog, kQuantity); }

    TempAppFolder appFolder;
};

TEST_F(DefectDialogTest, ListsTheProcessCodesWithTheJobsQuantities) {
    RunningJobScreen& job = showJob();
    DefectDialog dialog(job.job(), &job);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    SaveScreenshot(&dialog, u"frm_S_badqty.png"_s);

    EXPECT_EQ(ShownRows(&dialog, kShown), (QStringList{u"긁힘 | 5 | 메모"_s, u"찍힘 | 0 | "_s, u"크랙 | 0 | "_s}));
    // Columns count from 1. The first five hold the keys (row, job, process, product and defect
    // code) that stay hidden; name, quantity and remark are visible.
    for (int col = 1; col <= Grid(&dialog)->columnCount(); ++col)
        EXPECT_EQ(Grid(&dialog)->isColHidden(col), col <= 5) << "column " << col;
    EXPECT_EQ(Grid(&dialog)->backColor(quantityColumn(dialog), 1), GridColor::Editable);

    // Row 0 is the header. No keys are passed, so these calls only ask whether a touch there is
    // answered at all.
    EXPECT_FALSE(EnterOnKeypad(Grid(&dialog), quantityColumn(dialog), 0, {})) << "the column header";
    EXPECT_FALSE(EnterOnKeypad(Grid(&dialog), ColumnOf(&dialog, kDefectName), 1, {})) << "the name";
}

// The grid is filled by position: the query must name the grid's columns in the grid's order.
TEST_F(DefectDialogTest, QueryNamesTheGridsColumnsInOrder) {
    RunningJobScreen& job = showJob();
    DefectDialog dialog(job.job(), &job);
    // Grid and query are both held to this one list, so a column added, dropped or moved on one
    // side alone fails the test.
    const QStringList columns =
        Texts({kIdx, kJobNumber, kProcessCode, kProductCode, kDefectCode, kDefectName, kQuantity, kRemark});
    EXPECT_EQ(ColumnIds(&dialog), columns);
    EXPECT_EQ(QueryColumns(Query(kJob, u"P010"_s, u"W1001"_s)), columns);
}

// The operator's road: the defect count of the running screen, the keypad on three rows, 등록.
TEST_F(DefectDialogTest, SavedQuantitiesReachTheTablesAndTheRunningScreen) {
    RunningJobScreen& job = showJob();
    ASSERT_TRUE(throughRunningScreen<DefectDialog>(u"lblBad_Cnt"_s, [&](DefectDialog* dialog) {
        const int col = quantityColumn(*dialog);
        // Row 1 is BD02 with 5 stored, so showing 0 deletes its row. Rows 2 and 3 have nothing
        // stored and become inserts.
        EnterOnKeypad(Grid(dialog), col, 1, Digits(u"0"_s));
        EnterOnKeypad(Grid(dialog), col, 2, Digits(u"2"_s));
        EnterOnKeypad(Grid(dialog), col, 3, Digits(u"7"_s));
        QTest::mouseClick(Control<QPushButton>(dialog, u"cmdSave"_s), Qt::LeftButton);
    }));

    EXPECT_EQ(defectRows(),
              (QStringList{u"20250228005001 | BD01 | 4"_s, kJob + u" | BD01 | 2"_s, kJob + u" | BD03 | 7"_s}));
    // A new row takes process, equipment and product from the job, and its date and time from the
    // moment of saving. Op_seq is the job number without its last three digits.
    EXPECT_EQ(
        db.sql().rows(u"SELECT Prod_No, Seq, Op_seq, Process_Code, EquipMent_Code, Product_code, Bigo, "
                      "Employee_no, Last_Date, Last_Time, User_Id FROM P_BADQTY WHERE ProcessBad_code = 'BD03'"_s),
        QStringList{u" |  | 20250301002 | P010 | R001 | W1001 |  |  | 2025-03-01 | 102030 | "_s});
    // 0 + 2 + 7: the total is taken from the grid as entered, and the running screen shows the
    // same number without being reopened.
    EXPECT_EQ(jobDefects(), u"9"_s);
    EXPECT_EQ(Control<QLabel>(&job, u"lblBad_Cnt"_s)->text(), u"9"_s);
    EXPECT_EQ(Control<QLabel>(&job, u"lblJakup_Cnt"_s)->text(), u"129"_s);
    EXPECT_TRUE(notifier.boxes().isEmpty()) << notifier.texts().join(u'\n').toStdString();
}

// A remark typed on a keyboard and not closed with Enter: 등록 takes no focus, and the save still has to see it.
TEST_F(DefectDialogTest, RemarkStillBeingTypedIsSaved) {
    RunningJobScreen& job = showJob();
    // Starts false so that the test also fails when an assertion inside the callback ends it
    // early, since that leaves only the lambda.
    bool closed = false;
    ASSERT_TRUE(throughRunningScreen<DefectDialog>(u"lblBad_Cnt"_s, [&](DefectDialog* dialog) {
        EnterOnKeypad(Grid(dialog), quantityColumn(*dialog), 2, Digits(u"3"_s));
        TouchCell(Grid(dialog), ColumnOf(dialog, kRemark), 1);
        TypeIntoCell(Grid(dialog), u"dent 2mm"_s);
        // Without an open editor the text would already be in the cell, and the save would prove
        // nothing about pending input.
        ASSERT_TRUE(Grid(dialog)->isEditing());
        QTest::mouseClick(Control<QPushButton>(dialog, u"cmdSave"_s), Qt::LeftButton);
        closed = !dialog->isVisible();
    }));
    EXPECT_TRUE(closed);
    EXPECT_EQ(db.sql().rows(u"SELECT ProcessBad_code, Bad_Qty, Bigo FROM P_BADQTY WHERE Op_seq_sub = ? "
                            "ORDER BY ProcessBad_code"_s,
                            {kJob}),
              (QStringList{u"BD01 | 3 | "_s, u"BD02 | 5 | dent 2mm"_s}));
    EXPECT_EQ(jobDefects(), u"8"_s);
    EXPECT_EQ(Control<QLabel>(&job, u"lblBad_Cnt"_s)->text(), u"8"_s);
}

TEST_F(DefectDialogTest, CancelledOrOversizedKeypadLeavesTheCell) {
    // An empty box title means no message is expected. The first case presses a key and cancels;
    // 2147483648 is one above the largest 32-bit count, and the twenty digits do not even fit a
    // signed 64-bit number.
    const struct {
        QStringList keys;
        QString box;
    } cases[] = {
        {{u"cmd3"_s, u"Command14"_s}, QString()},
        {Digits(u"12345678901234567890"_s), u"입력오류"_s},
        {Digits(u"2147483648"_s), u"입력오류"_s},
    };
    RunningJobScreen& job = showJob();
    for (const auto& c : cases) {
        // Boxes of the previous case would otherwise be counted in this one.
        notifier.clear();
        DefectDialog dialog(job.job(), &job);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The keypad did open, so the unchanged 5 comes from the entry being dropped and not from
        // a touch that went nowhere.
        EXPECT_TRUE(EnterOnKeypad(Grid(&dialog), quantityColumn(dialog), 1, c.keys));
        EXPECT_EQ(CellText(&dialog, kQuantity, 1), u"5"_s) << c.keys.join(u' ').toStdString();
        QStringList titles;
        for (const auto& box : notifier.boxes()) titles.append(box.title);
        EXPECT_EQ(titles, c.box.isEmpty() ? QStringList() : QStringList{c.box});
    }
}

TEST_F(DefectDialogTest, TotalTooLargeForACountIsRefused) {
    RunningJobScreen& job = showJob();
    DefectDialog dialog(job.job(), &job);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Each entry fits a 32-bit count by itself, so the keypad accepts both. Only the sum, 5 +
    // 2,000,000,000 + 2,000,000,000 = 4,000,000,005, is too large, which is found when saving.
    EnterOnKeypad(Grid(&dialog), quantityColumn(dialog), 2, Digits(u"2000000000"_s));
    EnterOnKeypad(Grid(&dialog), quantityColumn(dialog), 3, Digits(u"2000000000"_s));
    QTest::mouseClick(Control<QPushButton>(&dialog, u"cmdSave"_s), Qt::LeftButton);

    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(notifier.boxes().size(), 1);
    EXPECT_EQ(notifier.boxes()[0].title, u"입력오류"_s);
    EXPECT_TRUE(notifier.boxes()[0].text.contains(u"합계"_s));
    EXPECT_EQ(ShownRows(&dialog, kShown),
              (QStringList{u"긁힘 | 5 | 메모"_s, u"찍힘 | 2,000,000,000 | "_s, u"크랙 | 2,000,000,000 | "_s}));
    // Still the two rows stored by SetUp: the refusal comes before anything is written.
    EXPECT_EQ(defectRows().size(), 2);
    EXPECT_EQ(jobDefects(), u"5"_s);
    EXPECT_EQ(Control<QLabel>(&job, u"lblBad_Cnt"_s)->text(), u"5"_s);
}

// The total is written last: a failure there must take the rows written before it back with it.
TEST_F(DefectDialogTest, FailedSaveKeepsTheEntriesAndWritesNothing) {
    RunningJobScreen& job = showJob();
    DefectDialog dialog(job.job(), &job);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EnterOnKeypad(Grid(&dialog), quantityColumn(dialog), 2, Digits(u"3"_s));
    // Taken before the save, which would insert BD01 with 3 and then set the job's total to 8. The
    // refused total must undo the insert too.
    const QStringList before = defectRows();
    RefuseWrites(db.sql(), u"UPDATE"_s, u"P_SANGSAN_MASTER"_s, u"refused"_s);

    QTest::mouseClick(Control<QPushButton>(&dialog, u"cmdSave"_s), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    // The entered 3 stays in the grid, so the operator can try again without typing it anew.
    EXPECT_EQ(ShownRows(&dialog, kShown), (QStringList{u"긁힘 | 5 | 메모"_s, u"찍힘 | 3 | "_s, u"크랙 | 0 | "_s}));
    EXPECT_FALSE(notifier.boxes().isEmpty()) << "the database's error is shown";
    EXPECT_EQ(defectRows(), before);
    EXPECT_EQ(Control<QLabel>(&job, u"lblBad_Cnt"_s)->text(), u"5"_s);

    QTest::mouseClick(Control<QPushButton>(&dialog, u"Command14"_s), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(defectRows(), before);
    EXPECT_EQ(jobDefects(), u"5"_s);
    EXPECT_EQ(Control<QLabel>(&job, u"lblBad_Cnt"_s)->text(), u"5"_s);
}

// The job's stored total was 5; with no codes for its process the screen and the job both go to 0.
TEST_F(DefectDialogTest, ProcessWithoutCodesSetsTheJobsTotalToZero) {
    db.sql().exec(u"DELETE FROM B_PROCESSBAD1 WHERE process_code = 'P010'"_s);
    RunningJobScreen& job = showJob();
    // Starts at -1, so a callback that never ran cannot pass for an empty grid.
    int rows = -1;
    ASSERT_TRUE(throughRunningScreen<DefectDialog>(u"lblBad_Cnt"_s, [&](DefectDialog* dialog) {
        rows = Grid(dialog)->rowCount();
        QTest::mouseClick(Control<QPushButton>(dialog, u"cmdSave"_s), Qt::LeftButton);
    }));

    EXPECT_EQ(rows, 0);
    EXPECT_EQ(jobDefects(), u"0"_s);
    EXPECT_EQ(Control<QLabel>(&job, u"lblBad_Cnt"_s)->text(), u"0"_s);
}

// Rows of no job (an empty job number) must neither be listed nor written.
TEST_F(DefectDialogTest, NothingIsWrittenWhileNoJobIsShown) {
    // An empty job number would match these two rows in a plain lookup by job, so they reveal a
    // dialog that reads or saves without a job.
    SqlFile& sql = db.sql();
    sql.exec(u"INSERT INTO P_BADQTY (Op_seq_sub, ProcessBad_code, Bad_Qty) VALUES ('', 'BD01', 8)"_s);
    sql.exec(u"INSERT INTO P_SANGSAN_MASTER (Op_Seq_sub, Bad_Qty) VALUES ('', 8)"_s);
    const QStringList before = defectRows();
    RunningJobScreen empty{&QualityJobDialogs()};
    ASSERT_FALSE(empty.jobShown());
    DefectDialog dialog(empty.job(), &empty);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(Grid(&dialog)->rowCount(), 0);

    // An empty grid alone is no reason to refuse, since a job without codes is saved with total 0.
    // Here the missing job is the reason; otherwise the 8 stored under the empty number would be
    // overwritten.
    QTest::mouseClick(Control<QPushButton>(&dialog, u"cmdSave"_s), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(notifier.boxes().size(), 1);
    EXPECT_EQ(notifier.boxes()[0].title, u"알림"_s);
    EXPECT_EQ(defectRows(), before);
    EXPECT_EQ(sql.rows(u"SELECT Op_Seq_sub, Bad_Qty FROM P_SANGSAN_MASTER ORDER BY idx"_s),
              (QStringList{kJob + u" | 5"_s, u" | 8"_s}));
}

// Built once per window: the dialog opened again, for another job, shows that job alone. The first opening left a
// quantity entered and a remark being typed, and was closed; its save on the second job reports that job's total,
// and the third opening, closed, reports no save of its own.
TEST_F(DefectDialogTest, OpenedAgainForAnotherJobShowsNothingOfTheFirst) {
    RunningJobScreen& job = showJob();
    QList<QWidget*> opened;
    // The callback is set before the dialog is opened, because openDefects returns only after the
    // dialog has closed.
    OnNextModal([&](QWidget* shown) {
        opened.append(shown);
        EnterOnKeypad(Grid(shown), ColumnOf(shown, kQuantity), 2, Digits(u"7"_s));
        TouchCell(Grid(shown), ColumnOf(shown, kRemark), 3);
        TypeIntoCell(Grid(shown), u"typed"_s);
        QTest::mouseClick(Control<QPushButton>(shown, u"Command14"_s), Qt::LeftButton);
    });
    EXPECT_EQ(QualityJobDialogs().openDefects(job.job(), &job), std::nullopt);

    // Only the job number differs, so the same three codes are listed and any difference in the
    // grid comes from the stored rows.
    RunningJob::Job other = *job.job();
    other.jobNumber = kOtherJob;
    QStringList shownRows;
    // Starts true so that only a real look at the second opening can clear it.
    bool editing = true;
    OnNextModal([&](QWidget* shown) {
        opened.append(shown);
        shownRows = ShownRows(shown, kShown);
        editing = Grid(shown)->isEditing();
        EnterOnKeypad(Grid(shown), ColumnOf(shown, kQuantity), 1, Digits(u"2"_s));
        QTest::mouseClick(Control<QPushButton>(shown, u"cmdSave"_s), Qt::LeftButton);
    });
    // 2 entered for BD02 plus the 4 already stored for BD01.
    EXPECT_EQ(QualityJobDialogs().openDefects(other, &job), 6);
    EXPECT_EQ(shownRows, (QStringList{u"긁힘 | 0 | "_s, u"찍힘 | 4 | "_s, u"크랙 | 0 | "_s}));
    EXPECT_FALSE(editing);

    OnNextModal([&](QWidget* shown) {
        opened.append(shown);
        shownRows = ShownRows(shown, kShown);
        QTest::mouseClick(Control<QPushButton>(shown, u"Command14"_s), Qt::LeftButton);
    });
    EXPECT_EQ(QualityJobDialogs().openDefects(job.job(), &job), std::nullopt);
    EXPECT_EQ(shownRows, (QStringList{u"긁힘 | 5 | 메모"_s, u"찍힘 | 0 | "_s, u"크랙 | 0 | "_s}));

    ASSERT_EQ(opened.size(), 3);
    // The same widget each time: leftovers are absent because the dialog was reset, not because a
    // new one was built.
    EXPECT_EQ(opened[1], opened[0]);
    EXPECT_EQ(opened[2], opened[0]);
    EXPECT_EQ(opened[0]->parent(), &job);
    // The second job gains BD02 and keeps BD01, while the first job's row and total are untouched
    // by the two closed openings.
    EXPECT_EQ(defectRows(),
              (QStringList{kOtherJob + u" | BD01 | 4"_s, kOtherJob + u" | BD02 | 2"_s, kJob + u" | BD02 | 5"_s}));
    EXPECT_EQ(jobDefects(), u"5"_s);
}

}  // namespace

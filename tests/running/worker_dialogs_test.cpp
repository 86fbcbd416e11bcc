/*
 * Checks how an operator changes the worker, the start time and the end time of a running job
 * through modal dialogs. The key handling, the time check and the employee search are first tested
 * without any window. The dialog tests then share a fixture whose screen already shows a job: a
 * handler for the next modal is registered, a label is clicked, the handler works the dialog's
 * buttons, and the checks run once the click has returned. A chosen worker is stored at once,
 * while a chosen time stays on the screen. The last tests cover reuse of the windows, grid columns
 * and drawing at several screen sizes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/quality_dialogs.h"
#include "database/db_session.h"
#include "database/terminal_identity.h"
#include "grid/grid_view.h"
#include "platform/clock.h"
#include "running/running_job_screen.h"
#include "running/time_entry.h"
#include "running/worker_dialogs.h"
#include "running/worker_entry.h"
#include "running_screen_driver.h"
#include "support/plant_fixture.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

// Keys as the operator presses them: digits, and '<' for the delete key.
QString typed(const QString& keys) {
    // Each press takes the entry so far and returns the next one, so the whole typing state is
    // this string.
    QString entry;
    for (const QChar key : keys)
        entry = key == u'<' ? TimeEntry::PressDelete(entry) : TimeEntry::PressDigit(entry, key.digitValue());
    return entry;
}

// The colon comes with the third digit, so "083" becomes "08:3". Delete removes one character at a
// time and counts the colon as one: from "08:30" two deletes leave "08:" and a third leaves "08".
// A fifth digit is ignored, which is why "08305<" ends at "08:3". Delete on an empty entry leaves
// it empty.
TEST(TimeEntry, KeysBuildHoursColonMinutes) {
    const struct {
        QString keys;
        QString entry;
    } cases[] = {
        {u"1"_s, u"1"_s},          {u"08"_s, u"08"_s},       {u"083"_s, u"08:3"_s},   {u"0830"_s, u"08:30"_s},
        {u"08305"_s, u"08:30"_s},  {u"08305<"_s, u"08:3"_s}, {u"0830<<"_s, u"08:"_s}, {u"0830<<<"_s, u"08"_s},
        {u"0830<<1"_s, u"08:1"_s}, {u"0830<<<<<<"_s, u""_s}, {u"<"_s, u""_s},         {u"9<"_s, u""_s},
    };
    for (const auto& c : cases) EXPECT_EQ(typed(c.keys), c.entry) << c.keys.toStdString();
}

// Valid means two digits for the hour up to 23, a colon and two for the minute up to 59, and
// nothing more. So 24:00 is refused as an end of day, and so is a time with seconds.
TEST(TimeEntry, OnlyAWholeTimeOfDayIsValid) {
    for (const QString& entry : {u"00:00"_s, u"23:59"_s, u"07:45"_s, u"19:05"_s})
        EXPECT_TRUE(TimeEntry::IsValidTime(entry)) << entry.toStdString();
    for (const QString& entry : {u""_s, u"1"_s, u"9"_s, u"12"_s, u"12:"_s, u"12:3"_s, u"24:10"_s, u"24:00"_s,
                                 u"17:75"_s, u"17:60"_s, u"30:00"_s, u"12:30:00"_s})
        EXPECT_FALSE(TimeEntry::IsValidTime(entry)) << entry.toStdString();
}

// A few employees whose names and numbers carry the characters a LIKE pattern treats specially.
void addEmployees(SqlFile& sql) {
    Plant::AddEmployee(sql, u"E1"_s, u"김하늘"_s);
    Plant::AddEmployee(sql, u"E2"_s, u"김_솔"_s);
    Plant::AddEmployee(sql, u"E_3"_s, u"박%진"_s);
    Plant::AddEmployee(sql, u"E4"_s, u"이!별"_s);
    Plant::AddEmployee(sql, u"E5"_s, u"최[현]"_s);
    // This employee has a null name, and an empty name filter must still list it. It brings the
    // total to six, which the test of the refilled dialogs counts on.
    sql.exec(u"INSERT INTO B_EMPLOYEE (EMPLOYEE_NO, employee_name) VALUES ('E6', NULL)"_s);
}

// The rows come in order of name, with the null name first and 김_솔 ahead of 김하늘. Taken as a
// pattern, "%" would match every name and "_" every name of at least one character; here each must
// find just the one employee who has that character. Name and number filters apply together and
// match a part of the text, so 김 with 2 leaves only E2.
TEST(WorkerEntry, SearchMatchesTypedTextLiterally) {
    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
    addEmployees(db.sql());
    const struct {
        QString name;
        QString number;
        QStringList found;  // employee numbers in the order listed
    } cases[] = {
        {u""_s, u""_s, {u"E6"_s, u"E2"_s, u"E1"_s, u"E_3"_s, u"E4"_s, u"E5"_s}},
        {u"김"_s, u""_s, {u"E2"_s, u"E1"_s}},
        {u"_"_s, u""_s, {u"E2"_s}},
        {u"%"_s, u""_s, {u"E_3"_s}},
        {u"!"_s, u""_s, {u"E4"_s}},
        {u"[현]"_s, u""_s, {u"E5"_s}},
        {u""_s, u"_"_s, {u"E_3"_s}},
        {u"김"_s, u"2"_s, {u"E2"_s}},
        {u"없는이름"_s, u""_s, {}},
    };
    for (const auto& c : cases) {
        DbError error;
        const auto result = DbSession::instance().fetch(WorkerEntry::EmployeeQuery(c.name, c.number), &error);
        ASSERT_TRUE(result) << error.text.toStdString();
        QStringList found;
        // The query's rows are read by position, and the employee number is the second column.
        for (const QVariantList& row : result->rows()) found << row.value(1).toString();
        EXPECT_EQ(found, c.found) << c.name.toStdString() << " / " << c.number.toStdString();
    }
}

// Presses the keys of a time keypad: digits, and '<' for the delete key.
void pressKeys(QWidget* keypad, const QString& keys) {
    for (const QChar key : keys) {
        // Digit keys are named by their digit, so '7' presses cmdNum(7).
        const QString name = key == u'<' ? u"cmdBackSpace"_s : u"cmdNum(%1)"_s.arg(key);
        QPushButton* button = keypad->findChild<QPushButton*>(name);
        // An ASSERT leaves only this helper, not the calling test, and it requires a function that
        // returns void.
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

void press(QWidget* dialog, const QString& button) {
    QTest::mouseClick(Control<QPushButton>(dialog, button), Qt::LeftButton);
}

// Touches a row of the employee grid, as the operator chooses a worker.
void touchRow(GridWidget* grid, int row) {
    GridView* view = grid->view();
    // Rows and columns are counted from 1 here but from 0 in the Qt model, so row 1 is model row
    // 0.
    const QModelIndex cell = view->model()->index(row - 1, ColumnOf(grid, WorkerEntry::kEmployeeName) - 1);
    // The click goes to the viewport because an item view takes its mouse events there, and
    // visualRect gives the cell's place in the viewport's coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
}

// Writes a picture only when the environment variable names a folder, so an ordinary run leaves no
// files.
void saveShot(QWidget* dialog, const QString& name) {
    if (qEnvironmentVariableIsSet("TERMINAL_SCREENSHOT_DIR"))
        dialog->grab().save(qEnvironmentVariable("TERMINAL_SCREENSHOT_DIR") + u"/"_s + name + u".png"_s);
}

// Starts each test with the running screen visible and job S1 loaded, worked by E1 since 08:00
// with no end time. The checks compare the screen's labels with the stored row, because the two
// may differ until the job ends.
class WorkerDialogsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TerminalClock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(9, 30)));
        SqlFile& sql = db.sql();
        Plant::AddProcess(sql, u"P010"_s, u"프레스"_s);
        Plant::AddEquipment(sql, u"R001"_s, u"프레스 1호기"_s, GetTerminalIp(), {u"P010"_s});
        Plant::AddProduct(sql, u"F1"_s, u"DR-100"_s, u"앞문"_s);
        addEmployees(sql);
        // Plants the order and its job in one call; the same sequence, S1, ties them together.
        Plant::AddRunningJob(sql,
                             {.prodNo = u"S1"_s,
                              .seq = u"S1"_s,
                              .process = u"P010"_s,
                              .equipment = u"R001"_s,
                              .product = u"F1"_s,
                              .date = u"2024-05-10"_s},
                             {.seq = u"S1"_s,
                              .opSeq = u"20240510001"_s,
                              .opSeqSub = u"20240510001001"_s,
                              .equipment = u"R001"_s,
                              .qty = 12,
                              .badQty = 3,
                              .startDate = u"2024-05-10"_s,
                              .startTime = u"08:00"_s,
                              .endTime = u""_s,
                              .workers = 2,
                              .employeeNo = u"E1"_s});
        // A row without a job number: an update for "no job" would reach it.
        Plant::AddJob(sql, {.seq = u"S0"_s, .opSeqSub = u""_s, .employeeNo = u"E4"_s});
        screen.show();
        screen.openJob(u"R001"_s, u"S1"_s, u"P010"_s, u"20240510001001"_s);
        // A fatal failure in SetUp keeps the test body from running, so no test clicks on a screen
        // without its job.
        ASSERT_TRUE(screen.jobShown());
    }
    void TearDown() override { TerminalClock::setReal(); }

    // Reads the table and not the screen, for the open job unless told otherwise, so a test can
    // tell a shown worker from a saved one.
    QString storedWorker(const QString& job = u"20240510001001"_s) {
        return db.sql().scalar(u"SELECT employee_No FROM P_SANGSAN_MASTER WHERE Op_Seq_sub = ?"_s, {job}).toString();
    }
    QString storedStart() {
        // The sequence picks out the open job, since the table also holds the row of S0.
        return db.sql().scalar(u"SELECT Stime FROM P_SANGSAN_MASTER WHERE Seq = 'S1'"_s).toString();
    }

    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
    // Declared last, so it is built after the database it reads from and destroyed before it.
    RunningJobScreen screen{&QualityJobDialogs()};
};

TEST_F(WorkerDialogsTest, ChosenWorkerIsSavedAtOnce) {
    // Stays at -1 if the dialog never opens, which keeps that case apart from an empty list.
    int listed = -1;
    OnNextModal([&](QWidget* dialog) {
        saveShot(dialog, u"frm_S_employee"_s);
        // The percent sign is typed as plain text and must find only 박%진. Row 1 of the filtered
        // list is then that employee and not the first of all six.
        QTest::keyClicks(dialog->findChild<QLineEdit*>(u"txtemployee_name"_s), u"%"_s);
        press(dialog, u"cmd_query(0)"_s);
        auto* grid = Grid(dialog);
        listed = grid->rowCount();
        touchRow(grid, 1);
        press(dialog, u"cmdSave"_s);
    });
    QTest::mouseClick(Control(&screen, u"lblEmployee_name"_s), Qt::LeftButton);

    EXPECT_EQ(listed, 1);
    EXPECT_EQ(FieldText(&screen, u"lblEmployee_name"_s), u"박%진"_s);
    EXPECT_EQ(FieldText(&screen, u"lblemployee_no"_s), u"E_3"_s);
    EXPECT_EQ(storedWorker(), u"E_3"_s);
    // The row without a job number must keep its own worker, which shows that the update was
    // limited to the open job.
    EXPECT_EQ(storedWorker(u""_s), u"E4"_s);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The operator who sees the list and confirms takes the employee at its top, also after a search.
TEST_F(WorkerDialogsTest, ConfirmWithoutATouchTakesTheFirstListedEmployee) {
    const struct {
        QString nameFilter;
        QString name;
        QString number;
    } cases[] = {{u"김"_s, u"김_솔"_s, u"E2"_s}, {u"이"_s, u"이!별"_s, u"E4"_s}};
    // The filter 김 lists E2 ahead of E1, so confirming must store E2. The second case opens the
    // dialog again and must take E4, the only match for 이, and not the worker chosen before.
    for (const auto& c : cases) {
        bool stayedOpen = false;
        OnNextModal([&](QWidget* dialog) {
            // Hangul comes through the input method, not as key clicks.
            dialog->findChild<QLineEdit*>(u"txtemployee_name"_s)->setText(c.nameFilter);
            press(dialog, u"cmd_query(0)"_s);
            press(dialog, u"cmdSave"_s);
            stayedOpen = QApplication::activeModalWidget() == dialog;
            // A dialog still open here would keep the click below from returning, so it is closed
            // and the failure is reported afterwards.
            if (stayedOpen) press(dialog, u"Command14"_s);
        });
        QTest::mouseClick(Control(&screen, u"lblEmployee_name"_s), Qt::LeftButton);
        EXPECT_FALSE(stayedOpen) << "confirm closes the dialog";
        EXPECT_EQ(FieldText(&screen, u"lblEmployee_name"_s), c.name);
        EXPECT_EQ(FieldText(&screen, u"lblemployee_no"_s), c.number);
        EXPECT_EQ(storedWorker(), c.number);
    }
}

TEST_F(WorkerDialogsTest, WorkerStaysWhenNothingIsChosenOrTheDialogIsClosed) {
    bool openAfterConfirm = false;
    OnNextModal([&](QWidget* dialog) {
        // No employee number contains X9, so the list is empty and there is no first row for the
        // confirm to take. The dialog then has to be closed by its own button.
        QTest::keyClicks(dialog->findChild<QLineEdit*>(u"txtemployee_no"_s), u"X9"_s);
        press(dialog, u"cmd_query(0)"_s);
        press(dialog, u"cmdSave"_s);
        openAfterConfirm = QApplication::activeModalWidget() == dialog;
        press(dialog, u"Command14"_s);
    });
    QTest::mouseClick(Control(&screen, u"lblEmployee_name"_s), Qt::LeftButton);
    EXPECT_TRUE(openAfterConfirm) << "confirming an empty list keeps the dialog open";

    OnNextModal([&](QWidget* dialog) {
        // The list is full again at this opening, and row 2 is E2. As the job has E1, a choice
        // wrongly kept after closing would show up in all three checks below.
        touchRow(Grid(dialog), 2);
        press(dialog, u"Command14"_s);
    });
    QTest::mouseClick(Control(&screen, u"lblEmployee_name"_s), Qt::LeftButton);

    EXPECT_EQ(FieldText(&screen, u"lblEmployee_name"_s), u"김하늘"_s);
    EXPECT_EQ(FieldText(&screen, u"lblemployee_no"_s), u"E1"_s);
    EXPECT_EQ(storedWorker(), u"E1"_s);
}

TEST_F(WorkerDialogsTest, WorkerThatCannotBeSavedIsShownAndReported) {
    // The job is already loaded, so only the update of the worker meets the missing table.
    db.sql().exec(u"ALTER TABLE P_SANGSAN_MASTER RENAME TO P_SANGSAN_MASTER_OLD"_s);
    QString message;
    OnNextModal([&](QWidget* dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit*>(u"txtemployee_no"_s), u"E2"_s);
        press(dialog, u"cmd_query(0)"_s);
        touchRow(Grid(dialog), 1);
        // Registered inside the outer handler because the message appears during the click on
        // cmdSave, before that click returns.
        OnNextModal([&](QWidget* shown) {
            message = Control<QLabel>(shown, u"Lb_msg"_s)->text();
            press(shown, u"Command14"_s);
        });
        press(dialog, u"cmdSave"_s);
    });
    QTest::mouseClick(Control(&screen, u"lblEmployee_name"_s), Qt::LeftButton);
    EXPECT_EQ(message, u"저장 실패"_s);
    // The chosen employee stays on the screen even though the save failed.
    EXPECT_EQ(FieldText(&screen, u"lblEmployee_name"_s), u"김_솔"_s);
    EXPECT_EQ(FieldText(&screen, u"lblemployee_no"_s), u"E2"_s);
}

TEST_F(WorkerDialogsTest, WithoutAJobNothingIsWritten) {
    screen.openJob(u"R002"_s, u"S1"_s, u"P010"_s, QString());
    ASSERT_FALSE(screen.jobShown());
    // Built directly from the screen's empty job, so the dialogs' own handling is tested apart
    // from the screen's touch handling.
    WorkerDialog employee(screen.job(), &screen);
    OnNextModal([&](QWidget* dialog) {
        // A real row is touched and confirmed, so the missing choice afterwards comes from the
        // missing job and not from an empty selection.
        touchRow(Grid(dialog), 2);
        press(dialog, u"cmdSave"_s);
    });
    employee.exec();
    EXPECT_FALSE(employee.chosenWorker());
    StartTimeDialog start(screen.job(), &screen);
    OnNextModal([&](QWidget* dialog) {
        // A valid time, for the same reason: a refused entry would prove nothing about the missing
        // job.
        pressKeys(dialog, u"0745"_s);
        press(dialog, u"cmdSave"_s);
    });
    start.exec();
    EXPECT_FALSE(start.chosenTime());
    // The row without a job number is the one that a write for "no job" would have changed.
    EXPECT_EQ(storedWorker(u""_s), u"E4"_s);
    EXPECT_EQ(storedWorker(), u"E1"_s);
    EXPECT_TRUE(FieldText(&screen, u"lblEmployee_name"_s).isEmpty());
    EXPECT_TRUE(FieldText(&screen, u"lblStTime"_s).isEmpty());
}

TEST_F(WorkerDialogsTest, ValidStartTimeReplacesTheShownStart) {
    // The question mark cannot be mistaken for the empty entry expected, so the check also fails
    // if the dialog never opens.
    QString shownWhenOpened = u"?"_s;
    OnNextModal([&](QWidget* dialog) {
        shownWhenOpened = Control<QLabel>(dialog, u"lblStarttime"_s)->text();
        pressKeys(dialog, u"0745"_s);
        saveShot(dialog, u"frm_S_starttime"_s);
        press(dialog, u"cmdSave"_s);
    });
    QTest::mouseClick(Control(&screen, u"lblStTime"_s), Qt::LeftButton);

    EXPECT_TRUE(shownWhenOpened.isEmpty());
    EXPECT_EQ(FieldText(&screen, u"lblStTime"_s), u"07:45"_s);
    EXPECT_EQ(storedStart(), u"08:00"_s) << "the start time reaches the database with the job end";
    // From the new start at 07:45 to the fixed 09:30 is 105 minutes, so the tick works with the
    // time on the screen while the database still holds 08:00.
    TickClock(&screen);
    EXPECT_EQ(FieldText(&screen, u"lblMin"_s), u"105분"_s);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// The two keypads treat a refused entry differently: the start time is cleared, the end time stays
// for correction. So after 2410 the operator types 0650 afresh, while from 17:75 two deletes leave
// "17:" and 30 completes 17:30. An unfinished entry such as "1" and an empty one are refused in
// the same way, each with one error box.
TEST_F(WorkerDialogsTest, RefusedTimeKeepsTheDialogOpenForCorrection) {
    const struct {
        QString label;
        QString display;
        QString refused;
        QString entryAfterRefusal;
        QString correction;
        QString text;
    } cases[] = {
        {u"lblStTime"_s, u"lblStarttime"_s, u"2410"_s, u""_s, u"0650"_s, u"시작시간이 잘못 입력되었습니다."_s},
        {u"lblEdTime"_s, u"lblEndtime"_s, u"1775"_s, u"17:75"_s, u"<<30"_s, u"종료시간이 잘못 입력되었습니다."_s},
        {u"lblEdTime"_s, u"lblEndtime"_s, u"1"_s, u"1"_s, u"<1730"_s, u"종료시간이 잘못 입력되었습니다."_s},
        {u"lblStTime"_s, u"lblStarttime"_s, u""_s, u""_s, u"0650"_s, u"시작시간이 잘못 입력되었습니다."_s},
    };
    for (const auto& c : cases) {
        // Loading the job again restores its stored times, so a time accepted in the case before
        // does not carry over. The boxes are cleared too, because each case expects exactly one.
        screen.openJob(u"R001"_s, u"S1"_s, u"P010"_s, u"20240510001001"_s);
        boxes.clear();
        const QString before = FieldText(&screen, c.label);
        QString shownAfterRefusal;
        QString screenAfterRefusal;
        bool openAfterRefusal = false;
        OnNextModal([&](QWidget* dialog) {
            pressKeys(dialog, c.refused);
            press(dialog, u"cmdSave"_s);
            openAfterRefusal = QApplication::activeModalWidget() == dialog;
            shownAfterRefusal = Control<QLabel>(dialog, c.display)->text();
            // Read while the dialog is still open, to show that the refused time never reached the
            // screen behind it.
            screenAfterRefusal = FieldText(&screen, c.label);
            pressKeys(dialog, c.correction);
            press(dialog, u"cmdSave"_s);
        });
        QTest::mouseClick(Control(&screen, c.label), Qt::LeftButton);

        const std::string which = c.display.toStdString() + " " + c.refused.toStdString();
        EXPECT_TRUE(openAfterRefusal) << which;
        EXPECT_EQ(screenAfterRefusal, before) << which;
        EXPECT_EQ(shownAfterRefusal, c.entryAfterRefusal) << which;
        // Must hold before the first box is looked at below, so it stops the test when there is
        // none.
        ASSERT_EQ(boxes.boxes().size(), 1) << which;
        EXPECT_EQ(boxes.boxes()[0].title, u"입력오류"_s);
        EXPECT_EQ(boxes.boxes()[0].text, c.text);
        EXPECT_EQ(boxes.boxes()[0].icon, BoxIcon::Critical);
        EXPECT_TRUE(TimeEntry::IsValidTime(FieldText(&screen, c.label)))
            << which << " then " << c.correction.toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << which;
    }
    // After four accepted times the stored start is still the planted one.
    EXPECT_EQ(storedStart(), u"08:00"_s);
}

TEST_F(WorkerDialogsTest, DayShiftEndTimeStopsTheMinutes) {
    OnNextModal([&](QWidget* dialog) {
        pressKeys(dialog, u"1730"_s);
        saveShot(dialog, u"frm_S_endtime"_s);
        press(dialog, u"cmdSave"_s);
    });
    QTest::mouseClick(Control(&screen, u"lblEdTime"_s), Qt::LeftButton);
    EXPECT_EQ(FieldText(&screen, u"lblEdTime"_s), u"17:30"_s);
    // With an end set, the clock's 09:30 no longer counts: 08:00 to 17:30 gives 570 minutes, even
    // though that end is still ahead.
    TickClock(&screen);
    EXPECT_EQ(FieldText(&screen, u"lblMin"_s), u"570분"_s);

    OnNextModal([&](QWidget* dialog) {
        // A valid time is typed but the dialog is closed without confirming, so the earlier 17:30
        // has to survive.
        pressKeys(dialog, u"1800"_s);
        press(dialog, u"Command14"_s);
    });
    QTest::mouseClick(Control(&screen, u"lblEdTime"_s), Qt::LeftButton);
    EXPECT_EQ(FieldText(&screen, u"lblEdTime"_s), u"17:30"_s) << "closing changes nothing";
}

// Each dialog is built at its first touch and refilled at every later one: the same window opens again without
// the last touch's filter or entry, and with the employees as they are now.
TEST_F(WorkerDialogsTest, DialogsAreBuiltOnceAndRefilledAtEveryTouch) {
    QList<QWidget*> workers;
    QStringList filters;
    QList<int> listed;
    // Notes the window, its number filter and its row count as it opens, then leaves a filter and
    // a searched list behind, so the next opening shows whether they were reset.
    const auto openWorkers = [&] {
        OnNextModal([&](QWidget* dialog) {
            workers.append(dialog);
            auto* number = dialog->findChild<QLineEdit*>(u"txtemployee_no"_s);
            filters.append(number->text());
            listed.append(Grid(dialog)->rowCount());
            QTest::keyClicks(number, u"E2"_s);
            press(dialog, u"cmd_query(0)"_s);
            press(dialog, u"Command14"_s);
        });
        QTest::mouseClick(Control(&screen, u"lblEmployee_name"_s), Qt::LeftButton);
    };
    openWorkers();
    // Added between the two openings, so the list must grow from 6 to 7 even though the window is
    // the same one.
    Plant::AddEmployee(db.sql(), u"E7"_s, u"정다운"_s);
    openWorkers();
    ASSERT_EQ(workers.size(), 2);
    EXPECT_EQ(workers[0], workers[1]);
    EXPECT_EQ(filters, QStringList({u""_s, u""_s}));
    EXPECT_EQ(listed, QList<int>({6, 7}));

    // The same check for both time keypads: 0745 is typed and dropped, and the second opening must
    // show an empty entry in the same window.
    for (const QString& label : {u"lblStTime"_s, u"lblEdTime"_s}) {
        QList<QWidget*> keypads;
        QStringList shown;
        for (int touch = 0; touch < 2; ++touch) {
            OnNextModal([&](QWidget* dialog) {
                keypads.append(dialog);
                shown.append(FieldText(dialog, label == u"lblStTime"_s ? u"lblStarttime"_s : u"lblEndtime"_s));
                pressKeys(dialog, u"0745"_s);
                press(dialog, u"Command14"_s);
            });
            QTest::mouseClick(Control(&screen, label), Qt::LeftButton);
        }
        ASSERT_EQ(keypads.size(), 2) << label.toStdString();
        EXPECT_EQ(keypads[0], keypads[1]) << label.toStdString();
        EXPECT_EQ(shown, QStringList({u""_s, u""_s})) << label.toStdString();
    }
    EXPECT_EQ(FieldText(&screen, u"lblStTime"_s), u"08:00"_s) << "closing changes nothing";
    EXPECT_EQ(FieldText(&screen, u"lblEmployee_name"_s), u"김하늘"_s);
}

// The employee grid takes the employee query's rows by position.
TEST_F(WorkerDialogsTest, EmployeeGridColumnsAreThoseOfTheEmployeeQuery) {
    WorkerDialog employee(screen.job(), &screen);
    const std::optional<DbResult> rows = DbQuery(WorkerEntry::EmployeeQuery(u""_s, u""_s), u"x"_s);
    ASSERT_TRUE(rows);
    // Names are compared in order, since a column moved in only one of the two would put values
    // under the wrong heading.
    EXPECT_EQ(rows->columns(), ColumnIds(Grid(&employee)));
    EXPECT_EQ(rows->columns().size(), 3);
}

// Every caption and key text whole, and the colours as drawn, on the terminal's screen and on smaller and
// wider ones; the dialogs scale with the running screen.
TEST_F(WorkerDialogsTest, DialogsShowTheirTextWholeAtEveryScreenSize) {
    for (const QSize size : {QSize(1280, 1024), QSize(1024, 768), QSize(1920, 1080)}) {
        // The screen is resized before the dialogs are built, because they take their scale from
        // it.
        screen.resize(size);
        WorkerDialog employee(screen.job(), &screen);
        StartTimeDialog start(screen.job(), &screen);
        EndTimeDialog end(screen.job(), &screen);
        const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
        for (QDialog* dialog : std::initializer_list<QDialog*>{&employee, &start, &end}) {
            dialog->show();
            // Waits until the window is really shown, so that the sizes measured below are those
            // of the finished layout.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            const std::string which = dialog->objectName().toStdString() + " " + at;
            EXPECT_LE(dialog->width(), size.width()) << which;
            EXPECT_LE(dialog->height(), size.height()) << which;
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                const QFontMetrics metrics(label->font());
                // The text is measured in the label's own font and must fit the area inside its
                // margins, in width here and in height below.
                EXPECT_LE(metrics.horizontalAdvance(label->text()), label->contentsRect().width()) << which;
                EXPECT_LE(metrics.height(), label->contentsRect().height()) << which;
            }
            for (QPushButton* key : dialog->findChildren<QPushButton*>()) {
                const QFontMetrics metrics(key->font());
                // Keeps 8 pixels of the key's width free of text, 4 on each side when it is
                // centred.
                EXPECT_LE(metrics.horizontalAdvance(key->text()), key->width() - 8) << which;
            }
            if (size.width() == 1024) saveShot(dialog, dialog->objectName() + u"_1024x768"_s);
            if (dialog == &employee) {
                // A horizontal scroll bar would mean that the columns are wider than the grid.
                EXPECT_FALSE(Grid(&employee)->view()->horizontalScrollBar()->isVisible()) << at << ": names cut off";
            }
            dialog->hide();
        }

        const QImage picture = start.grab().toImage();
        // The colours are read from the drawn picture, so a style that is set but not painted
        // would fail. The point lies 3 pixels in from the corner, on the dialog's background.
        EXPECT_EQ(picture.pixelColor(3, 3), QColor(0x13, 0x96, 0xE3)) << at;
        // Again 3 pixels inside the corner, this time the caption's, to land on its background and
        // not on its text.
        const QPoint caption = Control(&start, u"lblCaption"_s)->geometry().topLeft() + QPoint(3, 3);
        EXPECT_EQ(picture.pixelColor(caption), QColor(0x00, 0x80, 0x00)) << at;
        EXPECT_EQ(FieldText(&start, u"lblCaption"_s), u"시작시간"_s);
        EXPECT_EQ(FieldText(&end, u"lblCaption"_s), u"종료시간"_s);
    }
}

}  // namespace

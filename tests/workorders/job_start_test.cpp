/*
 * Exercises StartJob, which turns a work order into a run, from the numbering rule up to several
 * terminals on one database. The fixture's tests put orders into a test database, call StartJob
 * and read two tables back: P_SANGSAN_MASTER gains a row for a started run, and end_yn in
 * B_JAKUPJISI_MASTER goes from 1 to 2. A run number is the order's date plus a three-digit count,
 * and the job number adds 001 to it. Later tests set a competing start behind an open list, run
 * two threads with a session each, and kill a child process before or after its commit.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

#include "database/db_session.h"
#include "database/tables.h"
#include "database/terminal_identity.h"
#include "platform/clock.h"
#include "platform/error_log.h"
#include "platform/local_text.h"
#include "support/plant_fixture.h"
#include "support/screen_driver.h"
#include "support/test_support.h"
#include "support/transaction_hold.h"
#include "workorders/job_start.h"
#include "workorders/work_order_list_screen.h"

using namespace Qt::StringLiterals;

namespace {

TEST(DayNumbering, NextNumberCountsWithinTheDate) {
    // An empty largest number means the date has no run yet and gives 001. The steps from 009 to
    // 010 and from 099 to 100 show that the carry keeps the three-digit width, and a tail that is
    // not a number gives no successor at all.
    const struct {
        QString largest;
        std::optional<QString> next;
    } cases[] = {
        {u""_s, u"20240510001"_s},
        {u"20240510007"_s, u"20240510008"_s},
        {u"20240510009"_s, u"20240510010"_s},
        {u"20240510099"_s, u"20240510100"_s},
        {u"20240510999"_s, std::nullopt},  // no room for a thousandth run
        {u"2024051000x"_s, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(NextDayNumber(u"20240510"_s, c.largest), c.next) << c.largest.toStdString();
}

const QDateTime kNow(QDate(2024, 5, 10), QTime(8, 5, 9));

// The date is a parameter of its own and is not taken from seq, so a test can pair a seq with a
// date that does not fit it.
JobStartOrder orderOn(const QString& seq, const QString& date) {
    JobStartOrder order;
    order.status = WorkOrderStatus::NotStarted;
    // left() returns the whole string when it is shorter than 11 characters, so the seq "x" used
    // further down gives the prodNo "x".
    order.prodNo = seq.left(11);
    order.seq = seq;
    order.processCode = u"P010"_s;
    order.equipmentCode = u"R001"_s;
    order.productCode = u"F1"_s;
    order.orderQty = 300;
    order.orderDate = date;
    order.employeeNo = u"E1"_s;
    order.workers = 2;
    return order;
}

class JobStartTest : public ::testing::Test {
  protected:
    // The fixed clock is not part of the fixture and would outlast it, so it is put back after
    // each test, including those that did not fix it.
    void TearDown() override { TerminalClock::setReal(); }

    // Status 1 is an order waiting to be started and 2 one that is running.
    void addOrder(const JobStartOrder& o, const QString& status = u"1"_s) {
        Plant::AddOrderToStart(db.sql(), o, status);
    }
    // Members are built from top to bottom and destroyed in reverse, so the application folder is
    // there before the notifier and the database and outlasts both.
    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
};

TEST_F(JobStartTest, FirstRunOfTheDateIsNumberedOneAndWrittenWholly) {
    const JobStartOrder order = orderOn(u"20240510001001"_s, u"2024-05-10"_s);
    addOrder(order);
    EXPECT_EQ(StartJob(DbSession::instance(), order, kNow).jobNumber, u"20240510001001"_s);

    // Both times come from kNow, 08:05:09: Stime keeps hours and minutes, Last_time the seconds as
    // well but no colons. Edate and Etime stay empty because the run has only begun, and JisiQty
    // takes the ordered 300 while the produced quantities start at 0.
    EXPECT_EQ(db.sql().rows(u"SELECT Prod_no, Seq, Op_Seq, Op_Seq_sub, Process_Code, Equipment_Code, Product_Code, "
                            "JisiQty, Qty, Bad_Qty, Sdate, Edate, Stime, Etime, Min, JISI_DATE, jakup_Date, "
                            "employee_Su, employee_No, Last_date, Last_time, User_id FROM P_SANGSAN_MASTER"_s),
              QStringList({u"20240510001 | 20240510001001 | 20240510001 | 20240510001001 | P010 | R001 | F1 | 300 | "
                           "0 | 0 | 2024-05-10 |  | 08:05 |  | 0 | 2024-05-10 | 2024-05-10 | 2 | E1 | 2024-05-10 | "
                           "080509 | "_s}));
    EXPECT_EQ(db.sql().scalar(u"SELECT end_yn FROM B_JAKUPJISI_MASTER"_s), u"2"_s);
}

// Another program left a run number that is no day number and sorts above the day's runs.
TEST_F(JobStartTest, ForeignKeyOfTheDayIsSkippedAndTheRunsCountOn) {
    // The error log is looked up below under kNow, so the clock must agree with it.
    TerminalClock::setFixed(kNow);
    // The second key has the length of a run number but ends in a space. It sorts above
    // 20240510004, so the largest key of the day is not the one to count on from.
    for (const QString& key : {u"20240510004"_s, u"2024051055 "_s})
        db.sql().exec(u"INSERT INTO P_SANGSAN_MASTER (Op_Seq, Op_Seq_sub) VALUES (?, ?)"_s, {key, key + u"001"_s});
    const JobStartOrder first = orderOn(u"20240510001001"_s, u"2024-05-10"_s);
    JobStartOrder second = orderOn(u"20240510002001"_s, u"2024-05-10"_s);
    // The first start leaves R001 busy; on the same machine the second order would be refused
    // before its number could be checked.
    second.equipmentCode = u"R002"_s;
    addOrder(first);
    addOrder(second);

    EXPECT_EQ(StartJob(DbSession::instance(), first, kNow).jobNumber, u"20240510005001"_s);
    EXPECT_EQ(StartJob(DbSession::instance(), second, kNow).jobNumber, u"20240510006001"_s);
    EXPECT_TRUE(FromLocalText(ReadFileBytes(ErrorLogPath(kNow))).contains(u"\"2024051055 \""_s));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(JobStartTest, RunsOfADateCountOnAndAnOldOrderKeepsItsDate) {
    // Run 009 of the 10th is already taken. Today's order therefore gets 010, while the order of
    // the 9th starts that date's own count at 001.
    db.sql().exec(u"INSERT INTO P_SANGSAN_MASTER (Op_Seq, Op_Seq_sub) VALUES ('20240510009', '20240510009001')"_s);
    const JobStartOrder today = orderOn(u"20240510002001"_s, u"2024-05-10"_s);
    JobStartOrder yesterday = orderOn(u"20240509005001"_s, u"2024-05-09"_s);
    yesterday.equipmentCode = u"R002"_s;
    addOrder(today);
    addOrder(yesterday);
    EXPECT_EQ(StartJob(DbSession::instance(), today, kNow).jobNumber, u"20240510010001"_s);
    EXPECT_EQ(StartJob(DbSession::instance(), yesterday, kNow).jobNumber, u"20240509001001"_s);
    // The number carries the order's date, the 9th, but Sdate records the day on which the run
    // really began.
    EXPECT_EQ(db.sql().scalar(u"SELECT Sdate FROM P_SANGSAN_MASTER WHERE Op_Seq = '20240509001'"_s), u"2024-05-10"_s);
}

TEST_F(JobStartTest, OrderStartedElsewhereMeanwhileWritesNothing) {
    const JobStartOrder order = orderOn(u"20240510001001"_s, u"2024-05-10"_s);
    JobStartOrder onExempt = orderOn(u"20240510002001"_s, u"2024-05-10"_s);
    onExempt.equipmentCode = u"R006"_s;
    // The table says running while the order handed to StartJob still says NotStarted, just as a
    // terminal would hold it after another one was quicker.
    addOrder(order, u"2"_s);
    addOrder(onExempt, u"2"_s);
    // The order itself keeps its machine busy; on a machine that may run several, the order's own state refuses.
    EXPECT_EQ(StartJob(DbSession::instance(), order, kNow).outcome, JobStartOutcome::EquipmentBusy);
    EXPECT_EQ(StartJob(DbSession::instance(), onExempt, kNow).outcome, JobStartOutcome::Failed);
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM P_SANGSAN_MASTER"_s).toInt(), 0);
}

TEST_F(JobStartTest, FailedNumberingRefusesTheStart) {
    const JobStartOrder order = orderOn(u"20240510001001"_s, u"2024-05-10"_s);
    addOrder(order);
    // With 999 taken the date has no number left, so the start must give up as a whole.
    db.sql().exec(u"INSERT INTO P_SANGSAN_MASTER (Op_Seq) VALUES ('20240510999')"_s);
    EXPECT_EQ(StartJob(DbSession::instance(), order, kNow).outcome, JobStartOutcome::Failed);
    // This order was never added to the table, and its date is not written year first like the
    // others.
    EXPECT_EQ(StartJob(DbSession::instance(), orderOn(u"x"_s, u"10.05.2024"_s), kNow).outcome, JobStartOutcome::Failed);
    // The refused starts leave the order waiting at 1, and the single run counted below is the 999
    // put in above.
    EXPECT_EQ(db.sql().scalar(u"SELECT end_yn FROM B_JAKUPJISI_MASTER"_s), u"1"_s);
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM P_SANGSAN_MASTER"_s).toInt(), 1);
}

// The list's look-up may be a moment old when the start runs: the start decides again inside its transaction.
TEST_F(JobStartTest, MachineRunningAnotherOrderRefusesTheStartUnlessItMayRunSeveral) {
    const auto onMachine = [](const QString& seq, const QString& machine) {
        JobStartOrder order = orderOn(seq, u"2024-05-10"_s);
        order.equipmentCode = machine;
        return order;
    };
    // R001 and R006 each get a running order, so the two starts below differ only in whether their
    // machine may run several.
    addOrder(onMachine(u"20240510001001"_s, u"R001"_s), u"2"_s);
    addOrder(onMachine(u"20240510002001"_s, u"R006"_s), u"2"_s);
    const JobStartOrder ordinary = onMachine(u"20240510003001"_s, u"R001"_s);
    const JobStartOrder exempt = onMachine(u"20240510004001"_s, u"R006"_s);
    addOrder(ordinary);
    addOrder(exempt);

    EXPECT_EQ(StartJob(DbSession::instance(), ordinary, kNow).outcome, JobStartOutcome::EquipmentBusy);
    // The running orders were added without rows in the run table, so this start is the first run
    // of the date and gets 001.
    EXPECT_EQ(StartJob(DbSession::instance(), exempt, kNow).jobNumber, u"20240510001001"_s);
    EXPECT_EQ(db.sql().rows(u"SELECT Seq, Equipment_Code FROM P_SANGSAN_MASTER"_s),
              QStringList({u"20240510004001 | R006"_s}));
    EXPECT_EQ(db.sql().rows(u"SELECT Seq, end_yn FROM B_JAKUPJISI_MASTER ORDER BY Seq"_s),
              QStringList({u"20240510001001 | 2"_s, u"20240510002001 | 2"_s, u"20240510003001 | 1"_s,
                           u"20240510004001 | 2"_s}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << "a refusal is no database error";
}

// Another terminal starts an order on the same machine right after this terminal's list found it free: it does
// so when this terminal's start shows the busy pointer, which the start does just before its transaction.
class InterloperNotifier : public RecordingNotifier {
  public:
    // Holds for one transaction only; a test sets it right before the touch it wants to get ahead
    // of.
    std::function<void()> beforeNextTransaction;

    void setBusy(bool busy) override {
        // std::exchange empties the member before the function is called, so it runs once even if
        // it makes the pointer busy again itself.
        if (busy && beforeNextTransaction) std::exchange(beforeNextTransaction, nullptr)();
        RecordingNotifier::setBusy(busy);
    }
};

TEST_F(JobStartTest, ListToldTheMachineIsBusyWhenAnotherTerminalStartedOnItMeanwhile) {
    TerminalClock::setFixed(kNow);
    Plant::AddProcess(db.sql(), u"P010"_s, u"프레스"_s);
    // The machine is registered under this terminal's own address so that the list offers it on
    // its buttons.
    Plant::AddEquipment(db.sql(), u"R001"_s, u"프레스 1호기"_s, GetTerminalIp(), {u"P010"_s});
    Plant::AddProduct(db.sql(), u"F1"_s, u"DR-100"_s, u"앞문"_s);
    addOrder(orderOn(u"20240510001001"_s, u"2024-05-10"_s));
    addOrder(orderOn(u"20240510002001"_s, u"2024-05-10"_s));
    InterloperNotifier interloper;
    WorkOrderListScreen list;
    list.show();
    QTest::mouseClick(Control(&list, u"btnEquipment(0)"_s), Qt::LeftButton);
    QTest::mouseClick(Control(&list, u"btnEquipment2(0)"_s), Qt::LeftButton);
    ASSERT_EQ(Grid(&list)->rowCount(), 2);
    Grid(&list)->setActiveCell(2, RowWith(&list, ListColumn::kSeq, u"20240510001001"_s));
    // Collects the seq of each running job the list asks to open; a refused start must leave it
    // empty.
    QStringList opened;
    QObject::connect(&list, &WorkOrderListScreen::runningJobRequested,
                     [&](const QString&, const QString& seq, const QString&, const QString&) { opened << seq; });
    // Set only after the list is loaded and the row chosen, since any earlier busy pointer would
    // use the function up.
    interloper.beforeNextTransaction = [&] {
        db.sql().exec(u"UPDATE B_JAKUPJISI_MASTER SET end_yn = '2' WHERE Seq = '20240510002001'"_s);
        // The other terminal's start needs both halves: the order's status set to 2 above, and a
        // run on R001 whose empty end date marks it as still going.
        Plant::AddJob(db.sql(), {.seq = u"20240510002001"_s,
                                 .opSeq = u"20240510001"_s,
                                 .opSeqSub = u"20240510001001"_s,
                                 .equipment = u"R001"_s,
                                 .endDate = u""_s});
    };

    // The text says that the machine is already running.
    EXPECT_EQ(MessageOfNextTouch(Control(&list, u"btnStart"_s)), u"이미 가동중인 설비입니다."_s);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(db.sql().rows(u"SELECT Seq, end_yn FROM B_JAKUPJISI_MASTER ORDER BY Seq"_s),
              QStringList({u"20240510001001 | 1"_s, u"20240510002001 | 2"_s}));
    // The one run is the other terminal's; this terminal added none, and its own order stayed at
    // 1.
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM P_SANGSAN_MASTER"_s).toInt(), 1);
    // A busy machine must not be reported with the text for a failed save.
    EXPECT_FALSE(interloper.texts().contains(u"저장실패"_s));
}

// Two terminals, each with its own connection, starting orders of the same date at the same moment.
TEST(JobStartConcurrency, TwoConnectionsNeverShareARunNumber) {
    TempAppFolder app;
    TestDatabase db;
    constexpr int kOrders = 8;
    for (int i = 1; i <= kOrders; ++i) {
        // The count is padded to three digits, so i = 1 gives 20240510001.
        const QString prodNo = u"20240510%1"_s.arg(i, 3, 10, QLatin1Char('0'));
        Plant::AddWorkOrder(db.sql(), {.prodNo = prodNo, .seq = prodNo + u"001"_s, .date = u"2024-05-10"_s});
    }
    std::atomic<int> ready{0};
    QStringList numbers[2];
    const auto terminal = [&](int which) {
        // Each thread opens a session under a name of its own, so the two meet only in the
        // database.
        DbSession session(u"terminal_%1"_s.arg(which));
        UseTestDatabase(session, db.path(), 10000);
        session.open();
        // Each thread reports itself ready and then spins until the other has too. Without this
        // the first could finish its orders before the second had opened its session, and nothing
        // would compete.
        ++ready;
        while (ready < 2) std::this_thread::yield();
        // Terminal 0 takes orders 1, 3, 5 and 7, terminal 1 takes 2, 4, 6 and 8, so they compete
        // for run numbers but not for orders.
        for (int i = which + 1; i <= kOrders; i += 2) {
            const QString prodNo = u"20240510%1"_s.arg(i, 3, 10, QLatin1Char('0'));
            JobStartOrder order = orderOn(prodNo + u"001"_s, u"2024-05-10"_s);
            order.equipmentCode = u"M"_s + prodNo.right(3);  // each on a machine of its own
            // A thread appends only to its own list, and the lists are read after both joins, so
            // they need no lock.
            if (const JobStart start = StartJob(session, order, kNow); start.outcome == JobStartOutcome::Started)
                numbers[which].append(start.jobNumber);
        }
    };
    std::thread first(terminal, 0);
    std::thread second(terminal, 1);
    first.join();
    second.join();

    QStringList all = numbers[0] + numbers[1];
    // The first size shows that all eight starts succeeded, the second, after duplicates are
    // dropped, that no number was given twice.
    EXPECT_EQ(all.size(), kOrders);
    all.removeDuplicates();
    EXPECT_EQ(all.size(), kOrders);
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(DISTINCT Op_Seq) FROM P_SANGSAN_MASTER"_s).toInt(), kOrders);
}

}  // namespace

namespace {

// The child side of the test below: a terminal that starts an order and is killed, either inside the start's
// transaction right after its last write, or once the start is committed. Skipped unless the parent starts it.
TEST(JobStartChild, StartsAndWaitsToBeKilled) {
    // In an ordinary run of the tests the variable is not set. The skip is essential, because the
    // body ends in a loop that only a kill can leave.
    const QString database = qEnvironmentVariable("JOB_START_CHILD_DB");
    if (database.isEmpty()) GTEST_SKIP() << "started only by JobStartAtomicity";
    TempAppFolder app;
    RecordingNotifier boxes;
    DbSession session(u"job_start_child"_s);
    UseTestDatabase(session, database);
    ASSERT_TRUE(session.open());
    const bool commitFirst = qEnvironmentVariableIsSet("JOB_START_CHILD_COMMIT");
    // When the commit is not to be reached, a trigger on the order table holds the start right
    // after its status update, with the transaction still open.
    if (!commitFirst) {
        ASSERT_EQ(TransactionHold::After(u"job_start_child"_s, u"AFTER UPDATE ON main.B_JAKUPJISI_MASTER"_s),
                  QString());
    }
    ASSERT_EQ(StartJob(session, orderOn(u"20240510001001"_s, u"2024-05-10"_s), kNow).outcome, JobStartOutcome::Started);
    // Tells the waiting parent that the start has returned and its commit is done, so the kill
    // cannot come too early.
    WriteFileBytes(TransactionHold::Marker(database), "committed");
    // Keeps the process alive until it is killed; returning would close the session in an orderly
    // way, which is not the case to be tested.
    for (;;) QThread::sleep(1);
}

// The parameter is true when the child is killed after its commit and false when it is killed
// inside the transaction.
class JobStartAtomicity : public JobStartTest, public ::testing::WithParamInterface<bool> {};

// A terminal killed in the middle of a job start leaves all of it or none of it; after none, the next terminal
// starts the order at once.
TEST_P(JobStartAtomicity, KilledTerminalLeavesAllOrNothing) {
    const bool committed = GetParam();
    const JobStartOrder order = orderOn(u"20240510001001"_s, u"2024-05-10"_s);
    addOrder(order);
    QProcess child;
    QList<QPair<QString, QString>> environment{{u"JOB_START_CHILD_DB"_s, db.path()}};
    // The child checks only whether this variable is set, so it is left out altogether when the
    // child must not commit.
    if (committed) environment.append({u"JOB_START_CHILD_COMMIT"_s, u"1"_s});
    ASSERT_TRUE(TransactionHold::KillWhenThere(child, u"JobStartChild.*"_s, environment, db.path(), committed))
        << "the child never got there: " << child.readAll().toStdString();

    // A new connection opened after the kill sees what the database file really holds, not the
    // state of an older one.
    SqlFile after(db.path());
    const QStringList runs = after.rows(u"SELECT Op_Seq_sub, Seq FROM P_SANGSAN_MASTER"_s);
    const QString status = after.scalar(u"SELECT end_yn FROM B_JAKUPJISI_MASTER"_s).toString();
    if (committed) {
        EXPECT_EQ(runs, QStringList({u"20240510001001 | 20240510001001"_s}));
        EXPECT_EQ(status, u"2"_s);
        return;
    }
    EXPECT_EQ(runs, QStringList());
    EXPECT_EQ(status, u"1"_s);
    // The table exists but is empty: the rows the held transaction had written to it were undone
    // together with the start.
    EXPECT_EQ(after.scalar(u"SELECT COUNT(*) FROM hold_ballast"_s).toInt(), 0) << "killed inside the transaction";
    // The same number 001 comes out, so the killed start used up no run number and left no lock
    // that stops the next terminal.
    EXPECT_EQ(StartJob(DbSession::instance(), order, kNow).jobNumber, u"20240510001001"_s);
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfterCommit, JobStartAtomicity, ::testing::Values(false, true));

}  // namespace

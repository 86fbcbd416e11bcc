/*
 * Runs a race between eight child processes over one database file and then checks what they left
 * in it. The second test fills the database with orders, launches the first test once per terminal
 * with its settings in environment variables, and waits for them to end. The children line up for
 * each round through arrival files in a shared folder, and each writes what it was told on the
 * shared presses to a file there as its last step. The parent compares these reports and the
 * tables with counts derived from the numbers of terminals and rounds. Both sides build orders
 * with the same function, so their keys agree.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

#include "database/db_session.h"
#include "quality/inspection_saving.h"
#include "running/job_end.h"
#include "support/plant_fixture.h"
#include "support/test_support.h"
#include "support/transaction_hold.h"
#include "workorders/job_start.h"
#include "workorders/work_order_entry.h"

using namespace Qt::StringLiterals;

// Several terminal processes on one database file, touching at the same moment. In every round each terminal
// starts an order on the round's shared press (only one of them may get it), then in an order of its own an
// order on the paint booth that may run several, a new work order, a new inspection, and a job on its own press
// that it ends again.
namespace {

// Eight terminals over five rounds make 40 turns with three orders each, so 120 orders. Their
// numbers are padded to three digits, so terminals times rounds must not exceed 333.
constexpr int kTerminals = 8;
constexpr int kRounds = 5;
// Passed to the saves in place of the real time, so that the dates and number prefixes expected at
// the end do not depend on the day the test runs.
const QDateTime kNow(QDate(2024, 5, 10), QTime(9, 0));
// The orders are of the day before, so that today's new work orders are numbered from 001.
const QString kOrderDate = u"2024-05-09"_s;
// Good pieces reported by each job end; the stock balance checked at the end is a multiple of it.
const QString kGood = u"10"_s;

// The values 0, 1 and 2 enter the order number in orderFor, so they must stay distinct and below
// 3.
enum class Machine { Shared, Own, Exempt };

// The shared press depends on the round alone, so all terminals meet on S1 in the first round and
// S2 in the second. A terminal's own press depends on the terminal alone and comes back every
// round, so its job must have ended before the next round.
QString machineCode(Machine machine, int terminal, int round) {
    switch (machine) {
        case Machine::Shared:
            return u"S%1"_s.arg(round + 1);
        case Machine::Own:
            return u"T%1"_s.arg(terminal + 1);
        case Machine::Exempt:
            return u"R006"_s;
    }
    return {};
}

// Gives every combination of round, terminal and machine its own number. Round 1, terminal 2 on
// its own press gives 1 + (1 * 8 + 2) * 3 + 1 = 32, so prodNo is 20240509032 and seq is
// 20240509032001. The parent inserts these orders and the children rebuild them from the same
// three values, with nothing passed between them.
JobStartOrder orderFor(Machine machine, int terminal, int round) {
    const int number = 1 + (round * kTerminals + terminal) * 3 + static_cast<int>(machine);
    JobStartOrder order;
    order.status = WorkOrderStatus::NotStarted;
    order.prodNo = u"20240509"_s + u"%1"_s.arg(number, 3, 10, QLatin1Char('0'));
    order.seq = order.prodNo + u"001"_s;
    order.processCode = u"P010"_s;
    order.equipmentCode = machineCode(machine, terminal, round);
    order.productCode = u"W1"_s;
    order.orderQty = 100;
    order.orderDate = kOrderDate;
    order.employeeNo = u"E1"_s;
    order.workers = 1;
    return order;
}

// The round is part of the name because the files are not removed between rounds; without it the
// files of the first round would let everyone through the later ones.
QString arrivalFile(const QString& folder, int round, int terminal) {
    return folder + u"/round%1.terminal%2"_s.arg(round).arg(terminal);
}

// Every terminal waits here until all have arrived, so that the round's first touches fall together.
bool meetTheOthers(const QString& folder, int round, int terminal) {
    // A terminal must announce itself before it waits, or all of them would wait for each other
    // until the deadline.
    WriteFileBytes(arrivalFile(folder, round, terminal), "here");
    // One deadline of 30 seconds covers the wait for all the others together, not each of them.
    const QDeadlineTimer deadline(30000);
    for (int other = 0; other < kTerminals; ++other) {
        while (!QFile::exists(arrivalFile(folder, round, other))) {
            if (deadline.hasExpired()) return false;
            QThread::usleep(200);
        }
    }
    return true;
}

// What the list does on 작업시작 once its own checks passed: its look-up of the machine, then the start.
QString startAsTheListDoes(DbSession& session, const JobStartOrder& order, QString* job = nullptr) {
    const QString busy = session.queryValue(BusyEquipmentQuery(order.equipmentCode), QString()).value_or(QString());
    if (RefusesAnotherOrder(order.equipmentCode, busy)) return u"busy"_s;
    const JobStart start = StartJob(session, order, kNow);
    if (job) *job = start.jobNumber;
    switch (start.outcome) {
        case JobStartOutcome::Started:
            return u"started"_s;
        case JobStartOutcome::EquipmentBusy:
            return u"busy"_s;
        case JobStartOutcome::Failed:
            break;
    }
    return u"failed"_s;
}

// Carries the order's keys over to the end of the job that was just started. Both baselines are
// zero, so the 10 good pieces all belong to this end.
JobEndInput endOf(const JobStartOrder& order, const QString& job) {
    JobEndInput in;
    in.seq = order.seq;
    in.jobNumber = job;
    in.processCode = order.processCode;
    in.productCode = order.productCode;
    in.productKind = u"반제품"_s;
    in.equipmentCode = order.equipmentCode;
    in.good = kGood.toLongLong();
    in.bad = in.goodBaseline = in.badBaseline = 0;
    in.workerNo = order.employeeNo;
    in.workers = 1;
    in.minutes = 5;
    in.orderDate = QDate::fromString(order.orderDate, u"yyyy-MM-dd"_s);
    in.startTime = QTime(9, 0);
    in.today = kNow.date();
    in.now = kNow.time();
    return in;
}

// Two items per inspection are what makes the parent expect twice as many detail rows as
// inspections.
Inspection::Record inspectionOf(const QString& seq) {
    Inspection::Record r;
    r.productCode = u"W1"_s;
    r.seq = seq;
    r.standardNumber = u"QS-1"_s;
    r.inspectedQty = 10;
    r.date = kNow.date();
    for (const QString& sub : {u"QS-1-01"_s, u"QS-1-02"_s}) {
        Inspection::Item item;
        item.testNumSub = sub;
        item.samples = {u"1.5"_s};
        item.verdict = u"합격"_s;
        r.items.append(item);
    }
    return r;
}

// One terminal of the race; started only by the test below. It reports what it was told on the shared press.
TEST(TerminalRaceChild, PlaysOneTerminal) {
    const QString database = qEnvironmentVariable("RACE_DB");
    // An ordinary run of the whole test program also comes past this test; without the variable it
    // has no race to join and skips.
    if (database.isEmpty()) GTEST_SKIP() << "started only by TerminalRace";
    const QString folder = qEnvironmentVariable("RACE_FOLDER");
    const int terminal = qEnvironmentVariableIntValue("RACE_TERMINAL");
    TempAppFolder app;
    RecordingNotifier boxes;
    DbSession session(u"race_terminal"_s);
    UseTestDatabase(session, database, 30000);
    ASSERT_TRUE(session.open());

    QStringList told;
    for (int round = 0; round < kRounds; ++round) {
        // A failed assertion here leaves the test before the report is written, so the parent sees
        // a failed exit code and also misses this terminal's lines.
        ASSERT_TRUE(meetTheOthers(folder, round, terminal)) << "the other terminals never came";
        // The shared press comes first, directly after the meeting, because that is when the
        // terminals are closest together. Either answer is accepted here; only the parent, which
        // sees all the reports, can tell whether exactly one terminal won.
        told << machineCode(Machine::Shared, terminal, round) + u" "_s +
                    startAsTheListDoes(session, orderFor(Machine::Shared, terminal, round));
        // The steps that must succeed for every terminal, whatever the others do at that moment.
        // They check their own results, and an ASSERT inside a lambda leaves only that lambda, so
        // the remaining steps still run.
        const std::vector<std::function<void()>> touches = {
            [&] { EXPECT_EQ(startAsTheListDoes(session, orderFor(Machine::Exempt, terminal, round)), u"started"_s); },
            [&] {
                const NewWorkOrder entry{u"P010"_s, machineCode(Machine::Own, terminal, round), u"W1"_s, u"BR-1"_s};
                EXPECT_TRUE(SaveNewWorkOrder(session, entry, kNow));
            },
            [&] {
                EXPECT_EQ(Inspection::Save(session, inspectionOf(orderFor(Machine::Own, terminal, round).seq), kNow),
                          Inspection::SaveOutcome::Saved);
            },
            [&] {
                const JobStartOrder own = orderFor(Machine::Own, terminal, round);
                QString job;
                // The press is free at this point because the same step ended the job of the
                // previous round. The job number returned here is needed to build the end.
                ASSERT_EQ(startAsTheListDoes(session, own, &job), u"started"_s);
                const JobEndBuild end = BuildJobEnd(endOf(own, job));
                ASSERT_TRUE(end.plan) << end.refusal.toStdString();
                EXPECT_TRUE(RunJobEnd(session, *end.plan));
            },
        };
        // Each terminal takes the rest in another order, so that different saves meet.
        for (size_t i = 0; i < touches.size(); ++i) touches[(i + terminal) % touches.size()]();
    }
    EXPECT_EQ(boxes.texts(), QStringList());
    WriteFileBytes(folder + u"/told.terminal%1"_s.arg(terminal), told.join(u'\n').toUtf8());
}

TEST(TerminalRace, OneJobPerMachineAndNoNumberTakenTwice) {
    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
    Plant::AddProduct(db.sql(), u"W1"_s, u"BR-1"_s, u"브래킷"_s, u"반제품"_s);
    // All 120 orders are in place before the first child starts, so the children's own saves are
    // the only writes during the race.
    for (int round = 0; round < kRounds; ++round) {
        for (int terminal = 0; terminal < kTerminals; ++terminal) {
            for (Machine machine : {Machine::Shared, Machine::Own, Machine::Exempt})
                Plant::AddOrderToStart(db.sql(), orderFor(machine, terminal, round));
        }
    }
    QTemporaryDir meeting;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> terminals;
    // All processes are started before any is waited for, since no child gets past its first
    // meeting until the last one has arrived.
    for (int terminal = 0; terminal < kTerminals; ++terminal) {
        terminals.push_back(std::make_unique<QProcess>());
        ASSERT_TRUE(TransactionHold::StartTerminal(*terminals.back(), u"TerminalRaceChild.*"_s,
                                                   {{u"RACE_DB"_s, db.path()},
                                                    {u"RACE_FOLDER"_s, meeting.path()},
                                                    {u"RACE_TERMINAL"_s, QString::number(terminal)}}));
    }
    for (auto& terminal : terminals) {
        const bool finished = terminal->waitForFinished(60000);
        if (!finished) terminal->kill();
        // An EXPECT and not an ASSERT, so that the remaining terminals are still waited for or
        // killed. The child's output is shown as the reason.
        EXPECT_TRUE(finished && terminal->exitStatus() == QProcess::NormalExit && terminal->exitCode() == 0)
            << terminal->readAll().toStdString();
    }
    std::cout << "race of " << kTerminals << " terminals, " << kRounds << " rounds: " << clock.elapsed() << " ms\n";

    QMap<QString, int> told;
    for (int terminal = 0; terminal < kTerminals; ++terminal) {
        const QString report = QString::fromUtf8(ReadFileBytes(meeting.filePath(u"told.terminal%1"_s.arg(terminal))));
        // Counts equal lines over all the reports, such as "S1 busy". A missing report adds
        // nothing, so the totals below come out too low.
        for (const QString& line : report.split(u'\n', Qt::SkipEmptyParts)) ++told[line];
    }
    QStringList oneEach, toldEach, runningOnShared;
    for (int round = 0; round < kRounds; ++round) {
        const QString shared = machineCode(Machine::Shared, 0, round);
        oneEach << shared + u" | 1"_s;
        toldEach << u"%1: started 1, busy %2"_s.arg(shared).arg(kTerminals - 1);
        runningOnShared << u"%1: started %2, busy %3"_s.arg(shared)
                               .arg(told.value(shared + u" started"_s))
                               .arg(told.value(shared + u" busy"_s));
    }
    SqlFile& sql = db.sql();
    const QStringList exempt{u"R006 | %1"_s.arg(kTerminals * kRounds)};  // every start on it went ahead
    // Orders still running: 40 on R006 and one on each of S1 to S5. The own presses must not
    // appear, because their jobs have ended.
    EXPECT_EQ(sql.rows(u"SELECT equipment_code, COUNT(*) FROM B_JAKUPJISI_MASTER WHERE end_yn = '2' "
                       "GROUP BY equipment_code ORDER BY equipment_code"_s),
              exempt + oneEach);
    // The production records still without an end date must tell the same story as the orders.
    EXPECT_EQ(sql.rows(u"SELECT Equipment_Code, COUNT(*) FROM P_SANGSAN_MASTER WHERE Edate = '' "
                       "GROUP BY Equipment_Code ORDER BY Equipment_Code"_s),
              exempt + oneEach);
    EXPECT_EQ(runningOnShared, toldEach) << "the terminals that lost are told the machine is busy";

    QStringList ownEnded;
    for (int terminal = 0; terminal < kTerminals; ++terminal)
        ownEnded << u"%1 | %2 | %2"_s.arg(machineCode(Machine::Own, terminal, 0)).arg(kRounds);
    EXPECT_EQ(sql.rows(u"SELECT Equipment_Code, COUNT(*), SUM(CASE WHEN Edate = '2024-05-10' THEN 1 ELSE 0 END) FROM "
                       u"P_SANGSAN_MASTER "
                       "WHERE Equipment_Code LIKE 'T%' GROUP BY Equipment_Code ORDER BY Equipment_Code"_s),
              ownEnded);

    // Numbers: as many distinct ones as were taken, none skipped, so the last is the count.
    const int each = kTerminals * kRounds;
    // One winner per round on the shared press, and two starts per turn on the booth and the own
    // press: 5 + 2 * 40 = 85.
    const int jobs = kRounds + 2 * each;
    // Builds the expected row of count, distinct count and highest number: 40 on 20240510 gives
    // "40 | 40 | 20240510040". A number taken twice lowers the second value, and a gap raises the
    // last.
    const auto counted = [](const QString& date, int count) {
        return QStringList({u"%1 | %1 | %2%3"_s.arg(count).arg(date).arg(count, 3, 10, QLatin1Char('0'))});
    };
    // Job numbers carry the day of the order, not the day of the start, hence 20240509.
    EXPECT_EQ(sql.rows(u"SELECT COUNT(*), COUNT(DISTINCT Op_Seq), MAX(Op_Seq) FROM P_SANGSAN_MASTER"_s),
              counted(u"20240509"_s, jobs));
    EXPECT_EQ(sql.scalar(u"SELECT COUNT(DISTINCT Op_Seq_sub) FROM P_SANGSAN_MASTER"_s).toInt(), jobs);
    // The pattern leaves out the orders prepared by the parent, which are in the same table under
    // the day before.
    EXPECT_EQ(sql.rows(u"SELECT COUNT(*), COUNT(DISTINCT PROD_NO), MAX(PROD_NO) FROM B_JAKUPJISI_MASTER "
                       "WHERE PROD_NO LIKE '20240510%'"_s),
              counted(u"20240510"_s, each));
    EXPECT_EQ(sql.rows(u"SELECT COUNT(*), COUNT(DISTINCT process_num), MAX(process_num) "
                       "FROM Q_CHOJUNGJONGTEST_RESULT"_s),
              counted(u"20240510"_s, each));
    EXPECT_EQ(sql.scalar(u"SELECT COUNT(*) FROM Q_CHOJUNGJONGTEST_RESULT_SUB"_s).toInt(), 2 * each);
    // The job ends booked one after another: the product's balance is every end's output.
    EXPECT_EQ(sql.scalar(u"SELECT JEGO_SU FROM S_PRODUCT_STORE WHERE PRODUCT_CODE = 'W1' "
                         "ORDER BY REG_DATE DESC, idx DESC LIMIT 1"_s)
                  .toInt(),
              kGood.toInt() * each);
}

}  // namespace

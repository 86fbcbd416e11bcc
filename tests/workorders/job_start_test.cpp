#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <thread>

#include "runtime/clock.h"
#include "runtime/db_session.h"
#include "runtime/tables.h"
#include "runtime/terminal_identity.h"
#include "support/plant_fixture.h"
#include "support/test_support.h"
#include "workorders/job_start.h"
#include "workorders/work_order_list_screen.h"

using namespace Qt::StringLiterals;

namespace {

TEST(DayNumbering, NextNumberCountsWithinTheDate) {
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

JobStartOrder orderOn(const QString& seq, const QString& date) {
    JobStartOrder order;
    order.status = u"미완료"_s;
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
    void addOrder(const JobStartOrder& o, const QString& status = u"1"_s) {
        Plant::WorkOrder w;
        w.prodNo = o.prodNo;
        w.seq = o.seq;
        w.process = o.processCode;
        w.equipment = o.equipmentCode;
        w.product = o.productCode;
        w.date = o.orderDate;
        w.status = status;
        Plant::AddWorkOrder(db.sql(), w);
    }
    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
};

TEST_F(JobStartTest, FirstRunOfTheDateIsNumberedOneAndWrittenWholly) {
    const JobStartOrder order = orderOn(u"20240510001001"_s, u"2024-05-10"_s);
    addOrder(order);
    EXPECT_EQ(StartJob(DbSession::instance(), order, kNow), u"20240510001001"_s);

    EXPECT_EQ(db.sql().rows(u"SELECT Prod_no, Seq, Op_Seq, Op_Seq_sub, Process_Code, Equipment_Code, Product_Code, "
                            "JisiQty, Qty, Bad_Qty, Sdate, Edate, Stime, Etime, Min, JISI_DATE, jakup_Date, "
                            "employee_Su, employee_No, Last_date, Last_time, User_id FROM P_SANGSAN_MASTER"_s),
              QStringList({u"20240510001 | 20240510001001 | 20240510001 | 20240510001001 | P010 | R001 | F1 | 300 | "
                           "0 | 0 | 2024-05-10 |  | 08:05 |  | 0 | 2024-05-10 | 2024-05-10 | 2 | E1 | 2024-05-10 | "
                           "080509 | "_s}));
    EXPECT_EQ(db.sql().scalar(u"SELECT end_yn FROM B_JAKUPJISI_MASTER"_s), u"2"_s);
}

TEST_F(JobStartTest, RunsOfADateCountOnAndAnOldOrderKeepsItsDate) {
    db.sql().exec(u"INSERT INTO P_SANGSAN_MASTER (Op_Seq, Op_Seq_sub) VALUES ('20240510009', '20240510009001')"_s);
    const JobStartOrder today = orderOn(u"20240510002001"_s, u"2024-05-10"_s);
    const JobStartOrder yesterday = orderOn(u"20240509005001"_s, u"2024-05-09"_s);
    addOrder(today);
    addOrder(yesterday);
    EXPECT_EQ(StartJob(DbSession::instance(), today, kNow), u"20240510010001"_s);
    EXPECT_EQ(StartJob(DbSession::instance(), yesterday, kNow), u"20240509001001"_s);
    EXPECT_EQ(db.sql().scalar(u"SELECT Sdate FROM P_SANGSAN_MASTER WHERE Op_Seq = '20240509001'"_s), u"2024-05-10"_s);
}

TEST_F(JobStartTest, OrderStartedElsewhereMeanwhileWritesNothing) {
    const JobStartOrder order = orderOn(u"20240510001001"_s, u"2024-05-10"_s);
    addOrder(order, u"2"_s);
    EXPECT_EQ(StartJob(DbSession::instance(), order, kNow), std::nullopt);
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM P_SANGSAN_MASTER"_s).toInt(), 0);
}

TEST_F(JobStartTest, FailedNumberingRefusesTheStart) {
    const JobStartOrder order = orderOn(u"20240510001001"_s, u"2024-05-10"_s);
    addOrder(order);
    db.sql().exec(u"INSERT INTO P_SANGSAN_MASTER (Op_Seq) VALUES ('20240510999')"_s);
    EXPECT_EQ(StartJob(DbSession::instance(), order, kNow), std::nullopt);
    EXPECT_EQ(StartJob(DbSession::instance(), orderOn(u"x"_s, u"10.05.2024"_s), kNow), std::nullopt);
    EXPECT_EQ(db.sql().scalar(u"SELECT end_yn FROM B_JAKUPJISI_MASTER"_s), u"1"_s);
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM P_SANGSAN_MASTER"_s).toInt(), 1);
}

// Two terminals, each with its own connection, starting orders of the same date at the same moment.
TEST(JobStartConcurrency, TwoConnectionsNeverShareARunNumber) {
    TempAppFolder app;
    TestDatabase db;
    constexpr int kOrders = 8;
    for (int i = 1; i <= kOrders; ++i) {
        Plant::WorkOrder w;
        w.prodNo = u"20240510%1"_s.arg(i, 3, 10, QLatin1Char('0'));
        w.seq = w.prodNo + u"001"_s;
        w.date = u"2024-05-10"_s;
        Plant::AddWorkOrder(db.sql(), w);
    }
    std::atomic<int> ready{0};
    QStringList numbers[2];
    const auto terminal = [&](int which) {
        DbSession session(u"terminal_%1"_s.arg(which));
        session.useSqliteFile(db.path(), 10000);
        session.open();
        ++ready;
        while (ready < 2) std::this_thread::yield();
        for (int i = which + 1; i <= kOrders; i += 2) {
            const QString prodNo = u"20240510%1"_s.arg(i, 3, 10, QLatin1Char('0'));
            const JobStartOrder order = orderOn(prodNo + u"001"_s, u"2024-05-10"_s);
            if (auto job = StartJob(session, order, kNow)) numbers[which].append(*job);
        }
    };
    std::thread first(terminal, 0);
    std::thread second(terminal, 1);
    first.join();
    second.join();

    QStringList all = numbers[0] + numbers[1];
    EXPECT_EQ(all.size(), kOrders);
    all.removeDuplicates();
    EXPECT_EQ(all.size(), kOrders);
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(DISTINCT Op_Seq) FROM P_SANGSAN_MASTER"_s).toInt(), kOrders);
}

}  // namespace

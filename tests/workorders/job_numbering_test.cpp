/*
 * Starts two work orders on a database whose run table already holds a malformed key, then checks
 * the numbers given, the error log and that no message box appeared.
 */
#include <gtest/gtest.h>

#include "runtime/clock.h"
#include "runtime/db_session.h"
#include "runtime/error_log.h"
#include "runtime/local_text.h"
#include "support/plant_fixture.h"
#include "support/test_support.h"
#include "workorders/job_start.h"

using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2024, 5, 10), QTime(8, 5, 9));

JobStartOrder orderOn(const QString& seq, const QString& equipment) {
    JobStartOrder order;
    order.status = u"미완료"_s;
    // The first 11 of the 14 characters: 20240510001001 gives 20240510001.
    order.prodNo = seq.left(11);
    order.seq = seq;
    order.processCode = u"P010"_s;
    order.equipmentCode = equipment;
    order.productCode = u"F1"_s;
    order.orderQty = 10;
    order.orderDate = u"2024-05-10"_s;
    order.workers = 1;
    return order;
}

// Another program left a run number that is no day number and sorts above the day's runs.
TEST(JobNumbering, ForeignKeyOfTheDayIsSkippedAndTheRunsCountOn) {
    // The log is read back through ErrorLogPath(kNow), so the terminal's clock has to stand at
    // that same moment.
    TerminalClock::setFixed(kNow);
    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
    // Both keys are 11 characters long and first differ at the ninth, 5 against 0, so a plain text
    // maximum would pick the malformed one. Counting has to go on from 004, which gives 005 and
    // 006.
    for (const QString& key : {u"20240510004"_s, u"2024051055 "_s})
        db.sql().exec(u"INSERT INTO P_SANGSAN_MASTER (Op_Seq, Op_Seq_sub) VALUES (?, ?)"_s, {key, key + u"001"_s});
    const JobStartOrder first = orderOn(u"20240510001001"_s, u"R001"_s);
    // On a machine of its own, because the first order's run still occupies R001 when this one
    // starts.
    const JobStartOrder second = orderOn(u"20240510002001"_s, u"R002"_s);
    for (const JobStartOrder& o : {first, second}) {
        Plant::WorkOrder w;
        w.prodNo = o.prodNo;
        w.seq = o.seq;
        w.process = o.processCode;
        w.equipment = o.equipmentCode;
        w.product = o.productCode;
        w.date = o.orderDate;
        Plant::AddWorkOrder(db.sql(), w);
    }

    EXPECT_EQ(StartJob(DbSession::instance(), first, kNow).jobNumber, u"20240510005001"_s);
    EXPECT_EQ(StartJob(DbSession::instance(), second, kNow).jobNumber, u"20240510006001"_s);
    EXPECT_TRUE(FromLocalText(ReadFileBytes(ErrorLogPath(kNow))).contains(u"\"2024051055 \""_s));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    TerminalClock::setReal();
}

}  // namespace

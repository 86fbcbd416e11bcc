/*
 * Takes the values of one job end through BuildJobEnd, which answers with either a plan of
 * statements or a refusal text, and through RunJobEnd, which executes the plan on the shared
 * session. The tests then read the stock ledgers, the lot genealogy and the job's rows back as
 * text lines and compare them whole, so the order and every balance of the bookings count. Each
 * fixture test starts from three products and one running job in a test database. The last part
 * starts this same executable again as a child process, kills it inside or just after the
 * transaction, and checks what the database file holds.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <limits>

#include "running/job_end.h"
#include "support/plant_fixture.h"
#include "support/test_support.h"
#include "support/transaction_hold.h"

using namespace Qt::StringLiterals;

namespace {

// Positions count from 1, so ABCDEFGH123 gives CDEFGH. A number too short for the cut is taken
// whole: ABC stays ABC and does not shrink to C. An empty process becomes the word Empty, so the
// part after the slash is never blank.
TEST(OutputLot, CharactersThreeToEightAndTheProcess) {
    EXPECT_EQ(OutputLotNumber(u"ABCDEFGH123"_s, u"P10"_s), u"CDEFGH/P10"_s);
    EXPECT_EQ(OutputLotNumber(u"ABCDEFGH123"_s, u""_s), u"CDEFGH/Empty"_s);
    EXPECT_EQ(OutputLotNumber(u"ABC"_s, u"P10"_s), u"ABC/P10"_s);
}

// The day every end in these tests is booked on. Ledger rows dated before it supply the opening
// balance, rows dated after it are the ones an end has to shift.
const QDate kToday(2024, 5, 10);

// Plans run on DbSession::instance() while the checks read through db.sql(), so both have to reach
// the same database.
class JobEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SqlFile& sql = db.sql();
        Plant::AddProduct(sql, u"W1"_s, u"W-1"_s, u"용접 프레임"_s, u"반제품"_s);
        Plant::AddProduct(sql, u"F1"_s, u"F-1"_s, u"앞문"_s, u"완제품"_s);
        Plant::AddProduct(sql, u"M1"_s, u"M-1"_s, u"강판"_s, u"원자재"_s);
        addOrderAndJob(u"20240510001001"_s);
    }

    // The order number is the first 11 characters of seq: 20240510001001 belongs to 20240510001.
    // The blank end date fits the input's unset bookedEndDate; a test that stores an end date has
    // to set that field as well, as the reopened order does.
    void addOrderAndJob(const QString& seq) {
        Plant::AddRunningJob(
            db.sql(), {.prodNo = seq.left(11), .seq = seq, .date = u"2024-05-10"_s},
            {.seq = seq, .opSeq = u"20240510001"_s, .opSeqSub = u"20240510001001"_s, .endDate = u""_s});
    }

    // Seeds an opening or later balance. CULGO_TYPE is left out and stays NULL, which is how
    // movements() tells these rows from the ones an end books. The table name is joined into the
    // text because a placeholder can stand only for a value.
    void ledger(const QString& table, const QString& product, const QString& date, int balance) {
        db.sql().exec(
            u"INSERT INTO "_s + table + u" (PRODUCT_CODE, REG_DATE, JEGO_SU, lot_no) VALUES (?, ?, ?, 'L0')"_s,
            {product, date, balance});
    }

    // A valid end of the job made in SetUp; tests change single fields from here. The order date
    // is a day before the job's own date, so a start date of 2024-05-09 in the result shows that
    // it came from the input.
    JobEndInput input(const QString& product, const QString& kind, qint64 good, qint64 bad) {
        JobEndInput in;
        in.seq = u"20240510001001"_s;
        in.jobNumber = u"20240510001001"_s;
        in.processCode = u"P010"_s;
        in.productCode = product;
        in.productKind = kind;
        in.equipmentCode = u"R001"_s;
        in.good = good;
        in.bad = bad;
        // The baselines are the counts already booked by an earlier end. Only the increase goes to
        // the ledger, so with 0 the full count is booked.
        in.goodBaseline = 0;
        in.badBaseline = 0;
        in.workerNo = u"E1"_s;
        in.workers = 2;
        in.minutes = 75;
        in.orderDate = QDate(2024, 5, 9);
        in.startTime = QTime(8, 0);
        in.today = kToday;
        in.now = QTime(17, 30, 5);
        return in;
    }

    // A refusal fails the test here and prints its text. A test that expects false from this
    // function therefore still demands a plan, and the false has to come from running it.
    bool end(const JobEndInput& in) {
        const JobEndBuild build = BuildJobEnd(in);
        EXPECT_TRUE(build.plan) << build.refusal.toStdString();
        // The plan is checked before it is dereferenced, since a refused end leaves it empty.
        return build.plan && RunJobEnd(DbSession::instance(), *build.plan);
    }

    // Returns the rows an end booked, in booking order by idx, without the balances seeded by
    // ledger(). The issued quantity is read from S_PRODUCT_STORE only, so lines from
    // P_PRODUCT_STORE are one field shorter.
    QStringList movements(const QString& table = u"S_PRODUCT_STORE"_s) {
        return db.sql().rows(u"SELECT CULGO_TYPE, PRODUCT_CODE, lot_no, IPGO_SU, "_s +
                             (table == u"S_PRODUCT_STORE"_s ? u"CULGO_SU, "_s : u""_s) + u"JEGO_SU, REG_DATE FROM "_s +
                             table + u" WHERE CULGO_TYPE IS NOT NULL ORDER BY idx"_s);
    }

    // Members are built from top to bottom and destroyed in reverse, so the folder is there before
    // the database is made and outlasts it.
    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
};

TEST_F(JobEndTest, WorkInProcessOutputConsumesItsMaterialLot) {
    JobEndInput in = input(u"W1"_s, u"반제품"_s, 100, 3);
    // M1 has no ledger row yet, so its balance starts at 0 and the issue of 206 takes it to -206.
    // A missing balance does not stop the end.
    in.materials = {{u"M1"_s, u"K-01"_s, InputQuantityOf(u"206"_s)}};
    ASSERT_TRUE(end(in));

    // The fields are type, product, lot, received, issued, balance and date. The lot is characters
    // 3 to 8 of the job number 20240510001001, which is 240510, followed by the process. Only the
    // 100 good pieces are received; the 3 defects never reach the ledger.
    EXPECT_EQ(movements(), QStringList({u"재공품추가 | W1 | 240510/P010 | 100 |  | 100 | 2024-05-10"_s,
                                        u"재공품소모 | M1 | K-01 |  | 206 | -206 | 2024-05-10"_s}));
    // One genealogy row ties the output lot to the material lot it was made from. The material
    // side has no job number of its own, so culgo_no_sub stays blank.
    EXPECT_EQ(db.sql().rows(u"SELECT ipgo_no_sub, ipgo_product_code, lot_no, culgo_no_sub, culgo_product_code, "
                            "culgo_lot_no, process_code, equipment_code, reg_date FROM S_LOT_HISTORY"_s),
              QStringList({u"20240510001001 | W1 | 240510/P010 |  | M1 | K-01 | P010 | R001 | 2024-05-10"_s}));
    EXPECT_EQ(db.sql().rows(u"SELECT ORDER_QTY, QTY, bad_QTY, end_yn FROM B_JAKUPJISI_MASTER"_s),
              QStringList({u"100 | 100 | 3 | 3"_s}));
    // The end time is stored twice from the same clock value: 17:30 without seconds in Etime and
    // 173005 in Last_time. The 75 minutes are stored as given and not worked out from the start
    // and end times.
    EXPECT_EQ(db.sql().rows(u"SELECT Qty, Bad_Qty, Edate, Etime, Sdate, Stime, Min, employee_Su, employee_No, "
                            "Last_time, lot_no FROM P_SANGSAN_MASTER"_s),
              QStringList({u"100 | 3 | 2024-05-10 | 17:30 | 2024-05-09 | 08:00 | 75 | 2 | E1 | 173005 | "
                           "240510/P010"_s}));
    // Finished stock belongs to finished products alone; a work-in-process product must leave it
    // untouched.
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM P_PRODUCT_STORE"_s).toInt(), 0);
}

// A finished product is received into work in process and moved out again in the same end. The
// work-in-process balance goes 20 + 50 = 70 and back to 70 - 50 = 20, while finished stock goes
// 300 + 50 = 350. Tomorrow's row is shifted up and down by the same 50 and has to end at its old
// 25.
TEST_F(JobEndTest, FinishedProductMovesOutOfWorkInProcessIntoFinishedStock) {
    ledger(u"S_PRODUCT_STORE"_s, u"F1"_s, u"2024-05-01"_s, 20);
    ledger(u"P_PRODUCT_STORE"_s, u"F1"_s, u"2024-05-02"_s, 300);
    ledger(u"S_PRODUCT_STORE"_s, u"F1"_s, u"2024-05-11"_s, 25);  // tomorrow
    ASSERT_TRUE(end(input(u"F1"_s, u"완제품"_s, 50, 0)));

    EXPECT_EQ(movements(), QStringList({u"재공품추가 | F1 | 240510/P010 | 50 |  | 70 | 2024-05-10"_s,
                                        u"제품투입 | F1 | 240510/P010 |  | 50 | 20 | 2024-05-10"_s}));
    EXPECT_EQ(movements(u"P_PRODUCT_STORE"_s), QStringList({u"제품입고 | F1 | 240510/P010 | 50 | 350 | 2024-05-10"_s}));
    EXPECT_EQ(db.sql().rows(u"SELECT ipgo_su, lot_no, operation_no_sub, last_time FROM P_PRODUCT_IPGO"_s),
              QStringList({u"50 | 240510/P010 | 20240510001001 | 173005"_s}));
    EXPECT_EQ(db.sql().scalar(u"SELECT JEGO_SU FROM S_PRODUCT_STORE WHERE REG_DATE = '2024-05-11'"_s).toInt(), 25)
        << "raised by the receipt, lowered by the move out";
}

TEST_F(JobEndTest, LaterBalancesShiftAndEachLookupSeesTheRowsBeforeIt) {
    ledger(u"S_PRODUCT_STORE"_s, u"M1"_s, u"2024-05-01"_s, 500);
    ledger(u"S_PRODUCT_STORE"_s, u"M1"_s, u"2024-05-12"_s, 480);
    JobEndInput in = input(u"W1"_s, u"반제품"_s, 10, 0);
    // Fractions are cut off, not rounded: 30.7 issues 30 and 5.9 issues 5. An empty quantity
    // counts as 0 and still gets its ledger and genealogy row. The balance runs 500, 470, 465,
    // 465.
    in.materials = {{u"M1"_s, u"K-01"_s, InputQuantityOf(u"30.7"_s)},
                    {u"M1"_s, u"K-02"_s, InputQuantityOf(u"5.9"_s)},
                    {u"M1"_s, u"0"_s, InputQuantityOf(u""_s)}};
    ASSERT_TRUE(end(in));
    EXPECT_EQ(db.sql().rows(u"SELECT lot_no, CULGO_SU, JEGO_SU FROM S_PRODUCT_STORE WHERE CULGO_TYPE = '재공품소모' "
                            "ORDER BY idx"_s),
              QStringList({u"K-01 | 30 | 470"_s, u"K-02 | 5 | 465"_s, u"0 | 0 | 465"_s}));
    // The row of 12 May drops by everything M1 issued today, 480 - 30 - 5 = 445.
    EXPECT_EQ(db.sql().scalar(u"SELECT JEGO_SU FROM S_PRODUCT_STORE WHERE REG_DATE = '2024-05-12'"_s).toInt(), 445);
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM S_LOT_HISTORY"_s).toInt(), 3);
}

// The materials' issues, balance shifts and genealogy go in one statement each; the ledger must read as if every
// row had been booked on its own, one after another: a material on two lot rows (and again after another material)
// continues its own running balance, a material with rows dated after today has them shifted by all it issued, a
// material without a balance counts from 0, one unknown to the product master gets its genealogy row only.
TEST_F(JobEndTest, SeveralMaterialsBookTheLedgerAsRowByRow) {
    // NOPE, used below, is deliberately not registered here; it stands for a material the product
    // master does not know.
    for (const QString& code : {u"M2"_s, u"M3"_s}) Plant::AddProduct(db.sql(), code, code, u"자재"_s, u"원자재"_s);
    ledger(u"S_PRODUCT_STORE"_s, u"M1"_s, u"2024-05-01"_s, 500);
    ledger(u"S_PRODUCT_STORE"_s, u"M2"_s, u"2024-05-03"_s, 80);
    ledger(u"S_PRODUCT_STORE"_s, u"M2"_s, u"2024-05-11"_s, 70);  // after today
    ledger(u"S_PRODUCT_STORE"_s, u"M2"_s, u"2024-05-12"_s, 60);
    ledger(u"S_PRODUCT_STORE"_s, u"F1"_s, u"2024-05-01"_s, 20);
    ledger(u"S_PRODUCT_STORE"_s, u"F1"_s, u"2024-05-11"_s, 25);
    ledger(u"P_PRODUCT_STORE"_s, u"F1"_s, u"2024-05-02"_s, 300);
    JobEndInput in = input(u"F1"_s, u"완제품"_s, 50, 0);
    // M1 comes back after M2 and again after M3, so a balance taken from the neighbouring row
    // would be wrong. By material the balances are M1 500, 470, 465, 465, M2 80, 68, 65 and M3 0,
    // -7. NOPE must neither book a row nor disturb the others.
    in.materials = {{u"M1"_s, u"K-01"_s, InputQuantityOf(u"30"_s)}, {u"M2"_s, u"L-7"_s, InputQuantityOf(u"12.6"_s)},
                    {u"M1"_s, u"K-02"_s, InputQuantityOf(u"5"_s)},  {u"NOPE"_s, u"X"_s, InputQuantityOf(u"4"_s)},
                    {u"M3"_s, u"0"_s, InputQuantityOf(u"7"_s)},     {u"M1"_s, u"0"_s, InputQuantityOf(u""_s)},
                    {u"M2"_s, u"L-8"_s, InputQuantityOf(u"3"_s)}};
    ASSERT_TRUE(end(in));

    EXPECT_EQ(movements(), QStringList({u"재공품추가 | F1 | 240510/P010 | 50 |  | 70 | 2024-05-10"_s,
                                        u"재공품소모 | M1 | K-01 |  | 30 | 470 | 2024-05-10"_s,
                                        u"재공품소모 | M2 | L-7 |  | 12 | 68 | 2024-05-10"_s,
                                        u"재공품소모 | M1 | K-02 |  | 5 | 465 | 2024-05-10"_s,
                                        u"재공품소모 | M3 | 0 |  | 7 | -7 | 2024-05-10"_s,
                                        u"재공품소모 | M1 | 0 |  | 0 | 465 | 2024-05-10"_s,
                                        u"재공품소모 | M2 | L-8 |  | 3 | 65 | 2024-05-10"_s,
                                        u"제품투입 | F1 | 240510/P010 |  | 50 | 20 | 2024-05-10"_s}));
    EXPECT_EQ(movements(u"P_PRODUCT_STORE"_s), QStringList({u"제품입고 | F1 | 240510/P010 | 50 | 350 | 2024-05-10"_s}));
    // M2 issued 12 + 3 = 15, which takes its later rows from 70 to 55 and from 60 to 45. F1's row
    // gains 50 from the receipt and loses 50 to the move out.
    EXPECT_EQ(db.sql().rows(u"SELECT PRODUCT_CODE, REG_DATE, JEGO_SU FROM S_PRODUCT_STORE WHERE REG_DATE > "
                            "'2024-05-10' ORDER BY idx"_s),
              QStringList({u"M2 | 2024-05-11 | 55"_s, u"M2 | 2024-05-12 | 45"_s, u"F1 | 2024-05-11 | 25"_s}));
    // Seven genealogy rows stand against six material issues in the ledger; the extra one is NOPE,
    // whose use is recorded although it has no stock.
    EXPECT_EQ(db.sql().rows(u"SELECT ipgo_no_sub, ipgo_product_code, lot_no, culgo_no_sub, culgo_product_code, "
                            "culgo_lot_no, process_code, equipment_code, reg_date FROM S_LOT_HISTORY"_s),
              QStringList({u"20240510001001 | F1 | 240510/P010 |  | M1 | K-01 | P010 | R001 | 2024-05-10"_s,
                           u"20240510001001 | F1 | 240510/P010 |  | M2 | L-7 | P010 | R001 | 2024-05-10"_s,
                           u"20240510001001 | F1 | 240510/P010 |  | M1 | K-02 | P010 | R001 | 2024-05-10"_s,
                           u"20240510001001 | F1 | 240510/P010 |  | NOPE | X | P010 | R001 | 2024-05-10"_s,
                           u"20240510001001 | F1 | 240510/P010 |  | M3 | 0 | P010 | R001 | 2024-05-10"_s,
                           u"20240510001001 | F1 | 240510/P010 |  | M1 | 0 | P010 | R001 | 2024-05-10"_s,
                           u"20240510001001 | F1 | 240510/P010 |  | M2 | L-8 | P010 | R001 | 2024-05-10"_s}));
    EXPECT_EQ(db.sql().scalar(u"SELECT end_yn FROM B_JAKUPJISI_MASTER"_s), u"3"_s);
}

// The statements' number does not grow with the materials; past what one statement may take, the rows continue in
// the next, whose balances read the rows before it.
TEST_F(JobEndTest, StatementsStayFewForManyMaterialRows) {
    for (const QString& code : {u"M2"_s, u"M3"_s}) Plant::AddProduct(db.sql(), code, code, u"자재"_s, u"원자재"_s);
    ledger(u"S_PRODUCT_STORE"_s, u"M1"_s, u"2024-05-01"_s, 10000);
    ledger(u"S_PRODUCT_STORE"_s, u"M1"_s, u"2024-05-20"_s, 9000);
    const QStringList codes = {u"M1"_s, u"M2"_s, u"M3"_s};
    JobEndInput in = input(u"W1"_s, u"반제품"_s, 10, 0);
    // The materials take turns by i % 3 and the quantities run from 0 to 6 by i % 7. Every
    // material therefore appears in each statement, and its running balance has to carry over from
    // one statement to the next.
    for (int i = 0; i < 250; ++i)
        in.materials.append({codes[i % 3], u"K-%1"_s.arg(i), InputQuantityOf(QString::number(i % 7))});
    // The same end with its first three rows, one for each material. Nothing but the number of
    // rows differs, so the difference in statements comes from splitting alone.
    JobEndInput few = in;
    few.materials = in.materials.mid(0, 3);
    const auto plan = BuildJobEnd(in).plan;
    ASSERT_TRUE(plan);
    // Two kinds of statement grow from one to three, which makes 2 * (3 - 1) = 4 more. For 250
    // rows that holds while a full statement takes 84 to 124 rows; a limit outside that range
    // changes this number.
    EXPECT_EQ(plan->statements().size(), BuildJobEnd(few).plan->statements().size() + 4)
        << "the issues and the genealogy in three statements each for 250 rows, in one each for three";
    ASSERT_TRUE(RunJobEnd(DbSession::instance(), *plan));

    QStringList expected;
    // M2 and M3 are missing on purpose: QMap's operator[] creates them with 0, the same start the
    // ledger uses for a material without a balance. The first rows give M1 10000, M2 -1, M3 -2,
    // then M1 again 10000 - 3 = 9997.
    QMap<QString, qint64> balance = {{u"M1"_s, 10000}};
    // Models the row dated 20 May, which only M1's issues may lower, by their sum over all the
    // statements.
    qint64 laterM1 = 9000;
    for (int i = 0; i < 250; ++i) {
        balance[codes[i % 3]] -= i % 7;
        if (i % 3 == 0) laterM1 -= i % 7;
        expected.append(codes[i % 3] + u" | K-%1 | %2"_s.arg(i).arg(balance[codes[i % 3]]));
    }
    EXPECT_EQ(db.sql().rows(u"SELECT PRODUCT_CODE, lot_no, JEGO_SU FROM S_PRODUCT_STORE WHERE CULGO_TYPE = "
                            "'재공품소모' ORDER BY idx"_s),
              expected);
    EXPECT_EQ(db.sql().scalar(u"SELECT JEGO_SU FROM S_PRODUCT_STORE WHERE REG_DATE = '2024-05-20'"_s).toLongLong(),
              laterM1);
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM S_LOT_HISTORY"_s).toInt(), 250);
}

// Stock is never received and issued in opposite directions: a count below what the last end booked is
// refused, and so is a material row that would return stock.
TEST_F(JobEndTest, CountsLoweredBelowTheBookedOnesAreRefused) {
    // In the third case the total is 54 before and after, yet moving 5 pieces from good to defects
    // is refused, because the good stock already booked would have to be taken back. Counts equal
    // to the booked ones are accepted as an increase of 0.
    const struct {
        const char* name;
        qint64 good, bad, goodBooked, badBooked;
        QString inputQuantity;
        QString refusal;  // empty: the end is built
    } cases[] = {
        {"good lowered", 40, 0, 50, 0, u"10"_s, u"양품 수량은 이미 등록된 수량(50)보다 적을 수 없습니다."_s},
        {"defects lowered", 50, 1, 50, 4, u"0"_s, u"불량 수량은 이미 등록된 수량(4)보다 적을 수 없습니다."_s},
        {"good moved to defects", 45, 9, 50, 4, u"0"_s, u"양품 수량은 이미 등록된 수량(50)보다 적을 수 없습니다."_s},
        {"material returned", 60, 0, 50, 0, u"-10"_s, u"자재 M1의 투입수량 값이 올바르지 않습니다."_s},
        {"counts as booked", 50, 4, 50, 4, u"0"_s, u""_s},
    };
    for (const auto& c : cases) {
        JobEndInput in = input(u"W1"_s, u"반제품"_s, c.good, c.bad);
        in.goodBaseline = c.goodBooked;
        in.badBaseline = c.badBooked;
        in.materials = {{u"M1"_s, u"K-01"_s, InputQuantityOf(c.inputQuantity)}};
        const JobEndBuild build = BuildJobEnd(in);
        EXPECT_EQ(build.refusal, c.refusal) << c.name;
        // A build gives a plan or a refusal, never both and never neither.
        EXPECT_EQ(bool(build.plan), c.refusal.isEmpty()) << c.name;
    }
}

// Every end that cannot be built tells the operator which field stops it; nothing is written.
TEST_F(JobEndTest, ValuesThatDoNotConvertNameTheirField) {
    const struct {
        const char* name;
        // Spoils exactly one field of an otherwise valid input, so the refusal can only come from
        // that field. A reset optional stands for a value that was never entered or could not be
        // read.
        void (*spoil)(JobEndInput&);
        QString refusal;
    } cases[] = {
        {"minutes unknown", [](JobEndInput& in) { in.minutes.reset(); },
         u"경과시간을 알 수 없습니다. 시작일자와 시작시간을 확인하십시오."_s},
        {"minutes negative", [](JobEndInput& in) { in.minutes = -1275; },
         u"경과시간이 0보다 작습니다. 시작시간과 종료시간을 확인하십시오."_s},
        {"good count beyond 32 bits", [](JobEndInput& in) { in.good = qint64(std::numeric_limits<qint32>::max()) + 1; },
         u"양품 수량 값이 올바르지 않습니다."_s},
        {"defect count empty", [](JobEndInput& in) { in.bad.reset(); }, u"불량 수량이 입력되지 않았습니다."_s},
        {"worker count empty", [](JobEndInput& in) { in.workers.reset(); }, u"작업 인원이 입력되지 않았습니다."_s},
        {"worker count beyond 16 bits", [](JobEndInput& in) { in.workers = 40000; },
         u"작업 인원 값이 올바르지 않습니다."_s},
        {"baseline unreadable", [](JobEndInput& in) { in.goodBaseline.reset(); },
         u"등록된 수량을 읽을 수 없습니다. 작업을 다시 불러오십시오."_s},
        {"input quantity text",
         [](JobEndInput& in) {
             // Text that is no number has to stay recognisable as such until BuildJobEnd refuses
             // it. It must not turn into 0, which is what an empty quantity means.
             in.materials = {{u"M1"_s, u"K"_s, InputQuantityOf(u"x"_s)}};
         },
         u"자재 M1의 투입수량 값이 올바르지 않습니다."_s},
    };
    for (const auto& c : cases) {
        JobEndInput in = input(u"W1"_s, u"반제품"_s, 10, 0);
        c.spoil(in);
        const JobEndBuild build = BuildJobEnd(in);
        EXPECT_FALSE(build.plan) << c.name;
        EXPECT_EQ(build.refusal, c.refusal) << c.name;
    }
}

// BuildJobEnd sees only the input, so both ends below get a plan. They fail while running, and
// whatever had been written by then has to be rolled back.
TEST_F(JobEndTest, FailureOrAJobEndedElsewhereWritesNothing) {
    db.sql().exec(u"UPDATE B_JAKUPJISI_MASTER SET end_yn = '3'"_s);  // another terminal ended it
    EXPECT_FALSE(end(input(u"F1"_s, u"완제품"_s, 50, 0)));
    // Running again, so that the next failure is due to the dropped table and not to the status.
    db.sql().exec(u"UPDATE B_JAKUPJISI_MASTER SET end_yn = '2'"_s);
    // A finished product's end writes its receipt to this table. Without it a statement fails in
    // the middle of the end, which is why F1 is used here and not W1.
    db.sql().exec(u"DROP TABLE P_PRODUCT_IPGO"_s);
    EXPECT_FALSE(end(input(u"F1"_s, u"완제품"_s, 50, 0)));

    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM S_PRODUCT_STORE"_s).toInt(), 0);
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM S_LOT_HISTORY"_s).toInt(), 0);
    // Both tables hold one row, so joining them without a condition gives one line. The blank lot
    // number shows that the closing updates left nothing behind either.
    EXPECT_EQ(db.sql().rows(u"SELECT end_yn, lot_no FROM B_JAKUPJISI_MASTER, P_SANGSAN_MASTER"_s),
              QStringList({u"2 | "_s}));
}

// An order ended on an earlier day and set running again by the office: its job ends again and books only what
// was counted since that end.
TEST_F(JobEndTest, JobOfAReopenedOrderEndsAgainAndBooksOnlyTheIncrease) {
    db.sql().exec(u"UPDATE P_SANGSAN_MASTER SET Qty = 30, Edate = '2024-05-08', Etime = '16:00'"_s);
    JobEndInput in = input(u"W1"_s, u"반제품"_s, 56, 0);
    // The ledger gets 56 - 30 = 26 while the job's row keeps the full 56. The booked end date
    // below has to name the end stored in the row, otherwise the job counts as changed.
    in.goodBaseline = 30;
    in.bookedEndDate = u"2024-05-08"_s;
    ASSERT_TRUE(end(in));

    EXPECT_EQ(movements(), QStringList({u"재공품추가 | W1 | 240510/P010 | 26 |  | 26 | 2024-05-10"_s}));
    EXPECT_EQ(db.sql().rows(u"SELECT Qty, Edate, Etime FROM P_SANGSAN_MASTER"_s),
              QStringList({u"56 | 2024-05-10 | 17:30"_s}));
    EXPECT_EQ(db.sql().scalar(u"SELECT end_yn FROM B_JAKUPJISI_MASTER"_s), u"3"_s);
}

// Two terminals showed the same job; the second end, even after the office set the order running again in
// between, finds the job changed and books nothing.
TEST_F(JobEndTest, TheSameLoadedJobIsNeverEndedTwice) {
    // Loaded once and used for every end, as on a second terminal that never refreshed: it still
    // says nothing is booked and no end date is stored.
    const JobEndInput in = input(u"W1"_s, u"반제품"_s, 40, 0);
    ASSERT_TRUE(end(in));
    for (bool reopened : {false, true}) {
        // With the status back at 2 it no longer gives the earlier end away. The refusal has to
        // rest on the values the first end left in the job's rows, which differ from those the
        // input was loaded with.
        if (reopened) db.sql().exec(u"UPDATE B_JAKUPJISI_MASTER SET end_yn = '2'"_s);
        EXPECT_FALSE(end(in)) << "reopened " << reopened;
    }
    EXPECT_EQ(movements(), QStringList({u"재공품추가 | W1 | 240510/P010 | 40 |  | 40 | 2024-05-10"_s}));
    EXPECT_EQ(db.sql().rows(u"SELECT Qty, Edate FROM P_SANGSAN_MASTER"_s), QStringList({u"40 | 2024-05-10"_s}));
}

// A stock statement that finds no product writes no row, and that is not an error: the job still
// closes and the use of the material is still recorded in the genealogy.
TEST_F(JobEndTest, ProductUnknownToTheMasterWritesNoLedgerRow) {
    JobEndInput in = input(u"NOPE"_s, u"반제품"_s, 10, 0);
    in.materials = {{u"M-NONE"_s, u"K"_s, InputQuantityOf(u"5"_s)}};
    ASSERT_TRUE(end(in));
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM S_PRODUCT_STORE"_s).toInt(), 0);
    EXPECT_EQ(db.sql().scalar(u"SELECT COUNT(*) FROM S_LOT_HISTORY"_s).toInt(), 1);
    EXPECT_EQ(db.sql().scalar(u"SELECT end_yn FROM B_JAKUPJISI_MASTER"_s), u"3"_s);
}

}  // namespace

namespace {

// The child side of the test below: runs a job end's statements in one transaction, says how far it got,
// and waits inside the transaction until it is killed. Skipped unless the parent starts it.
TEST(JobEndChild, WaitsInsideTheTransactionUntilKilled) {
    const QString database = qEnvironmentVariable("JOB_END_CHILD_DB");
    if (database.isEmpty()) GTEST_SKIP() << "started only by JobEndAtomicity";
    // The child has no fixture, so it opens a session of its own on the database file the parent
    // prepared.
    DbSession session(u"job_end_child"_s);
    UseTestDatabase(session, database);
    ASSERT_TRUE(session.open());
    JobEndInput in;
    in.seq = in.jobNumber = u"20240510001001"_s;
    in.processCode = u"P010"_s;
    in.productCode = u"F1"_s;
    in.productKind = u"완제품"_s;
    in.good = 50;
    in.bad = in.goodBaseline = in.badBaseline = 0;
    in.workers = 1;
    in.minutes = 10;
    // One material and a finished product make three ledger rows and one genealogy row, the
    // numbers the parent checks after a commit.
    in.materials = {{u"M1"_s, u"K-01"_s, InputQuantityOf(u"100"_s)}};
    in.today = kToday;
    const auto plan = BuildJobEnd(in).plan;
    ASSERT_TRUE(plan);
    const bool commitFirst = qEnvironmentVariableIsSet("JOB_END_CHILD_COMMIT");
    // Runs the plan's two lists by hand instead of calling RunJobEnd, so that the child can stop
    // between the last statement and the commit. Stock statements may touch any number of rows,
    // but each closing statement has to change exactly one.
    const auto runAll = [&](DbTransaction& tx) {
        for (const DbStatement& statement : plan->stockMoves) tx.execute(statement);
        for (const DbStatement& statement : plan->closing) tx.executeExpect(statement, 1);
        return !tx.failed();
    };
    if (commitFirst) {
        ASSERT_TRUE(session.transact(u"child"_s, runAll));
        // Written only after transact has returned true, so a parent that sees the marker knows
        // that the commit is done.
        WriteFileBytes(TransactionHold::Marker(database), "committed");
        // The process must still be alive when the parent kills it. Leaving the loop would end it
        // in the normal way, with destructors and cleanup, and that is not what is being tested.
        for (;;) QThread::sleep(1);
    }
    session.transact(u"child"_s, [&](DbTransaction& tx) {
        runAll(tx);
        // All statements have been sent and the transaction is still open. Sleeping inside the
        // callback keeps transact from reaching the commit.
        WriteFileBytes(TransactionHold::Marker(database), "inside");
        for (;;) QThread::sleep(1);
        return true;
    });
}

// The parameter says whether the child commits before it is killed. SetUp comes from JobEndTest,
// so the child finds the same products and the same running job.
class JobEndAtomicity : public JobEndTest, public ::testing::WithParamInterface<bool> {};

// A terminal killed in the middle of a job end leaves all of it or none of it.
TEST_P(JobEndAtomicity, KilledTerminalLeavesAllOrNothing) {
    const bool committed = GetParam();
    QProcess child;
    // Starts from the parent's own environment, so the child keeps whatever it needs to load and
    // run; only the variables that switch the child test on are added.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"JOB_END_CHILD_DB"_s, db.path());
    if (committed) environment.insert(u"JOB_END_CHILD_COMMIT"_s, u"1"_s);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=JobEndChild.*"_s});
    ASSERT_TRUE(child.waitForStarted());
    const QString marker = TransactionHold::Marker(db.path());
    // Polls for the marker and goes on as soon as it appears; 30 seconds is only the upper limit.
    // If the assertion ends the test here, QProcess's destructor still kills the child.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 30000)) << "the child never got there";
    child.kill();  // SIGKILL: no rollback, no cleanup
    // The file may be opened only when the process is really gone, since the system releases its
    // locks when it ends.
    child.waitForFinished();
    QFile::remove(marker);

    // Opened anew after the kill, so the checks see what the file holds and not the state of an
    // older connection.
    SqlFile after(db.path());
    const int ledgerRows = after.scalar(u"SELECT COUNT(*) FROM S_PRODUCT_STORE"_s).toInt();
    const int history = after.scalar(u"SELECT COUNT(*) FROM S_LOT_HISTORY"_s).toInt();
    const QString status = after.scalar(u"SELECT end_yn FROM B_JAKUPJISI_MASTER"_s).toString();
    if (committed) {
        EXPECT_EQ(ledgerRows, 3);  // receipt, material issue, move out of work in process
        EXPECT_EQ(history, 1);
        EXPECT_EQ(status, u"3"_s);
    } else {
        EXPECT_EQ(ledgerRows, 0);
        EXPECT_EQ(history, 0);
        EXPECT_EQ(status, u"2"_s);
    }
    // The next terminal works on the file at once.
    EXPECT_TRUE(DbExecute(DbStatement(u"UPDATE B_JAKUPJISI_MASTER SET user_id = 'next'"_s), u"x"_s));
}

// False kills the child inside the open transaction, true after its commit.
INSTANTIATE_TEST_SUITE_P(BeforeAndAfterCommit, JobEndAtomicity, ::testing::Values(false, true));

}  // namespace

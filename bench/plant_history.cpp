/*
 * Simulates the plant's shop floor day by day and writes the rows it would have recorded. Write
 * walks the dates in order and hands each one to a single Writer, which first ends the jobs left
 * from the night before, then draws the day's orders and ends the day-shift jobs. Ending a job
 * adds its output to stock and draws its materials from stock, so a ledger row depends on the
 * movements before it. Stocks, counters and the random source are shared by these steps:
 * reordering them or adding a random draw changes the rows that follow for the same seed.
 */
#include "plant_history.h"

#include <QHash>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <memory>

#include "sqlite_file.h"

using namespace Qt::StringLiterals;
using namespace PlantMasters;

namespace PlantHistory {

namespace {

// The inserts are bound by position, so the value list at each put() call must follow the
// placeholders. Columns filled with a literal take no value: this statement names 24 columns but
// binds 22.
const QString kOrderInsert =
    u"INSERT INTO B_JAKUPJISI_MASTER (PROD_NO, SEQ, process_code, equipment_code, PRODUCT_CODE, cproduct_code, "
    "pumbun, palette_code, jisi_date, jisi_time, juya_gubun, Plan_Qty, ORDER_QTY, QTY, bad_QTY, end_yn, employee_Su, "
    "employee, EMPLOYEE_No, Bom_Code, sunbun, last_date, last_time, user_id) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, '')"_s;
const QString kJobInsert =
    u"INSERT INTO P_SANGSAN_MASTER (Prod_no, Seq, Op_Seq, Op_Seq_sub, Process_Code, Equipment_Code, Product_Code, "
    "JisiQty, Qty, Bad_Qty, Sdate, Stime, Edate, Etime, Min, JISI_DATE, jakup_Date, employee_Su, employee_No, lot_no, "
    "Last_date, Last_time, User_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '')"_s;
const QString kLedgerInsert =
    u"INSERT INTO S_PRODUCT_STORE (PRODUCT_CODE, IPGO_NO, IPGO_NO_SUB, IPGO_SU, CULGO_NO, CULGO_NO_SUB, CULGO_SU, "
    "CULGO_TYPE, lot_no, JEGO_SU, REG_DATE, last_date, last_time, user_id) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '')"_s;
const QString kFinishedLedgerInsert =
    u"INSERT INTO P_PRODUCT_STORE (PRODUCT_CODE, IPGO_NO, IPGO_NO_SUB, IPGO_SU, CULGO_TYPE, lot_no, JEGO_SU, REG_DATE, "
    "last_date, last_time, user_id) VALUES (?, ?, ?, ?, '제품입고', ?, ?, ?, ?, ?, '')"_s;
const QString kReceiptInsert =
    u"INSERT INTO P_PRODUCT_IPGO (ipgo_no, ipgo_no_sub, operation_no_sub, ipgo_date, product_code, ipgo_su, "
    "palette_su, ipgo_price, ipgo_price_sum, lot_no, bigo, employee_no, last_date, last_time, user_id) "
    "VALUES (?, ?, ?, ?, ?, ?, 0, 0, 0, ?, '', '', ?, ?, '')"_s;
const QString kLotHistoryInsert =
    u"INSERT INTO S_LOT_HISTORY (ipgo_no_sub, ipgo_product_code, lot_no, culgo_no_sub, culgo_product_code, "
    "culgo_lot_no, process_code, equipment_code, reg_date) VALUES (?, ?, ?, '', ?, ?, ?, ?, ?)"_s;
const QString kDefectInsert =
    u"INSERT INTO P_BADQTY (Prod_No, Seq, Op_seq, Op_seq_sub, ProcessBad_code, Bad_Qty, Process_Code, EquipMent_Code, "
    "Product_code, Bigo, Employee_no, Last_Date, Last_Time, User_Id) VALUES ('', '', ?, ?, ?, ?, ?, ?, ?, '', '', ?, "
    "?, '')"_s;
const QString kDowntimeInsert =
    u"INSERT INTO P_BIGADONG (Prod_No, Seq, Op_seq, Op_seq_sub, EquipMent_Code, Bigadong_Code, Biga_Date, Min, "
    "Employee_su, Bigo, Last_Date, Last_Time, User_Id) VALUES ('', '', ?, ?, ?, ?, ?, ?, ?, '', ?, ?, '')"_s;
const QString kInspectionInsert =
    u"INSERT INTO Q_CHOJUNGJONGTEST_RESULT (process_num, process_test_num, product_code, seq, prod_no, process_juya, "
    "process_test_date, process_test_check, process_test_result, process_test_select, process_test_su, "
    "process_pass_su, process_bad_su, process_tester_id, lot_no, bigo, last_date, last_time, user_id) "
    "VALUES (?, ?, ?, ?, '', ?, ?, '1', ?, '0', ?, ?, ?, ?, '', '', ?, ?, '')"_s;
const QString kInspectionItemInsert =
    u"INSERT INTO Q_CHOJUNGJONGTEST_RESULT_SUB (seq, product_code, process_juya, process_test_num, process_num, "
    "process_test_num_sub, process_test_date, x1, x2, x3, x4, x5, x6, x7, x8, x9, process_check, "
    "process_test_result_sub, contents_sub, time, last_date, last_time, user_id) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', '', '', '', '', 'OK', ?, '', '', ?, ?, '')"_s;

// A lot of one item as the lot proposal sees it: advance stock first, then by lot number (a null lot reads "0").
struct Lot {
    QString name;
    bool null = false;
    bool advance = false;
    double stock = 0;
    QDate received;

    // Sorting by this text gives the drawing order: an advance lot reads "1선진행재고-250301", a null
    // lot "20" and a supplier lot "2250301-01". Lots with equal keys are treated as one, so an
    // item's null lots merge.
    QString key() const { return (advance ? u"1"_s : u"2"_s) + (null ? u"0"_s : name); }
};

// Running state of one item, kept at the item's index in plant.items. balance is the figure shown
// in the ledger and can differ from the sum of the lots: a draw that no lot covers lowers only
// balance, which may fall below zero.
struct Stock {
    double balance = 0;
    QList<Lot> lots;
    double dailyUse = 0;
    double usedToday = 0;
    int lotsToday = 0;
    QDate lotsDay;
};

// One production run. Its results are drawn when the order is issued but booked when the job ends.
// day is the shift's date; endDay is filled in just before endJob, with the same date for a day
// shift and the next for a night shift.
struct Job {
    int machine = 0;
    int product = 0;
    QString prodNo, seq, opSeq, sub;
    QDate day;
    bool night = false;
    int orderQty = 0, good = 0, bad = 0, workers = 1, minutes = 0;
    QString employee;
    QString start, end;
    QDate endDay;
};

QString dateText(const QDate& day) {
    return day.toString(u"yyyy-MM-dd"_s);
}

// Wraps into one day, so minute 1500 of a night shift reads 01:00. The added 1440 covers negative
// input, because % keeps the sign in C++.
QString clock(int minutes) {
    minutes = ((minutes % 1440) + 1440) % 1440;
    return u"%1:%2"_s.arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString stamp(const QString& hhmm) {
    return QString(hhmm).remove(u':') + u"00"_s;
}

// Gives 20250301007 for the seventh of a day. Three digits suffice for the orders: 60 machines
// make 115 shifts a day, and at most five orders each come to 575.
QString dayNumber(const QDate& day, int counter) {
    return day.toString(u"yyyyMMdd"_s) + u"%1"_s.arg(counter, 3, 10, QLatin1Char('0'));
}

// Holds references to the database, plant, random source and counts, which must outlive it. After
// an error the simulation runs on in memory without writing, so the caller has to check ok().
class Writer {
  public:
    Writer(SqliteFile& db, const Plant& plant, PlantRandom& random, PlantCounts& counts)
        : db_(db), plant_(plant), random_(random), counts_(counts), stocks_(plant.items.size()) {
        // This order must match the enum further down, whose values are the indices into
        // statements_.
        for (const QString& sql :
             {kOrderInsert, kJobInsert, kLedgerInsert, kFinishedLedgerInsert, kReceiptInsert, kLotHistoryInsert,
              kDefectInsert, kDowntimeInsert, kInspectionInsert, kInspectionItemInsert})
            statements_.append(std::make_shared<SqliteStatement>(db, sql));
        for (const Machine& machine : plant.machines) {
            const bool bench = machine.address == kBenchTerminalAddress;
            benchMachine_.append(bench);
        }
    }

    bool ok() const { return failed_.isEmpty() && db_.ok(); }
    QString error() const { return failed_.isEmpty() ? db_.error() : failed_; }

    void runDay(const QDate& day, bool working) {
        // Last night's output must be in stock before today's jobs draw from it. This also has to
        // precede issueDay, which resets the inspection day and counter: night jobs still need
        // those of their own day to get their inspections numbered.
        endNightJobs(day);
        if (working) issueDay(day);
        if (day.dayOfWeek() == 7) clearOldWorkInProcess(day);
        // Runs on days off too, so the average fades while the plant stands still. The first use
        // is taken whole; later a use of 200 after an average of 100 gives 93 + 14 = 107, and an
        // idle day gives 93.
        for (Stock& stock : stocks_) {
            stock.dailyUse = stock.dailyUse == 0 ? stock.usedToday : 0.93 * stock.dailyUse + 0.07 * stock.usedToday;
            stock.usedToday = 0;
        }
    }

    // The night shift of the last day ends on the morning of today; a few deliveries are already booked ahead.
    void finish(const QDate& today) {
        endNightJobs(today);
        QList<int> bought;
        for (int i = 0; i < plant_.items.size(); ++i)
            if (plant_.items[i].kind == ItemKind::Material && stocks_[i].dailyUse > 0) bought.append(i);
        const Item& bench = plant_.items[plant_.benchAssemblyProduct];
        QList<int> ahead = {bench.bom[3].item, bench.bom[10].item, plant_.items[plant_.benchPressProduct].bom[0].item};
        for (int i = 0; i < 6 && !bought.isEmpty(); ++i)
            ahead.append(bought[random_.between(0, int(bought.size()) - 1)]);
        for (int item : ahead) {
            const QDate day = today.addDays(random_.between(1, 6));
            // Books about a week's use but at least 100: 40 a day gives 280, 10 a day gives 100.
            // Passing false writes the ledger row and raises the balance without adding a lot, as
            // the date lies ahead.
            receive(item, std::max(100.0, std::round(stocks_[item].dailyUse * 7)), day, false);
        }
    }

  private:
    SqliteStatement& statement(int i) { return *statements_[i]; }
    enum { Order, JobRow, Ledger, FinishedLedger, Receipt, LotHistory, Defect, Downtime, Inspection, InspectionItem };

    // Every insert of the history passes through here. The first error stays in failed_ and turns
    // later calls into no-ops, so follow-up errors cannot replace it.
    void put(int which, const QString& table, const QVariantList& values) {
        if (!failed_.isEmpty()) return;
        SqliteStatement& s = statement(which);
        s.bindAll(values);
        if (!s.run()) failed_ = db_.error();
        ++counts_[table];
    }

    // Writes one stock movement. ipgo and culgo each hold number, sub-number and quantity, or are
    // empty and become three nulls. Callers change the balance first, because the row records the
    // stock after the movement.
    void ledger(int item, const QVariantList& ipgo, const QVariantList& culgo, const QString& type, const QVariant& lot,
                const QDate& day, const QString& time) {
        const QString text = dateText(day);
        QVariantList values{plant_.items[item].code};
        values << (ipgo.isEmpty() ? QVariantList{QVariant(), QVariant(), QVariant()} : ipgo);
        values << (culgo.isEmpty() ? QVariantList{QVariant(), QVariant(), QVariant()} : culgo);
        values << type << lot << stocks_[item].balance << text << text << time;
        put(Ledger, u"S_PRODUCT_STORE"_s, values);
    }

    // Keeps the lots sorted by key, so that issue() can draw from the front. If the key exists,
    // the quantity is added and the earlier received date stays. That happens when a product runs
    // twice for the same date: both jobs produce the same lot name.
    void addLot(Stock& stock, Lot lot) {
        auto at = std::lower_bound(stock.lots.begin(), stock.lots.end(), lot,
                                   [](const Lot& a, const Lot& b) { return a.key() < b.key(); });
        if (at != stock.lots.end() && at->key() == lot.key()) {
            at->stock += lot.stock;
            return;
        }
        stock.lots.insert(at, lot);
    }

    // Numbers an item's supplier lots within a date, restarting when the date changes: 250301-01,
    // then 250301-02 for a second delivery.
    QString lotName(int item, const QDate& day) {
        Stock& stock = stocks_[item];
        if (stock.lotsDay != day) {
            stock.lotsDay = day;
            stock.lotsToday = 0;
        }
        return day.toString(u"yyMMdd"_s) + u"-%1"_s.arg(++stock.lotsToday, 2, 10, QLatin1Char('0'));
    }

    // A delivery of a bought material: mostly a supplier lot, now and then advance stock or a stock count
    // correction without a lot number.
    void receive(int item, double quantity, const QDate& day, bool count = true) {
        Stock& stock = stocks_[item];
        Lot lot;
        lot.received = day;
        lot.stock = quantity;
        if (random_.chance(0.005)) {
            lot.null = true;
        } else if (random_.chance(0.03)) {
            lot.advance = true;
            lot.name = u"선진행재고-"_s + day.toString(u"yyMMdd"_s);
        } else {
            lot.name = lotName(item, day);
        }
        stock.balance += quantity;
        const QString number = u"PO"_s + day.toString(u"yyyyMMdd"_s);
        ledger(item, {number, number, quantity}, {}, lot.null ? u"재고조정"_s : u"자재입고"_s,
               lot.null ? QVariant() : QVariant(lot.name), day, u"083000"_s);
        if (count) addLot(stock, lot);
    }

    // Draws a job's requirement from the item's lots as the lot proposal does, one ledger row and one genealogy
    // row per lot; what no lot holds goes to the lot "0".
    void issue(int item, qint64 need, const Job& job, const QString& outputLot, const QString& time) {
        Stock& stock = stocks_[item];
        const Item& material = plant_.items[item];
        // Only bought materials are refilled here. A made part comes from its own jobs alone, so a
        // shortage of it ends up on the lot "0".
        if (material.kind == ItemKind::Material) {
            double available = 0;
            for (const Lot& lot : stock.lots) available += std::max(0.0, lot.stock);
            // Reorders when the lots hold less than this job plus four days' use. A need of 100
            // with a use of 50 a day makes the limit 300; at 10 days the delivery is max(200, 500)
            // = 500, and an occasional second one is 250. Twice the need covers a material's first
            // job, when dailyUse is still 0.
            if (available < need + stock.dailyUse * 4) {
                const double days = random_.between(6.0, 14.0);
                const double quantity = std::max<double>(need * 2, std::ceil(stock.dailyUse * days / 10) * 10);
                receive(item, quantity, job.endDay);
                if (random_.chance(0.1)) receive(item, std::ceil(quantity / 20) * 10, job.endDay);
            }
        }
        stock.usedToday += double(need);
        qint64 remain = need;
        const Machine& machine = plant_.machines[job.machine];
        const QString process = plant_.processes[machine.process].code;
        // Books one draw: the balance first, since the ledger row shows it, then the genealogy row
        // that ties the material lot to the output lot.
        const auto book = [&](qint64 quantity, const QString& lot) {
            stock.balance -= double(quantity);
            ledger(item, {}, {job.opSeq, job.sub, quantity}, u"재공품소모"_s, lot, job.endDay, time);
            put(LotHistory, u"S_LOT_HISTORY"_s,
                {job.sub, plant_.items[job.product].code, outputLot, material.code, lot, process, machine.code,
                 dateText(job.endDay)});
        };
        // The index moves on only if the lot stays in the list, because a removal slides the next
        // lot into its place. A need of 150 against lots of 120 and 200 empties and drops the
        // first, then takes 30 from the second.
        for (int i = 0; i < stock.lots.size() && remain > 0;) {
            Lot& lot = stock.lots[i];
            const qint64 stockHere = qint64(std::floor(lot.stock));
            if (stockHere <= 0) {
                ++i;
                continue;
            }
            const qint64 taken = std::min(stockHere, remain);
            book(taken, lot.null ? u"0"_s : lot.name);
            lot.stock -= double(taken);
            remain -= taken;
            if (lot.stock < 1) {
                stock.lots.removeAt(i);
                continue;
            }
            ++i;
        }
        // A need of 0 skips the loop but still books one row with quantity 0, so each BOM line of
        // a job leaves a genealogy row.
        if (remain > 0 || need == 0) book(remain, u"0"_s);
    }

    // The office moves made parts that lie longer than three weeks out of the floor's stock.
    void clearOldWorkInProcess(const QDate& day) {
        for (int item = 0; item < stocks_.size(); ++item) {
            if (plant_.items[item].kind == ItemKind::Material) continue;
            Stock& stock = stocks_[item];
            for (int i = 0; i < stock.lots.size();) {
                Lot& lot = stock.lots[i];
                // Age counts from the lot's first receipt: one received on 1 March is old enough
                // from 22 March and goes on the first Sunday from then on, if jobs have not used
                // it up.
                if (lot.received.daysTo(day) < 21 || lot.stock < 1) {
                    ++i;
                    continue;
                }
                const qint64 quantity = qint64(std::floor(lot.stock));
                stock.balance -= double(quantity);
                const QString number = u"MV"_s + day.toString(u"yyyyMMdd"_s);
                ledger(item, {}, {number, number, quantity}, u"재공품이동"_s, lot.name, day, u"170000"_s);
                stock.lots.removeAt(i);
            }
        }
    }

    // Takes the list out before ending the jobs, and dates their bookings to the given day, the
    // morning after the shift. It runs on days off too, so no night job waits longer than that.
    void endNightJobs(const QDate& day) {
        const QList<Job> night = std::exchange(nightJobs_, {});
        for (Job job : night) {
            job.endDay = day;
            endJob(job);
        }
    }

    void issueDay(const QDate& day) {
        // Orders and jobs are counted apart: an order that never starts uses an order number but
        // no job number, so the two can differ within a day.
        int orderCounter = 0;
        int jobCounter = 0;
        inspectionCounter_ = 0;
        inspectionDay_ = day;
        for (int m = 0; m < plant_.machines.size(); ++m) {
            const Machine& machine = plant_.machines[m];
            const Process& process = plant_.processes[machine.process];
            for (int shift = 0; shift < process.shifts; ++shift) {
                const int orders = 1 + random_.weighted({18, 24, 26, 20, 12});
                const int shiftStart = shift == 0 ? 8 * 60 : 20 * 60;
                // Splits ten hours evenly. With three orders a slot is 200 minutes: the second
                // order starts 200 to 220 minutes into the shift and runs for 160 to 190.
                const int slot = 600 / orders;
                for (int k = 0; k < orders; ++k) {
                    Job job;
                    job.machine = m;
                    job.product = machine.products[random_.between(0, int(machine.products.size()) - 1)];
                    job.day = day;
                    job.night = shift == 1;
                    job.prodNo = dayNumber(day, ++orderCounter);
                    job.seq = job.prodNo + u"001"_s;
                    job.orderQty = int(std::round(random_.between(process.lowQty, process.highQty) / 10.0) * 10);
                    job.workers = std::max(1, process.workers + random_.between(-1, 1));
                    job.employee = machine.employees[random_.between(0, int(machine.employees.size()) - 1)];
                    // Most orders are run; a few are never started, and now and then a job is left running.
                    const bool neverStarted = random_.chance(0.02);
                    // Bench machines are excluded, so the history leaves no running job on them.
                    // The conditions short-circuit, and a skipped draw also shifts the random
                    // sequence.
                    const bool leftRunning = !neverStarted && !benchMachine_[m] && random_.chance(0.00005);
                    const QString status = neverStarted ? u"1"_s : (leftRunning ? u"2"_s : u"3"_s);
                    if (!neverStarted) {
                        job.opSeq = dayNumber(day, ++jobCounter);
                        job.sub = job.opSeq + u"001"_s;
                        const int startAt = shiftStart + k * slot + random_.between(0, 20);
                        job.minutes = std::max(20, slot - random_.between(10, 40));
                        job.start = clock(startAt);
                        job.end = leftRunning ? QString() : clock(startAt + job.minutes);
                        job.bad = random_.chance(0.4) ? 0 : int(job.orderQty * random_.between(0.0, 0.03));
                        // Nine in ten jobs fill the order: 400 ordered with 12 bad gives 388 good.
                        // The others fall short, with roughly 280 to 388 good pieces out of 400.
                        job.good = random_.chance(0.9) ? job.orderQty - job.bad
                                                       : int(job.orderQty * random_.between(0.7, 0.97));
                    }
                    // The order row gets its final figures now, even for a night job booked only
                    // the next morning, because endJob writes no order row.
                    writeOrder(job, status, k + 1, shift);
                    if (neverStarted) continue;
                    if (leftRunning) {
                        writeJob(job, false);
                        continue;
                    }
                    if (job.night) {
                        nightJobs_.append(job);
                    } else {
                        job.endDay = day;
                        endJob(job);
                    }
                }
            }
        }
    }

    // A finished order shows the good quantity in ORDER_QTY and QTY, while Plan_Qty keeps the
    // ordered one. The palette code cycles through PL01 to PL12 and the BOM code is "B" plus the
    // product code; both must match what PlantMasters::Write stores.
    void writeOrder(const Job& job, const QString& status, int rank, int shift) {
        const Machine& machine = plant_.machines[job.machine];
        const Item& product = plant_.items[job.product];
        const bool finished = status == u"3"_s;
        put(Order, u"B_JAKUPJISI_MASTER"_s,
            {job.prodNo,
             job.seq,
             plant_.processes[machine.process].code,
             machine.code,
             product.code,
             product.code,
             product.partNumber,
             u"PL%1"_s.arg(1 + job.machine % 12, 2, 10, QLatin1Char('0')),
             dateText(job.day),
             shift == 0 ? u"07:30"_s : u"19:30"_s,
             shift == 0 ? u"1"_s : u"0"_s,
             job.orderQty,
             finished ? job.good : job.orderQty,
             finished ? job.good : 0,
             finished ? job.bad : 0,
             status,
             job.workers,
             job.employee,
             u"B"_s + product.code,
             QString::number(rank),
             dateText(job.day),
             finished ? stamp(job.end) : (shift == 0 ? u"073000"_s : u"193000"_s)});
    }

    void writeJob(const Job& job, bool ended) {
        const Machine& machine = plant_.machines[job.machine];
        const QString process = plant_.processes[machine.process].code;
        // Must build the same text as endJob does for the ledger: seq 20250301007001 on process
        // P010 gives 250301/P010.
        const QString lot = ended ? job.seq.mid(2, 6) + u"/"_s + process : QString(u""_s);
        put(JobRow, u"P_SANGSAN_MASTER"_s,
            {job.prodNo,
             job.seq,
             job.opSeq,
             job.sub,
             process,
             machine.code,
             plant_.items[job.product].code,
             job.orderQty,
             ended ? job.good : 0,
             job.bad,
             dateText(job.day),
             job.start,
             ended ? dateText(job.endDay) : QString(u""_s),
             ended ? job.end : QString(u""_s),
             ended ? job.minutes : 0,
             dateText(job.day),
             dateText(job.day),
             job.workers,
             job.employee,
             lot,
             dateText(ended ? job.endDay : job.day),
             stamp(ended ? job.end : job.start)});
    }

    // What the job end books: the output received as work in process, each material drawn from its lots with
    // its genealogy, a finished product moved on to the finished stock; then the defects, downtime and inspection.
    void endJob(const Job& job) {
        writeJob(job, true);
        const Machine& machine = plant_.machines[job.machine];
        const QString process = plant_.processes[machine.process].code;
        const Item& product = plant_.items[job.product];
        const QString lot = job.seq.mid(2, 6) + u"/"_s + process;
        const QString time = stamp(job.end);
        Stock& own = stocks_[job.product];
        own.balance += job.good;
        ledger(job.product, {job.opSeq, job.sub, job.good}, {}, u"재공품추가"_s, lot, job.endDay, time);
        Lot output;
        output.name = lot;
        output.stock = job.good;
        output.received = job.endDay;
        addLot(own, output);
        // Rejected pieces used material as well, so the need is based on good plus bad: 388 and 12
        // at a usage of 1.25 draw 500. Fractions are cut off, so 401 pieces draw 501.
        for (const BomLine& line : product.bom)
            issue(line.item, qint64(std::trunc(double(job.good + job.bad) * line.usage)), job, lot, time);
        if (product.kind == ItemKind::Finished) moveToFinished(job, lot, time);
        writeDefects(job, process, time);
        writeInspection(job);
    }

    // Takes the good pieces back out of the work in process that endJob has just added, so a
    // finished product keeps no floor stock between jobs. The receipt and the finished ledger
    // carry the same job numbers, and finishedBalance_ only grows.
    void moveToFinished(const Job& job, const QString& lot, const QString& time) {
        Stock& own = stocks_[job.product];
        own.balance -= job.good;
        for (int i = 0; i < own.lots.size(); ++i) {
            if (own.lots[i].name != lot) continue;
            own.lots[i].stock -= job.good;
            if (own.lots[i].stock < 1) own.lots.removeAt(i);
            break;
        }
        ledger(job.product, {}, {job.opSeq, job.sub, job.good}, u"제품투입"_s, lot, job.endDay, time);
        const QString code = plant_.items[job.product].code;
        const QString day = dateText(job.endDay);
        put(Receipt, u"P_PRODUCT_IPGO"_s, {job.opSeq, job.sub, job.sub, day, code, job.good, lot, day, time});
        double& finished = finishedBalance_[job.product];
        finished += job.good;
        put(FinishedLedger, u"P_PRODUCT_STORE"_s, {code, job.opSeq, job.sub, job.good, lot, finished, day, day, time});
    }

    void writeDefects(const Job& job, const QString& process, const QString& time) {
        const Machine& machine = plant_.machines[job.machine];
        const QString day = dateText(job.endDay);
        const QList<QString>& codes = plant_.defectCodes[machine.process];
        if (job.bad > 0) {
            // With more than three bad pieces, 40% of the jobs split them over two codes: 7 become
            // 3 and 4. The second code is the next in the list, wrapping at the end; it differs
            // from the first as a process has at least five.
            const int first = job.bad > 3 && random_.chance(0.4) ? job.bad / 2 : job.bad;
            const int a = random_.between(0, int(codes.size()) - 1);
            const int b = (a + 1) % int(codes.size());
            put(Defect, u"P_BADQTY"_s,
                {job.opSeq, job.sub, codes[a], first, process, machine.code, plant_.items[job.product].code, day,
                 time});
            if (first < job.bad)
                put(Defect, u"P_BADQTY"_s,
                    {job.opSeq, job.sub, codes[b], job.bad - first, process, machine.code,
                     plant_.items[job.product].code, day, time});
        }
        if (random_.chance(0.15)) {
            // A stop lasts 5 to 60 minutes in steps of five and is dated to the shift's day, even
            // if the job ended the next morning.
            put(Downtime, u"P_BIGADONG"_s,
                {job.opSeq, job.sub, machine.code,
                 plant_.downtimeCodes[random_.between(0, int(plant_.downtimeCodes.size()) - 1)], dateText(job.day),
                 5 * random_.between(1, 12), job.workers, day, time});
        }
    }

    QString sample(const SpecItem& spec, bool out) {
        if (spec.visual) return out ? u"NG"_s : u"OK"_s;
        // A failing value exceeds the upper limit by 10% to 50% of the band: limits of 99 and 101
        // give 101.2 to 102.
        const double value =
            out ? spec.high + (spec.high - spec.low) * random_.between(0.1, 0.5) : random_.between(spec.low, spec.high);
        return QString::number(std::round(value * 100) / 100);
    }

    void writeInspection(const Job& job) {
        const Item& product = plant_.items[job.product];
        if (product.inspectionStandard.isEmpty() || !random_.chance(0.75)) return;
        if (inspectionDay_ != job.day) return;  // a night job ending next morning was inspected at its start
        const QString number = dayNumber(job.day, ++inspectionCounter_);
        const int shift = job.night ? 0 : 1;
        const bool failed = random_.chance(0.02);
        const QString day = dateText(job.day);
        const QString time = stamp(job.start);
        const QString tester = plant_.employees[random_.between(0, int(plant_.employees.size()) - 1)];
        // The verdict covers the whole job: its good quantity counts either entirely as passed or
        // entirely as failed.
        put(Inspection, u"Q_CHOJUNGJONGTEST_RESULT"_s,
            {number, product.inspectionStandard, product.code, job.seq, shift, day, failed ? u"0"_s : u"1"_s, job.good,
             failed ? 0 : job.good, failed ? job.good : 0, tester, day, time});
        // A failed inspection has exactly one failing item, and -1 matches none. The draw needs a
        // non-empty list, which holds because a standard is set together with its items.
        const int failedItem = failed ? random_.between(0, int(product.specItems.size()) - 1) : -1;
        for (int i = 0; i < product.specItems.size(); ++i) {
            const SpecItem& spec = product.specItems[i];
            const bool out = i == failedItem;
            // Of the three samples only the second can leave the limits. SpecItemNumber also
            // numbers the standard's own rows, so results and standard join.
            put(InspectionItem, u"Q_CHOJUNGJONGTEST_RESULT_SUB"_s,
                {job.seq, product.code, shift, product.inspectionStandard, number,
                 SpecItemNumber(product.inspectionStandard, i), day, sample(spec, false), sample(spec, out),
                 sample(spec, false), out ? u"불합격"_s : u"합격"_s, day, time});
        }
    }

    SqliteFile& db_;
    const Plant& plant_;
    PlantRandom& random_;
    PlantCounts& counts_;
    QList<std::shared_ptr<SqliteStatement>> statements_;
    QList<Stock> stocks_;
    QHash<int, double> finishedBalance_;
    QList<bool> benchMachine_;
    QList<Job> nightJobs_;
    QDate inspectionDay_;
    int inspectionCounter_ = 0;
    QString failed_;
};

// Sundays and a few holidays a year are off.
bool isWorkingDay(const QDate& day, PlantRandom& random) {
    if (day.dayOfWeek() == 7) return false;
    return !random.chance(0.03);
}

}  // namespace

// first must lie before today, since BEGIN is issued inside the loop and the final COMMIT needs an
// open transaction. On failure nothing is rolled back here, and months already committed stay in
// the file.
bool Write(SqliteFile& db, const Plant& plant, const QDate& first, const QDate& today, PlantRandom& random,
           PlantCounts* counts, QString* error) {
    Writer writer(db, plant, random, *counts);
    for (QDate day = first; day < today && writer.ok(); day = day.addDays(1)) {
        // A transaction per month keeps the file's writes large.
        if (day == first || day.day() == 1) {
            if (day != first && !db.exec(u"COMMIT"_s)) break;
            if (!db.exec(u"BEGIN"_s)) break;
        }
        writer.runDay(day, isWorkingDay(day, random));
    }
    if (writer.ok()) writer.finish(today);
    if (!writer.ok() || !db.exec(u"COMMIT"_s)) {
        *error = writer.ok() ? db.error() : writer.error();
        return false;
    }
    return true;
}

}  // namespace PlantHistory

/*
 * Creates a complete plant database and can add a day's work orders to an existing one.
 * GeneratePlant goes through tables, master data, history, today's orders, indexes and finally the
 * journal mode, and after a failure it skips the remaining steps. Masters and history draw from
 * one random generator in turn, so changing the order or number of draws changes the plant a seed
 * gives. The day's orders use a generator of their own, seeded from the seed and the date.
 */
#include "plant_generator.h"

#include <QFile>

#include "database/demo_database.h"
#include "failure.h"
#include "plant_history.h"
#include "plant_masters.h"
#include "sqlite_file.h"

using namespace Qt::StringLiterals;

namespace {

QString dateText(const QDate& day) {
    return day.toString(u"yyyy-MM-dd"_s);
}

std::optional<QStringList> schemaStatements(QString* error) {
    QFile file(u":/db/schema.sql"_s);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(error, u"The schema script is missing from the program"_s);
        return std::nullopt;
    }
    return SplitSqlScript(QString::fromUtf8(file.readAll()));
}

// CREATE UNIQUE INDEX does not match, so such a statement runs together with the tables.
bool isIndex(const QString& statement) {
    return statement.startsWith(u"CREATE INDEX"_s, Qt::CaseInsensitive);
}

// The counter after the highest "yyyymmdd" + 3-digit number of the day in a column.
int nextCounter(SqliteFile& db, const QString& sql, const QDate& day) {
    // A highest number of 20240315012 gives 13; an empty result converts to 0 and gives 1.
    return db.scalar(sql, {day.toString(u"yyyyMMdd"_s) + u"%"_s}).right(3).toInt() + 1;
}

// Counter 7 on 15 March 2024 gives 20240315007. The zero padding keeps text order equal to number
// order up to 999, which the MAX in nextCounter's queries relies on.
QString numbered(const QDate& day, int counter) {
    return day.toString(u"yyyyMMdd"_s) + u"%1"_s.arg(counter, 3, 10, QLatin1Char('0'));
}

struct DayMachine {
    QString code;
    QString address;
    QString process;
    QStringList products;
    bool benchAssembly = false;
};

// Ordering by the equipment's rowid keeps a machine's rows together, so comparing with the last
// machine is enough to group them. The fixed order also matters to DayOrders::add, which makes its
// random draws machine by machine.
QList<DayMachine> dayMachines(SqliteFile& db) {
    QList<DayMachine> machines;
    SqliteStatement rows(db,
                         u"SELECT E.equipment_code, E.ipaddress, T.process_code, T.product_code, "
                         "(SELECT COUNT(*) FROM B_BOM C WHERE C.high_bom_code = 'B' || T.product_code) "
                         "FROM B_EQUIPMENT E INNER JOIN B_EQUIPMENT_TIME T ON T.equipment_code = E.equipment_code "
                         "ORDER BY E.rowid, T.rowid"_s);
    while (rows.next()) {
        if (machines.isEmpty() || machines.last().code != rows.text(0)) {
            // Address and process come from the machine's first row. The inner join leaves out
            // machines without a product, so `products` always has an entry and the modulo in
            // add() never divides by zero.
            machines.append({rows.text(0), rows.text(1), rows.text(2), {}, false});
        }
        machines.last().products.append(rows.text(3));
        // One product with 20 or more component rows is enough to mark the whole machine.
        if (rows.integer(4) >= 20) machines.last().benchAssembly = true;
    }
    return machines;
}

// Writes the orders of one day, and the jobs of those already started, through two statements
// prepared once and bound again for each row. It opens no transaction itself; AddDayOrders holds
// one around it.
class DayOrders {
  public:
    // Mixing the day's Julian number into the seed gives each date its own sequence of draws,
    // which repeats for the same seed and date.
    DayOrders(SqliteFile& db, const QDate& day, quint64 seed)
        : db_(db),
          day_(day),
          random_(seed ^ quint64(day.toJulianDay())),
          order_(db,
                 u"INSERT INTO B_JAKUPJISI_MASTER (PROD_NO, SEQ, process_code, equipment_code, PRODUCT_CODE, "
                 "cproduct_code, pumbun, palette_code, jisi_date, jisi_time, juya_gubun, Plan_Qty, ORDER_QTY, QTY, "
                 "bad_QTY, end_yn, employee_Su, employee, EMPLOYEE_No, Bom_Code, sunbun, last_date, last_time, "
                 "user_id) SELECT ?, ?, ?, ?, product_code, product_code, PUMBUN, 'PL01', ?, ?, ?, ?, ?, ?, ?, ?, "
                 "?, '', ?, 'B' || product_code, ?, ?, ?, '' FROM B_PRODUCT_MASTER WHERE product_code = ?"_s),
          job_(db,
               u"INSERT INTO P_SANGSAN_MASTER (Prod_no, Seq, Op_Seq, Op_Seq_sub, Process_Code, Equipment_Code, "
               "Product_Code, JisiQty, Qty, Bad_Qty, Sdate, Stime, Edate, Etime, Min, JISI_DATE, jakup_Date, "
               "employee_Su, employee_No, lot_no, Last_date, Last_time, User_id) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '')"_s) {
        // Both counters are read once and then advanced in memory, so no one else may number
        // orders or jobs for the day until the transaction ends.
        orderCounter_ = nextCounter(db, u"SELECT MAX(PROD_NO) FROM B_JAKUPJISI_MASTER WHERE PROD_NO LIKE ?"_s, day);
        jobCounter_ = nextCounter(db, u"SELECT MAX(Op_Seq) FROM P_SANGSAN_MASTER WHERE Op_Seq LIKE ?"_s, day);
        SqliteStatement employees(db, u"SELECT EMPLOYEE_NO FROM B_EMPLOYEE ORDER BY idx"_s);
        while (employees.next()) employees_.append(employees.text(0));
    }

    bool add() {
        // Counts only bench machines without the assembly mark, so an assembly machine that comes
        // first does not use up the free press.
        int benchPresses = 0;
        for (const DayMachine& machine : dayMachines(db_)) {
            const bool bench = machine.address == kBenchTerminalAddress;
            QStringList statuses;
            // Status "3" is a finished order, "2" a running one and "1" one not started. The
            // bench's assembly machine gets three that have not started.
            if (bench && machine.benchAssembly) {
                statuses = {u"1"_s, u"1"_s, u"1"_s};
            } else if (bench) {
                // The first press is free for the bench's jobs; the second runs one.
                statuses = benchPresses++ == 0 ? QStringList{u"3"_s, u"1"_s, u"1"_s, u"1"_s}
                                               : QStringList{u"2"_s, u"1"_s, u"1"_s};
            } else {
                // The weights 40, 40 and 20 belong to a finished, a running and a waiting first
                // order; one to three waiting orders follow it.
                const int first = random_.weighted({40, 40, 20});
                statuses.append(first == 0 ? u"3"_s : (first == 1 ? u"2"_s : u"1"_s));
                for (int i = random_.between(1, 3); i > 0; --i) statuses.append(u"1"_s);
            }
            // Products are dealt out in rotation: with two products, four orders take entries 0,
            // 1, 0 and 1, ranked 1 to 4.
            for (int i = 0; i < statuses.size(); ++i)
                if (!addOrder(machine, machine.products[i % machine.products.size()], statuses[i], u"1"_s, i + 1))
                    return false;
            // Machines of other processes than these two get one more waiting order, for shift 0
            // at 19:30. It continues the rotation and the ranking: after three orders it takes
            // entry 3 modulo the product count and rank 4.
            if (machine.process != u"P060"_s && machine.process != u"P070"_s &&
                !addOrder(machine, machine.products[statuses.size() % machine.products.size()], u"1"_s, u"0"_s,
                          int(statuses.size()) + 1))
                return false;
        }
        return db_.ok();
    }

  private:
    bool addOrder(const DayMachine& machine, const QString& product, const QString& status, const QString& shift,
                  int rank) {
        const QString prodNo = numbered(day_, orderCounter_++);
        const QString seq = prodNo + u"001"_s;
        const int qty = 10 * random_.between(10, 50);
        const int workers = random_.between(1, 3);
        const QString employee =
            employees_.isEmpty() ? QString(u""_s) : employees_[random_.between(0, int(employees_.size()) - 1)];
        const bool finished = status == u"3"_s;
        // What a finished order lacks in good pieces is booked as bad: 200 ordered and a draw of 2
        // give 198 good and 2 bad. An unfinished order has neither.
        const int good = finished ? qty - random_.between(0, 3) : 0;
        const QString day = dateText(day_);
        order_.bindAll({prodNo, seq, machine.process, machine.code, day, shift == u"1"_s ? u"07:30"_s : u"19:30"_s,
                        shift, qty, finished ? good : qty, good, finished ? qty - good : 0, status, workers, employee,
                        QString::number(rank), day, finished ? u"074000"_s : u"073000"_s, product});
        if (!order_.run()) return false;
        // An order that has not started has no job row and uses up no job number.
        if (status == u"1"_s) return true;
        const QString opSeq = numbered(day_, jobCounter_++);
        // A running job keeps its end date, end time and lot empty and its minutes at 0. A
        // finished one runs from 06:00 to 07:40, hence the 100 minutes, and its lot is the date
        // part of SEQ with the process: 20240315007001 on P060 gives 240315/P060.
        job_.bindAll({prodNo,
                      seq,
                      opSeq,
                      opSeq + u"001"_s,
                      machine.process,
                      machine.code,
                      product,
                      qty,
                      good,
                      day,
                      finished ? u"06:00"_s : u"08:10"_s,
                      finished ? day : QString(u""_s),
                      finished ? u"07:40"_s : QString(u""_s),
                      finished ? 100 : 0,
                      day,
                      day,
                      workers,
                      employee,
                      finished ? seq.mid(2, 6) + u"/"_s + machine.process : QString(u""_s),
                      day,
                      finished ? u"074000"_s : u"081000"_s});
        return job_.run();
    }

    SqliteFile& db_;
    QDate day_;
    PlantRandom random_;
    SqliteStatement order_;
    SqliteStatement job_;
    QStringList employees_;
    int orderCounter_ = 1;
    int jobCounter_ = 1;
};

}  // namespace

bool AddDayOrders(SqliteFile& db, const QDate& day, quint64 seed, QString* error) {
    // A day that already has orders is left as it is, so calling this again for the same day adds
    // nothing.
    if (db.scalar(u"SELECT COUNT(*) FROM B_JAKUPJISI_MASTER WHERE jisi_date = ?"_s, {dateText(day)}).toInt() > 0)
        return true;
    // Takes the write lock before DayOrders reads the highest numbers, so no other writer can use
    // them in between.
    if (!db.exec(u"BEGIN IMMEDIATE"_s)) return Fail(error, db.error());
    DayOrders orders(db, day, seed);
    if (!orders.add()) {
        // The reason is saved first because the ROLLBACK is a statement too and may replace the
        // error.
        const QString why = db.error();
        db.exec(u"ROLLBACK"_s);
        return Fail(error, why);
    }
    return db.exec(u"COMMIT"_s) || Fail(error, db.error());
}

std::optional<PlantCounts> GeneratePlant(const QString& sqliteFile, const PlantSize& size, QString* error) {
    if (size.years < 1 || size.years > 5) return FailWith(error, u"years must be 1 to 5"_s);
    // Written as a negation so that NaN, which fails both comparisons, is refused as well.
    if (!(size.scale > 0 && size.scale <= 1)) return FailWith(error, u"scale must be above 0 and at most 1"_s);
    // SQLite would take a leftover journal or WAL beside the path as part of the new file. The
    // size checks come first, so a bad size leaves an existing plant in place.
    for (const QString& suffix : {u""_s, u"-wal"_s, u"-shm"_s, u"-journal"_s}) QFile::remove(sqliteFile + suffix);
    const std::optional<QStringList> schema = schemaStatements(error);
    if (!schema) return std::nullopt;

    PlantCounts counts;
    {
        // The surrounding block closes the database before the counts are returned, so the caller
        // finds a finished file.
        SqliteFile db(sqliteFile);
        // Nothing here needs to survive a crash: a broken file is simply made again.
        bool ok = db.ok() && db.exec(u"PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144"_s);
        for (const QString& statement : *schema)
            if (ok && !isIndex(statement)) ok = db.exec(statement);
        PlantRandom random(size.seed);
        const PlantMasters::Plant plant = PlantMasters::Build(random);
        ok = ok && db.exec(u"BEGIN"_s) && PlantMasters::Write(db, plant, random) && db.exec(u"COMMIT"_s);
        // Five years at scale 1 make 1825 days; one year at scale 0.001 rounds to 0 and is raised
        // to the minimum of 2.
        const int days = std::max(2, int(std::lround(size.years * 365.0 * size.scale)));
        QString why;
        ok = ok && PlantHistory::Write(db, plant, size.today.addDays(-days), size.today, random, &counts, &why);
        if (!why.isEmpty()) return FailWith(error, why);
        // AddDayOrders begins its own transaction, and SQLite does not nest them, so none may be
        // open here.
        ok = ok && AddDayOrders(db, size.today, size.seed, &why);
        if (!why.isEmpty()) return FailWith(error, why);
        // Indexes are built once over the finished tables: far quicker than keeping them during millions of inserts.
        for (const QString& statement : *schema)
            if (ok && isIndex(statement)) ok = db.exec(statement);
        // ANALYZE gathers its figures per index, so it has to follow the index loop.
        if (ok && size.analyze) ok = db.exec(u"ANALYZE"_s);
        // The terminal runs its files in WAL mode; the mode is stored in the file.
        ok = ok && db.exec(u"PRAGMA journal_mode=WAL"_s);
        // Steps that report through `why` have returned above; the others leave their reason in
        // the database's own error.
        if (!ok) return FailWith(error, db.error());
    }
    return counts;
}

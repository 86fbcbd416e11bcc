#include "database/demo_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <optional>
#include <span>

#include "database/tables.h"

using namespace Qt::StringLiterals;

namespace {

const QString kSchemaScript = u":/db/schema.sql"_s;
const QString kDemoScript = u":/db/demo.sql"_s;

// The machines of db/demo.sql; only these follow the terminal's address.
const char* const kDemoEquipment[] = {"R001", "R002", "R003", "R004", "R005", "R006"};

// One work order the demo issues for a day; a started one also gets its job (production result).
struct DemoOrder {
    const char* process;
    const char* equipment;
    const char* product;
    int orderQty;
    const char* status;  // end_yn: '1' not started, '2' running, '3' finished
    const char* shift;   // juya_gubun: '1' day, '0' night
    int workers;
    const char* employee;
    const char* start;  // job start "HH:MM"
    const char* end;    // job end "HH:MM"; empty while running
    int good;
    int bad;
    const char* defectCode;  // the job's one defect row, when bad > 0
    int downtimeMinutes;
    const char* downtimeCode;
};

// Each process has work on its machines; R003 runs a job and has a second order waiting (a start there is
// refused while the first runs), R006 may run several orders at once, W1002 has no inspection standard.
const DemoOrder kTodaysOrders[] = {
    {"P010", "R001", "W1001", 300, "3", "1", 1, "E1001", "06:00", "07:40", 296, 4, "BD01", 0, ""},
    {"P010", "R001", "W1003", 300, "1", "1", 1, "E1001", "", "", 0, 0, "", 0, ""},
    {"P010", "R002", "W1002", 250, "1", "1", 1, "E1002", "", "", 0, 0, "", 0, ""},
    {"P020", "R003", "W2001", 120, "2", "1", 2, "E1003", "08:00", "", 0, 2, "BD05", 10, "BG03"},
    {"P020", "R003", "W2002", 120, "1", "1", 2, "E1003", "", "", 0, 0, "", 0, ""},
    {"P020", "R004", "W3001", 80, "1", "1", 1, "E1004", "", "", 0, 0, "", 0, ""},
    {"P030", "R005", "F1001", 100, "1", "1", 3, "E1005", "", "", 0, 0, "", 0, ""},
    {"P030", "R005", "F1002", 100, "1", "0", 3, "E1006", "", "", 0, 0, "", 0, ""},
    {"P040", "R006", "F2001", 60, "1", "1", 2, "E1007", "", "", 0, 0, "", 0, ""},
};

// The night shift of the day before, still running when the day starts.
const DemoOrder kYesterdaysOrders[] = {
    {"P040", "R006", "F2001", 80, "2", "0", 2, "E1008", "20:00", "", 0, 0, "", 0, ""},
};

const auto kOrderIssueTime = u"053000"_s;
const auto kOrderIssueClock = u"05:30"_s;
const auto kPalette = u"PL01"_s;

const auto kCountOrdersOn = uR"(SELECT COUNT(*) FROM B_JAKUPJISI_MASTER WHERE jisi_date = ?)"_s;

const auto kCountRunningOn = uR"(SELECT COUNT(*) FROM B_JAKUPJISI_MASTER WHERE equipment_code = ? AND end_yn = ?)"_s;

const auto kLastProdNo = uR"(SELECT MAX(PROD_NO) FROM B_JAKUPJISI_MASTER WHERE substr(PROD_NO, 1, 8) = ?)"_s;

const auto kLastOpSeq = uR"(SELECT MAX(Op_Seq) FROM P_SANGSAN_MASTER WHERE substr(Op_Seq, 1, 8) = ?)"_s;

const auto kSetEquipmentAddress = uR"(UPDATE B_EQUIPMENT SET ipaddress = ? WHERE equipment_code = ?)"_s;

// The part number and the bill-of-materials code come from the product's own master rows.
const auto kInsertWorkOrder =
    uR"(
INSERT INTO B_JAKUPJISI_MASTER
    (PROD_NO, SEQ, process_code, equipment_code, PRODUCT_CODE, cproduct_code, pumbun, palette_code, jisi_date,
     jisi_time, juya_gubun, Plan_Qty, ORDER_QTY, QTY, bad_QTY, end_yn, employee_Su, employee, EMPLOYEE_No,
     Bom_Code, sunbun, last_date, last_time, user_id)
SELECT ?, ?, ?, ?, p.product_code, p.product_code, p.PUMBUN, ?, ?,
       ?, ?, ?, ?, ?, ?, ?, ?, '', ?,
       (SELECT MIN(b.bom_code) FROM B_BOM b WHERE b.product_code = p.product_code), ?, ?, ?, ''
FROM B_PRODUCT_MASTER p
WHERE p.product_code = ?)"_s;

const auto kInsertJob =
    uR"(
INSERT INTO P_SANGSAN_MASTER
    (Prod_no, Seq, Op_Seq, Op_Seq_sub, Process_Code, Equipment_Code, Product_Code, JisiQty, Qty, Bad_Qty, Sdate,
     Stime, Edate, Etime, Min, JISI_DATE, jakup_Date, employee_Su, employee_No, lot_no, Last_date, Last_time,
     User_id)
VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ''))"_s;

const auto kInsertDefect =
    uR"(
INSERT INTO P_BADQTY
    (Prod_No, Seq, Op_seq, Op_seq_sub, ProcessBad_code, Bad_Qty, Process_Code, EquipMent_Code, Product_code, Bigo,
     Employee_no, Last_Date, Last_Time, User_Id)
VALUES ('', '', ?, ?, ?, ?, ?, ?, ?, '', '', ?, ?, ''))"_s;

const auto kInsertDowntime =
    uR"(
INSERT INTO P_BIGADONG
    (Prod_No, Seq, Op_seq, Op_seq_sub, EquipMent_Code, Bigadong_Code, Biga_Date, Min, Employee_su, Bigo, Last_Date,
     Last_Time, User_Id)
VALUES ('', '', ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ''))"_s;

bool Fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

QString Latin1(const char* text) {
    return QString::fromLatin1(text);
}

// A connection of our own, removed again on leaving, so the caller's session is never disturbed.
class Connection {
  public:
    explicit Connection(const QString& file)
        : name_(u"demo-database-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
        db_ = QSqlDatabase::addDatabase(u"QSQLITE"_s, name_);
        db_.setDatabaseName(file);
        db_.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
    }
    ~Connection() {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool open(QString* error) {
        if (db_.open()) return true;
        return Fail(error, u"Cannot open the database %1: %2"_s.arg(db_.databaseName(), db_.lastError().text()));
    }
    const QSqlDatabase& database() const { return db_; }

  private:
    QString name_;
    QSqlDatabase db_;
};

bool Exec(QSqlQuery& query, const QString& sql, const QVariantList& values, QString* error) {
    query.setForwardOnly(true);
    if (!query.prepare(sql)) return Fail(error, query.lastError().text());
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) return Fail(error, query.lastError().text());
    return true;
}

bool Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error) {
    QSqlQuery query(db);
    return Exec(query, sql, values, error);
}

// The first column of the first row; an empty QVariant when there is no row.
std::optional<QVariant> QueryValue(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                                   QString* error) {
    QSqlQuery query(db);
    if (!Exec(query, sql, values, error)) return std::nullopt;
    return query.next() ? query.value(0) : QVariant();
}

// BEGIN IMMEDIATE takes the write lock before the first read, so two terminals starting the demo at once
// cannot both find the day empty.
bool InTransaction(const QSqlDatabase& db, const std::function<bool()>& work, QString* error) {
    if (!Exec(db, u"BEGIN IMMEDIATE"_s, {}, error)) return false;
    if (work() && Exec(db, u"COMMIT"_s, {}, error)) return true;
    QString ignored;
    Exec(db, u"ROLLBACK"_s, {}, &ignored);
    return false;
}

std::optional<QString> ReadScript(const QString& resource, QString* error) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(error, u"The database script %1 is missing from the program"_s.arg(resource));
        return std::nullopt;
    }
    return QString::fromUtf8(file.readAll());
}

bool RunScripts(const QString& file, const QStringList& resources, QString* error) {
    QStringList statements;
    for (const QString& resource : resources) {
        std::optional<QString> script = ReadScript(resource, error);
        if (!script) return false;
        statements += SplitSqlScript(*script);
    }
    Connection connection(file);
    if (!connection.open(error)) return false;
    const QSqlDatabase& db = connection.database();
    // Several terminal processes may share the file; WAL is stored in the file once set.
    if (!Exec(db, u"PRAGMA journal_mode=WAL"_s, {}, error)) return false;
    return InTransaction(
        db,
        [&] {
            for (const QString& statement : statements) {
                if (!Exec(db, statement, {}, error)) return false;
            }
            return true;
        },
        error);
}

void RemoveDatabaseFiles(const QString& file) {
    QFile::remove(file);
    QFile::remove(file + u"-wal"_s);
    QFile::remove(file + u"-shm"_s);
}

// Built beside the target and renamed into place, so no half-built file is ever found by a later start.
bool CreateDemoFile(const QString& file, QString* error) {
    const QString building = u"%1.%2.new"_s.arg(file).arg(QCoreApplication::applicationPid());
    RemoveDatabaseFiles(building);
    if (!RunScripts(building, {kSchemaScript, kDemoScript}, error)) {
        RemoveDatabaseFiles(building);
        return false;
    }
    if (QFile::rename(building, file)) return true;
    RemoveDatabaseFiles(building);
    // Another terminal process created it meanwhile: use that one.
    if (QFileInfo::exists(file)) return true;
    return Fail(error, u"Cannot create the demo database %1"_s.arg(file));
}

bool SetEquipmentAddress(const QSqlDatabase& db, const QString& terminalIp, QString* error) {
    for (const char* code : kDemoEquipment) {
        if (!Exec(db, kSetEquipmentAddress, {terminalIp, Latin1(code)}, error)) return false;
    }
    return true;
}

std::optional<bool> HasOrdersOn(const QSqlDatabase& db, const QString& day, QString* error) {
    std::optional<QVariant> count = QueryValue(db, kCountOrdersOn, {day}, error);
    if (!count) return std::nullopt;
    return count->toInt() > 0;
}

// The counter that follows the highest "yyyymmdd" + 3-digit number of the day (1 when there is none).
std::optional<int> NextCounter(const QSqlDatabase& db, const QString& statement, const QString& dayDigits,
                               QString* error) {
    std::optional<QVariant> last = QueryValue(db, statement, {dayDigits}, error);
    if (!last) return std::nullopt;
    return last->toString().right(3).toInt() + 1;
}

QString Numbered(const QString& dayDigits, int counter) {
    return dayDigits + u"%1"_s.arg(counter, 3, 10, QLatin1Char('0'));
}

// "HH:MM" as a change stamp "hhmmss".
QString Stamp(const QString& clock) {
    return QString(clock).remove(u':') + u"00"_s;
}

struct Job {
    QString prodNo;
    QString seq;
    QString opSeq;
    QString day;
};

// The defects recorded on the job and, for the running one, its downtime.
bool InsertDefectAndDowntime(const QSqlDatabase& db, const DemoOrder& order, const Job& job, const QString& lastTime,
                             QString* error) {
    const QString opSeqSub = job.opSeq + u"001"_s;
    if (order.bad > 0 && !Exec(db, kInsertDefect,
                               {job.opSeq, opSeqSub, Latin1(order.defectCode), order.bad, Latin1(order.process),
                                Latin1(order.equipment), Latin1(order.product), job.day, lastTime},
                               error)) {
        return false;
    }
    if (order.downtimeMinutes <= 0) return true;
    return Exec(db, kInsertDowntime,
                {job.opSeq, opSeqSub, Latin1(order.equipment), Latin1(order.downtimeCode), job.day,
                 order.downtimeMinutes, order.workers, job.day, lastTime},
                error);
}

bool InsertJob(const QSqlDatabase& db, const DemoOrder& order, const Job& job, QString* error) {
    const QString opSeqSub = job.opSeq + u"001"_s;
    const QString start = Latin1(order.start);
    const QString end = Latin1(order.end);
    const bool finished = !end.isEmpty();
    const int minutes =
        finished ? QTime::fromString(start, u"HH:mm"_s).secsTo(QTime::fromString(end, u"HH:mm"_s)) / 60 : 0;
    // The output lot that the job end gives: characters 3 to 8 of the order sequence, "/", the process.
    const QString lot = finished ? job.seq.mid(2, 6) + u'/' + Latin1(order.process) : u""_s;
    const QString lastTime = Stamp(finished ? end : start);
    const bool ok = Exec(db, kInsertJob,
                         {job.prodNo,
                          job.seq,
                          job.opSeq,
                          opSeqSub,
                          Latin1(order.process),
                          Latin1(order.equipment),
                          Latin1(order.product),
                          order.orderQty,
                          order.good,
                          order.bad,
                          job.day,
                          start,
                          finished ? job.day : u""_s,
                          end,
                          minutes,
                          job.day,
                          job.day,
                          order.workers,
                          Latin1(order.employee),
                          lot,
                          job.day,
                          lastTime},
                         error);
    return ok && InsertDefectAndDowntime(db, order, job, lastTime, error);
}

// A machine never gets a second running demo order: when it still runs one of an earlier demo day, the day's
// order for it is issued as not started.
std::optional<QString> StatusFor(const QSqlDatabase& db, const DemoOrder& order, QString* error) {
    const QString status = Latin1(order.status);
    if (status != StatusCode(WorkOrderStatus::Running)) return status;
    std::optional<QVariant> running =
        QueryValue(db, kCountRunningOn, {Latin1(order.equipment), StatusCode(WorkOrderStatus::Running)}, error);
    if (!running) return std::nullopt;
    return running->toInt() > 0 ? StatusCode(WorkOrderStatus::NotStarted) : status;
}

bool InsertWorkOrder(const QSqlDatabase& db, const DemoOrder& order, const Job& job, const QString& status, int rank,
                     QString* error) {
    const bool finished = status == StatusCode(WorkOrderStatus::Finished);
    QSqlQuery query(db);
    // The job end overwrites the ordered quantity with the good count.
    const bool ok =
        Exec(query, kInsertWorkOrder,
             {job.prodNo, job.seq, Latin1(order.process), Latin1(order.equipment), kPalette, job.day, kOrderIssueClock,
              Latin1(order.shift), order.orderQty, finished ? order.good : order.orderQty, finished ? order.good : 0,
              finished ? order.bad : 0, status, order.workers, Latin1(order.employee), QString::number(rank), job.day,
              finished ? Stamp(Latin1(order.end)) : kOrderIssueTime, Latin1(order.product)},
             error);
    if (!ok) return false;
    if (query.numRowsAffected() == 1) return true;
    return Fail(error, u"The demo product %1 is missing"_s.arg(Latin1(order.product)));
}

bool AddOrders(const QSqlDatabase& db, const QDate& day, std::span<const DemoOrder> orders, QString* error) {
    const QString dayText = day.toString(u"yyyy-MM-dd"_s);
    const QString dayDigits = day.toString(u"yyyyMMdd"_s);
    std::optional<int> prodCounter = NextCounter(db, kLastProdNo, dayDigits, error);
    std::optional<int> opCounter = NextCounter(db, kLastOpSeq, dayDigits, error);
    if (!prodCounter || !opCounter) return false;
    int rank = 0;
    for (const DemoOrder& order : orders) {
        std::optional<QString> status = StatusFor(db, order, error);
        if (!status) return false;
        Job job;
        job.prodNo = Numbered(dayDigits, (*prodCounter)++);
        job.seq = job.prodNo + u"001"_s;
        job.day = dayText;
        if (!InsertWorkOrder(db, order, job, *status, ++rank, error)) return false;
        if (*status == StatusCode(WorkOrderStatus::NotStarted)) continue;
        job.opSeq = Numbered(dayDigits, (*opCounter)++);
        if (!InsertJob(db, order, job, error)) return false;
    }
    return true;
}

bool AddDemoDays(const QSqlDatabase& db, const QDate& today, QString* error) {
    std::optional<bool> todayHasOrders = HasOrdersOn(db, today.toString(u"yyyy-MM-dd"_s), error);
    if (!todayHasOrders) return false;
    if (*todayHasOrders) return true;
    const QDate yesterday = today.addDays(-1);
    std::optional<bool> yesterdayHasOrders = HasOrdersOn(db, yesterday.toString(u"yyyy-MM-dd"_s), error);
    if (!yesterdayHasOrders) return false;
    if (!*yesterdayHasOrders && !AddOrders(db, yesterday, kYesterdaysOrders, error)) return false;
    return AddOrders(db, today, kTodaysOrders, error);
}

}  // namespace

QStringList SplitSqlScript(const QString& script) {
    QStringList statements;
    QString current;
    for (const QString& line : script.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u"--"_s)) continue;
        current += line + u'\n';
        if (!trimmed.endsWith(u';')) continue;
        // A trigger's body holds statements of its own; the trigger ends with its END.
        const bool trigger = current.trimmed().startsWith(u"CREATE TRIGGER"_s, Qt::CaseInsensitive);
        if (trigger && trimmed.compare(u"END;"_s, Qt::CaseInsensitive) != 0) continue;
        current = current.trimmed();
        current.chop(1);
        statements.append(current);
        current.clear();
    }
    if (!current.trimmed().isEmpty()) statements.append(current.trimmed());
    return statements;
}

bool CreateSchemaDatabase(const QString& file, QString* error) {
    return RunScripts(file, {kSchemaScript}, error);
}

bool PrepareDemoDatabase(const QString& file, const QDate& today, const QString& terminalIp, QString* error) {
    if (!today.isValid()) return Fail(error, u"No valid date for the demo's work orders"_s);
    if (!QFileInfo::exists(file) && !CreateDemoFile(file, error)) return false;
    Connection connection(file);
    if (!connection.open(error)) return false;
    const QSqlDatabase& db = connection.database();
    // A demo file made by an older terminal gains the tables and indexes added since.
    std::optional<QString> schema = ReadScript(kSchemaScript, error);
    if (!schema) return false;
    const QStringList schemaStatements = SplitSqlScript(*schema);
    auto upgrade = [&] {
        for (const QString& statement : schemaStatements) {
            if (!Exec(db, statement, {}, error)) return false;
        }
        return true;
    };
    return InTransaction(
        db, [&] { return upgrade() && SetEquipmentAddress(db, terminalIp, error) && AddDemoDays(db, today, error); },
        error);
}

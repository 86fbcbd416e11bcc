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

#include "database/db_session.h"
#include "database/db_transport.h"
#include "database/dialect.h"
#include "database/tables.h"
#include "platform/config.h"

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

const auto kLastProdNo = uR"(SELECT MAX(PROD_NO) FROM B_JAKUPJISI_MASTER WHERE {substr}(PROD_NO, 1, 8) = ?)"_s;

const auto kLastOpSeq = uR"(SELECT MAX(Op_Seq) FROM P_SANGSAN_MASTER WHERE {substr}(Op_Seq, 1, 8) = ?)"_s;

const auto kCountEquipment = uR"(SELECT COUNT(*) FROM B_EQUIPMENT)"_s;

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

// A connection of the demo's own, removed again on leaving, so the caller's session is never disturbed. The
// dialect writes each statement in the database's flavour (PostgreSQL's "quoted" names for [bracketed] ones, SQL
// Server's national literals for Korean text); the transport carries it and keeps the password out of what the
// driver says.
class Connection {
  public:
    Connection(std::unique_ptr<Dialect> dialect, std::unique_ptr<DbTransport> transport)
        : dialect_(std::move(dialect)),
          transport_(std::move(transport)),
          name_(u"demo-database-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}
    ~Connection() {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // An SQLite file that does not exist yet is made when it is opened; `existing` refuses that instead.
    bool open(bool existing, QString* error) {
        if (const QString problem = transport_->openProblem(); existing && !problem.isEmpty())
            return Fail(error, problem);
        db_ = transport_->createConnection(name_);
        QSqlError failure;
        if (!db_.open()) failure = db_.lastError();
        if (db_.isOpen() && dialect_->afterOpen(db_, *transport_, &failure)) return true;
        return Fail(error, u"Cannot open the database, %1: %2"_s.arg(transport_->describe(), said(failure)));
    }

    bool exec(QSqlQuery& query, const QString& sql, const QVariantList& values, QString* error) const {
        if (!transport_->prepare(query, dialect_->expand(sql))) return Fail(error, said(query.lastError()));
        for (const QVariant& value : values) query.addBindValue(value);
        if (!query.exec()) return Fail(error, said(query.lastError()));
        return true;
    }

    bool exec(const QString& sql, const QVariantList& values, QString* error) const {
        QSqlQuery query(db_);
        return exec(query, sql, values, error);
    }

    // The first column of the first row; an empty QVariant when there is no row.
    std::optional<QVariant> value(const QString& sql, const QVariantList& values, QString* error) const {
        QSqlQuery query(db_);
        if (!exec(query, sql, values, error)) return std::nullopt;
        return query.next() ? query.value(0) : QVariant();
    }

    // How many rows the statement changed, read the way the database tells it reliably.
    std::optional<int> execCounted(const QString& sql, const QVariantList& values, QString* error) const {
        const DbStatement counted = dialect_->counted(DbStatement(sql, values));
        QSqlQuery query(db_);
        if (!exec(query, counted.text, counted.params, error)) return std::nullopt;
        return dialect_->rowsAffected(query);
    }

    // Begun as the terminal begins its saves: on SQLite BEGIN IMMEDIATE takes the write lock before the first
    // read, so two terminals starting the demo at once cannot both find the day empty.
    bool inTransaction(const std::function<bool()>& work, QString* error) {
        QSqlError failure;
        if (!dialect_->begin(db_, *transport_, &failure)) return Fail(error, said(failure));
        if (work()) {
            if (dialect_->commit(db_, *transport_, &failure)) return true;
            Fail(error, said(failure));
        }
        dialect_->rollback(db_, *transport_);
        return false;
    }

  private:
    // What the database said, on one line and without the password.
    QString said(const QSqlError& failure) const {
        return transport_->withoutSecrets(ErrorFrom(failure).text).simplified();
    }

    std::unique_ptr<Dialect> dialect_;
    std::unique_ptr<DbTransport> transport_;
    QString name_;
    QSqlDatabase db_;
};

// The embedded database's file, reached the way the terminal reaches it; a busy file is waited for 5 s.
std::unique_ptr<DbTransport> FileTransport(const QString& file) {
    return MakeSqliteTransport(file, 5000);
}

std::optional<QString> ReadScript(const QString& resource, QString* error) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(error, u"The database script %1 is missing from the program"_s.arg(resource));
        return std::nullopt;
    }
    return QString::fromUtf8(file.readAll());
}

std::optional<QStringList> ScriptStatements(const QStringList& resources, QString* error) {
    QStringList statements;
    for (const QString& resource : resources) {
        std::optional<QString> script = ReadScript(resource, error);
        if (!script) return std::nullopt;
        statements += SplitSqlScript(*script);
    }
    return statements;
}

bool ExecAll(const Connection& db, const QStringList& statements, QString* error) {
    for (const QString& statement : statements) {
        if (!db.exec(statement, {}, error)) return false;
    }
    return true;
}

// Several terminal processes may share the file; the dialect puts it in WAL mode, which is stored in the file.
bool RunScripts(const QString& file, const QStringList& resources, QString* error) {
    const std::optional<QStringList> statements = ScriptStatements(resources, error);
    if (!statements) return false;
    Connection db(MakeSqliteDialect(), FileTransport(file));
    if (!db.open(false, error)) return false;
    return db.inTransaction([&] { return ExecAll(db, *statements, error); }, error);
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

bool SetEquipmentAddress(const Connection& db, const QString& terminalIp, QString* error) {
    for (const char* code : kDemoEquipment) {
        if (!db.exec(kSetEquipmentAddress, {terminalIp, Latin1(code)}, error)) return false;
    }
    return true;
}

std::optional<bool> HasOrdersOn(const Connection& db, const QString& day, QString* error) {
    std::optional<QVariant> count = db.value(kCountOrdersOn, {day}, error);
    if (!count) return std::nullopt;
    return count->toInt() > 0;
}

// The counter that follows the highest "yyyymmdd" + 3-digit number of the day (1 when there is none).
std::optional<int> NextCounter(const Connection& db, const QString& statement, const QString& dayDigits,
                               QString* error) {
    std::optional<QVariant> last = db.value(statement, {dayDigits}, error);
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
bool InsertDefectAndDowntime(const Connection& db, const DemoOrder& order, const Job& job, const QString& lastTime,
                             QString* error) {
    const QString opSeqSub = job.opSeq + u"001"_s;
    if (order.bad > 0 && !db.exec(kInsertDefect,
                                  {job.opSeq, opSeqSub, Latin1(order.defectCode), order.bad, Latin1(order.process),
                                   Latin1(order.equipment), Latin1(order.product), job.day, lastTime},
                                  error)) {
        return false;
    }
    if (order.downtimeMinutes <= 0) return true;
    return db.exec(kInsertDowntime,
                   {job.opSeq, opSeqSub, Latin1(order.equipment), Latin1(order.downtimeCode), job.day,
                    order.downtimeMinutes, order.workers, job.day, lastTime},
                   error);
}

bool InsertJob(const Connection& db, const DemoOrder& order, const Job& job, QString* error) {
    const QString opSeqSub = job.opSeq + u"001"_s;
    const QString start = Latin1(order.start);
    const QString end = Latin1(order.end);
    const bool finished = !end.isEmpty();
    const int minutes =
        finished ? QTime::fromString(start, u"HH:mm"_s).secsTo(QTime::fromString(end, u"HH:mm"_s)) / 60 : 0;
    // The output lot that the job end gives: characters 3 to 8 of the order sequence, "/", the process.
    const QString lot = finished ? job.seq.mid(2, 6) + u'/' + Latin1(order.process) : u""_s;
    const QString lastTime = Stamp(finished ? end : start);
    const bool ok = db.exec(kInsertJob,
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
std::optional<QString> StatusFor(const Connection& db, const DemoOrder& order, QString* error) {
    const QString status = Latin1(order.status);
    if (status != StatusCode(WorkOrderStatus::Running)) return status;
    std::optional<QVariant> running =
        db.value(kCountRunningOn, {Latin1(order.equipment), StatusCode(WorkOrderStatus::Running)}, error);
    if (!running) return std::nullopt;
    return running->toInt() > 0 ? StatusCode(WorkOrderStatus::NotStarted) : status;
}

bool InsertWorkOrder(const Connection& db, const DemoOrder& order, const Job& job, const QString& status, int rank,
                     QString* error) {
    const bool finished = status == StatusCode(WorkOrderStatus::Finished);
    // The job end overwrites the ordered quantity with the good count.
    const std::optional<int> inserted = db.execCounted(
        kInsertWorkOrder,
        {job.prodNo, job.seq, Latin1(order.process), Latin1(order.equipment), kPalette, job.day, kOrderIssueClock,
         Latin1(order.shift), order.orderQty, finished ? order.good : order.orderQty, finished ? order.good : 0,
         finished ? order.bad : 0, status, order.workers, Latin1(order.employee), QString::number(rank), job.day,
         finished ? Stamp(Latin1(order.end)) : kOrderIssueTime, Latin1(order.product)},
        error);
    if (!inserted) return false;
    if (*inserted == 1) return true;
    return Fail(error, u"The demo product %1 is missing"_s.arg(Latin1(order.product)));
}

bool AddOrders(const Connection& db, const QDate& day, std::span<const DemoOrder> orders, QString* error) {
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

bool AddDemoDays(const Connection& db, const QDate& today, QString* error) {
    std::optional<bool> todayHasOrders = HasOrdersOn(db, today.toString(u"yyyy-MM-dd"_s), error);
    if (!todayHasOrders) return false;
    if (*todayHasOrders) return true;
    const QDate yesterday = today.addDays(-1);
    std::optional<bool> yesterdayHasOrders = HasOrdersOn(db, yesterday.toString(u"yyyy-MM-dd"_s), error);
    if (!yesterdayHasOrders) return false;
    if (!*yesterdayHasOrders && !AddOrders(db, yesterday, kYesterdaysOrders, error)) return false;
    return AddOrders(db, today, kTodaysOrders, error);
}

// Only into a plant without equipment: the made-up master data must never mix with a real plant's.
bool LoadInto(Connection& db, const QDate& today, const QString& terminalIp, QString* error) {
    if (!today.isValid()) return Fail(error, u"No valid date for the demo's work orders"_s);
    if (terminalIp.isEmpty()) return Fail(error, u"No terminal address for the demo machines"_s);
    const std::optional<QStringList> demo = ScriptStatements({kDemoScript}, error);
    if (!demo) return false;
    return db.inTransaction(
        [&] {
            QString why;
            const std::optional<QVariant> equipment = db.value(kCountEquipment, {}, &why);
            if (!equipment)
                return Fail(error,
                            u"The plant's tables cannot be read (they must exist before the demo plant is "
                            "loaded): "_s +
                                why);
            if (equipment->toInt() > 0)
                return Fail(error,
                            u"The plant already has %1 equipment rows (B_EQUIPMENT): the demo plant is loaded "
                            "only into a plant without equipment"_s.arg(equipment->toInt()));
            return ExecAll(db, *demo, error) && SetEquipmentAddress(db, terminalIp, error) &&
                   AddDemoDays(db, today, error);
        },
        error);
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
    Connection db(MakeSqliteDialect(), FileTransport(file));
    if (!db.open(false, error)) return false;
    // A demo file made by an older terminal gains the tables and indexes added since.
    const std::optional<QStringList> schema = ScriptStatements({kSchemaScript}, error);
    if (!schema) return false;
    return db.inTransaction(
        [&] {
            return ExecAll(db, *schema, error) && SetEquipmentAddress(db, terminalIp, error) &&
                   AddDemoDays(db, today, error);
        },
        error);
}

bool LoadDemoPlant(const TerminalConfig& config, const QDate& today, const QString& terminalIp, QString* error) {
    Connection db(MakeDialectOf(config), MakeServerTransport(config));
    return db.open(true, error) && LoadInto(db, today, terminalIp, error);
}

bool LoadDemoPlantIntoFile(const QString& file, const QDate& today, const QString& terminalIp, QString* error) {
    Connection db(MakeSqliteDialect(), FileTransport(file));
    return db.open(true, error) && LoadInto(db, today, terminalIp, error);
}

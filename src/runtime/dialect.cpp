/*
 * Hides the differences between SQL Server and SQLite behind one interface. Statements are written
 * once with tokens in braces, which prepare() expands from the active dialect's own table before
 * the values are bound. The base class carries the common path, expand, prepare, bind and execute,
 * and the server dialect overrides prepare() and execCounted() to add a time-out and its own row
 * count. A connection is created first, then opened by the caller, and afterOpen() finishes its
 * setup.
 */
#include "runtime/dialect.h"

#include <sql.h>
#include <sqlext.h>

#include <QFileInfo>
#include <QSqlError>
#include <QSqlResult>

#include "runtime/config.h"

using namespace Qt::StringLiterals;

// Replaces the tokens one after another in table order. A token that the dialect does not list
// stays in the text and reaches the database as it is, so a new one has to be added to both
// tables.
QString Dialect::expand(const QString& text) const {
    if (!text.contains(u'{')) return text;
    QString out = text;
    for (const Token& token : tokens()) out.replace(QLatin1String(token.token), QLatin1String(token.replacement));
    return out;
}

bool Dialect::prepare(QSqlQuery& query, const QString& text) const {
    // Set before the query runs, as it tells the driver that rows are read once from first to last
    // and need not be kept for going back.
    query.setForwardOnly(true);
    return query.prepare(expand(text));
}

bool Dialect::exec(QSqlQuery& query, const DbStatement& statement) const {
    // prepare() is virtual, so the server dialect's command time-out applies here as well. Values
    // bind by position and must stand in the order of the '?' markers.
    if (!prepare(query, statement.text)) return false;
    for (const QVariant& value : statement.params) query.addBindValue(value);
    return query.exec();
}

// Taken straight after the statement: a later SELECT makes the driver's count stale.
std::optional<int> Dialect::execCounted(QSqlQuery& query, const DbStatement& statement) const {
    // No value means that the statement failed, which differs from 0, a statement that ran and
    // touched no row.
    if (!exec(query, statement)) return std::nullopt;
    return query.numRowsAffected();
}

QString ServerConnectionString(const TerminalConfig& config) {
    return u"DRIVER={SQL Server}"_s + u";Server="_s + config.IMIP + u";UID="_s + config.DBUSER + u";PWD="_s +
           config.DBPWD + u"; database ="_s + config.DBNAME + u";"_s;
}

namespace {

// For fixed commands without tokens or bound values; the text goes to the driver unexpanded. The
// error is copied out here because the query that holds it ends with this function.
bool execPlain(QSqlDatabase& db, const QString& text, QSqlError* error = nullptr) {
    QSqlQuery query(db);
    if (query.exec(text)) return true;
    if (error) *error = query.lastError();
    return false;
}

class ServerDialect : public Dialect {
  public:
    explicit ServerDialect(const TerminalConfig& config)
        : connectionString_(ServerConnectionString(config)), database_(config.DBNAME) {}

    QString name() const override { return u"mssql"_s; }

    QSqlDatabase createConnection(const QString& connectionName) const override {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, connectionName);
        db.setDatabaseName(connectionString_);
        // Connect options take effect when the connection is opened, so they are set here, before
        // the caller opens it.
        db.setConnectOptions(
            u"SQL_ATTR_LOGIN_TIMEOUT=100;SQL_ATTR_CONNECTION_TIMEOUT=100;SQL_ATTR_ODBC_VERSION=SQL_OV_ODBC3"_s);
        return db;
    }

    bool afterOpen(QSqlDatabase& db, QSqlError* error) const override { return useDefaultDatabase(db, error); }

    bool useDefaultDatabase(QSqlDatabase& db, QSqlError* error) const override {
        // A database name cannot be a bound value; it is quoted as an identifier instead.
        QString quoted = database_;
        // A closing bracket inside the name would end the identifier early, so it is doubled: a]b
        // becomes [a]]b].
        quoted.replace(u"]"_s, u"]]"_s);
        return execPlain(db, u"USE ["_s + quoted + u"]"_s, error);
    }

    bool begin(QSqlDatabase& db, QSqlError* error) const override { return keepError(db, db.transaction(), error); }
    bool commit(QSqlDatabase& db, QSqlError* error) const override { return keepError(db, db.commit(), error); }
    void rollback(QSqlDatabase& db) const override { db.rollback(); }

    bool prepare(QSqlQuery& query, const QString& text) const override {
        // The base prepares first, because the time-out is set on the statement handle that
        // belongs to the prepared query.
        if (!Dialect::prepare(query, text)) return false;
        setCommandTimeout(query);
        return true;
    }

    // The driver's own affected-row count is unreliable under NOCOUNT and with triggers; the server's
    // @@ROWCOUNT, read in the same batch right after the statement, is not.
    std::optional<int> execCounted(QSqlQuery& query, const DbStatement& statement) const override {
        // NOCOUNT keeps the statement from sending a count of its own, so the SELECT's single row
        // is the first result. @@ROWCOUNT is reset by nearly every statement, so nothing may come
        // between the two.
        const DbStatement counted(u"SET NOCOUNT ON; "_s + statement.text + u"; SELECT @@ROWCOUNT; SET NOCOUNT OFF;"_s,
                                  statement.params);
        if (!exec(query, counted)) return std::nullopt;
        // With no row to read, the count becomes -1, which cannot be mistaken for a real number of
        // rows.
        const int affected = query.next() ? query.value(0).toInt() : -1;
        // Releases the open result so that the connection is free for the next statement.
        query.finish();
        return affected;
    }

    bool serverClockIsLocal() const override { return false; }

    DbStatement tempRealLotExists() const override {
        // OBJECT_ID gives null for a missing table, so the query returns one row when the table
        // exists and none when it does not. The SQLite version answers in the same way.
        return DbStatement(u"SELECT 1 WHERE OBJECT_ID('tempdb..##TEMP_REAL_LOT') IS NOT NULL"_s);
    }

  protected:
    // {top1} and {limit1} work as a pair: a query writes both, and each dialect empties the one it
    // does not use. The conversions are cut by length to match SQLite's formats, so style 120 at
    // 10 characters leaves yyyy-mm-dd, and {server_hms} turns 13:05:09 into 130509.
    QList<Token> tokens() const override {
        return {
            {"{server_date}", "CONVERT(VARCHAR(10), GETDATE(), 120)"},
            {"{server_time}", "CONVERT(VARCHAR(8), GETDATE(), 114)"},
            {"{server_hms}", "REPLACE(CONVERT(VARCHAR(8), GETDATE(), 108), ':', '')"},
            {"{top1}", "TOP 1"},
            {"{limit1}", ""},
            {"{lock}", "WITH (UPDLOCK, HOLDLOCK)"},
            {"{cat}", "+"},
            {"{isnull}", "ISNULL"},
            {"{substr}", "SUBSTRING"},
            {"{len}", "LEN"},
        };
    }

  private:
    // By the time this runs, the driver call in the argument list has finished, so lastError()
    // belongs to that call.
    static bool keepError(const QSqlDatabase& db, bool ok, QSqlError* error) {
        if (!ok && error) *error = db.lastError();
        return ok;
    }

    static void setCommandTimeout(QSqlQuery& query) {
        const QVariant handle = query.result() ? query.result()->handle() : QVariant();
        // The handle arrives as an untyped variant; its type name is checked before the cast, as
        // reading another type as SQLHANDLE would give a meaningless pointer.
        if (!handle.isValid() || qstrcmp(handle.typeName(), "SQLHANDLE") != 0) return;
        SQLHANDLE statement = *static_cast<const SQLHANDLE*>(handle.constData());
        // ODBC takes integer attributes through the pointer argument, so 100 is the value itself,
        // in seconds, and not an address. The result is not looked at: a driver that refuses the
        // time-out does not fail the prepare.
        if (statement) SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(100), 0);
    }

    QString connectionString_;
    QString database_;
};

class SqliteDialect : public Dialect {
  public:
    SqliteDialect(const QString& file, int busyTimeoutMs) : file_(file), busyTimeoutMs_(busyTimeoutMs) {}

    QString name() const override { return u"sqlite"_s; }

    QSqlDatabase createConnection(const QString& connectionName) const override {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connectionName);
        db.setDatabaseName(file_);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT="_s + QString::number(busyTimeoutMs_));
        return db;
    }

    // Opening a missing file would quietly create an empty database with none of the plant's tables.
    QString openProblem() const override {
        if (QFileInfo(file_).isFile()) return {};
        return u"database file not found: "_s + file_;
    }

    bool afterOpen(QSqlDatabase& db, QSqlError*) const override {
        // Several terminal processes may share the file; a failure here (file busy) leaves the stored mode.
        execPlain(db, u"PRAGMA journal_mode=WAL"_s);
        return true;
    }

    // The connection is the database file itself, so there is no other database to switch to.
    bool useDefaultDatabase(QSqlDatabase&, QSqlError*) const override { return true; }

    // A deferred BEGIN lets a read-then-write transaction fail at its first write when another terminal
    // wrote in between; IMMEDIATE takes the write lock (waiting the busy time-out) before the first read.
    bool begin(QSqlDatabase& db, QSqlError* error) const override { return execPlain(db, u"BEGIN IMMEDIATE"_s, error); }
    // The transaction was begun with a plain statement and not through the driver's transaction(),
    // so it is ended with plain statements too.
    bool commit(QSqlDatabase& db, QSqlError* error) const override { return execPlain(db, u"COMMIT"_s, error); }
    void rollback(QSqlDatabase& db) const override { execPlain(db, u"ROLLBACK"_s); }

    // SQLite's clock functions run inside this process, so their time is the terminal's own.
    bool serverClockIsLocal() const override { return true; }

    DbStatement tempRealLotExists() const override {
        // In SQLite the name is that of an ordinary table, ## included, so it is looked up in the
        // schema.
        return DbStatement(u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '##TEMP_REAL_LOT'"_s);
    }

  protected:
    // {lock} is empty because BEGIN IMMEDIATE already holds the write lock for the whole
    // transaction.
    QList<Token> tokens() const override {
        return {
            {"{server_date}", "date('now', 'localtime')"},
            {"{server_time}", "time('now', 'localtime')"},
            {"{server_hms}", "strftime('%H%M%S', 'now', 'localtime')"},
            {"{top1}", ""},
            {"{limit1}", "LIMIT 1"},
            {"{lock}", ""},
            {"{cat}", "||"},
            {"{isnull}", "IFNULL"},
            {"{substr}", "SUBSTR"},
            {"{len}", "LENGTH"},
        };
    }

  private:
    QString file_;
    int busyTimeoutMs_;
};

}  // namespace

std::unique_ptr<Dialect> MakeServerDialect(const TerminalConfig& config) {
    return std::make_unique<ServerDialect>(config);
}

std::unique_ptr<Dialect> MakeSqliteDialect(const QString& file, int busyTimeoutMs) {
    return std::make_unique<SqliteDialect>(file, busyTimeoutMs);
}

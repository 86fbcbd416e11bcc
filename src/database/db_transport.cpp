#include "database/db_transport.h"

#include <sql.h>
#include <sqlext.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlResult>

#include "platform/config.h"
#include "platform/diagnostics.h"

using namespace Qt::StringLiterals;

bool DbTransport::prepare(QSqlQuery& query, const QString& text) const {
    query.setForwardOnly(true);
    return query.prepare(text);
}

QString ServerConnectionString(const TerminalConfig& config) {
    return u"DRIVER={SQL Server}"_s + u";Server="_s + config.IMIP + u";UID="_s + config.DBUSER + u";PWD="_s +
           config.DBPWD + u"; database ="_s + config.DBNAME + u";"_s;
}

QString PostgresConnectionString(const TerminalConfig& config) {
    const QString address = config.IMIP.trimmed();
    const qsizetype comma = address.lastIndexOf(u',');
    const QString host = comma < 0 ? address : address.left(comma).trimmed();
    const QString port = comma < 0 ? u"5432"_s : address.mid(comma + 1).trimmed();
    // connect_timeout bounds the whole opening, the server's first answer included; keepalives find a dead link.
    // Protocol 7.4-1: a failing statement rolls its whole transaction back, as the session does anyway, instead of
    // the driver guarding every statement with a savepoint of its own (two more round trips each).
    return u"DRIVER={"_s + kPostgresOdbcDriver + u"};Server="_s + host + u";Port="_s + port + u";Database="_s +
           config.DBNAME + u";UID="_s + config.DBUSER + u";PWD="_s + config.DBPWD + u";Protocol=7.4-1"_s +
           u";pqopt={connect_timeout="_s + QString::number(config.ConnectTimeout) +
           u" keepalives=1 keepalives_idle=30 keepalives_interval=10 keepalives_count=3};"_s;
}

namespace {

struct OdbcTimeouts {
    int connectSeconds = kDefaultDbTimeoutSeconds;
    int commandSeconds = kDefaultDbTimeoutSeconds;
};

class OdbcTransport : public DbTransport {
  public:
    OdbcTransport(QString connectionString, QString password, QString problem, QString description,
                  OdbcTimeouts timeouts = {})
        : connectionString_(std::move(connectionString)),
          password_(std::move(password)),
          problem_(std::move(problem)),
          description_(std::move(description)),
          timeouts_(timeouts) {}

    QString describe() const override { return description_; }

    QSqlDatabase createConnection(const QString& connectionName) const override {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, connectionName);
        db.setDatabaseName(connectionString_);
        const QString seconds = QString::number(timeouts_.connectSeconds);
        db.setConnectOptions(u"SQL_ATTR_LOGIN_TIMEOUT="_s + seconds + u";SQL_ATTR_CONNECTION_TIMEOUT="_s + seconds +
                             u";SQL_ATTR_ODBC_VERSION=SQL_OV_ODBC3"_s);
        return db;
    }

    QString openProblem() const override { return problem_; }

    // The command time-out is a setting of each statement: without it a statement that waits on a lock or on
    // a dead link holds the terminal for good.
    bool prepare(QSqlQuery& query, const QString& text) const override {
        if (!DbTransport::prepare(query, text)) return false;
        setCommandTimeout(query, timeouts_.commandSeconds);
        return true;
    }

    QString withoutSecrets(const QString& text) const override {
        QString out = text;
        out.replace(connectionString_, u"(connection string)"_s);
        return MaskPasswords(out, {password_});
    }

  private:
    // The driver hands out its statement handle as a plain pointer (SQLHANDLE is void*).
    static void setCommandTimeout(QSqlQuery& query, int seconds) {
        const QVariant handle = query.result() ? query.result()->handle() : QVariant();
        if (handle.metaType() != QMetaType::fromType<SQLHANDLE>()) return;
        SQLHANDLE statement = *static_cast<const SQLHANDLE*>(handle.constData());
        if (!statement) return;
        // A driver that cannot keep the setting still runs the statement.
        SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(seconds)), 0);
    }

    QString connectionString_;
    QString password_;
    QString problem_;
    QString description_;
    OdbcTimeouts timeouts_;
};

// Opening a missing file would quietly create an empty database with none of the plant's tables.
QString missingFileProblem(const QString& file) {
    if (QFileInfo(file).isFile()) return {};
    return u"database file not found: "_s + file;
}

class SqliteTransport : public DbTransport {
  public:
    SqliteTransport(QString file, int busyTimeoutMs) : file_(std::move(file)), busyTimeoutMs_(busyTimeoutMs) {}

    QSqlDatabase createConnection(const QString& connectionName) const override {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connectionName);
        db.setDatabaseName(file_);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT="_s + QString::number(busyTimeoutMs_));
        return db;
    }

    QString openProblem() const override { return missingFileProblem(file_); }
    QString describe() const override { return u"SQLite file "_s + file_; }

  private:
    QString file_;
    int busyTimeoutMs_;
};

QString serverProblem(const TerminalConfig& config) {
    if (!ServerKindOf(config))
        return u"DBTYPE="_s + config.DBTYPE +
               u" of [DB_SETTING] in conf.ini names no server kind: MSSQL or POSTGRESQL"_s;
    if (config.IMIP.trimmed().isEmpty())
        return u"no database server is set: IMIP of [DB_SETTING] in conf.ini is empty"_s;
    // The PostgreSQL driver takes no quoted values: one of these would end its value early, or change another.
    if (ServerKindOf(config) == ServerKind::PostgreSql) {
        const QList<QPair<QString, QString>> values = {{u"IMIP"_s, config.IMIP},
                                                       {u"DBNAME"_s, config.DBNAME},
                                                       {u"DBUSER"_s, config.DBUSER},
                                                       {u"DBPWD"_s, config.DBPWD}};
        for (const auto& [key, value] : values) {
            if (value.contains(u';') || value.contains(u'{') || value.contains(u'}'))
                return key +
                       u" of [DB_SETTING] in conf.ini holds ';' or braces, which the PostgreSQL driver cannot take"_s;
        }
    }
    return {};
}

// An ODBC connection string value cannot hold ';' or braces unquoted; such a path is refused, not quoted.
QString sqliteOdbcProblem(const QString& file) {
    if (file.contains(u';') || file.contains(u'{') || file.contains(u'}'))
        return u"database file name holds ';' or braces: "_s + file;
    return missingFileProblem(file);
}

}  // namespace

QString InstalledFreeTdsSettings() {
    if (qEnvironmentVariableIsSet("FREETDSCONF") || qEnvironmentVariableIsSet("FREETDS")) return {};
    const QString file = QStringLiteral(PANEL_FREETDS_CONF);
    if (!QFileInfo(file).isFile()) return {};
    // Read by FreeTDS when it connects: set before the first connection, it holds for every one after.
    qputenv("FREETDSCONF", QFile::encodeName(file));
    return file;
}

// FreeTDS reads no settings file for a connection string that names Server= (only for ServerName= or a DSN), but
// it takes TDSVER from the environment. Left to its own choice ("auto"), it tries the old Sybase protocol after a
// login that timed out, and against a server that took the connection and never answers that second login waits
// without end; with the protocol fixed, the login time-out ends the open.
QString FreeTdsProtocol() {
    if (!qEnvironmentVariableIsSet("TDSVER")) qputenv("TDSVER", "7.4");
    return qEnvironmentVariable("TDSVER");
}

std::unique_ptr<DbTransport> MakeServerTransport(const TerminalConfig& config) {
    const OdbcTimeouts timeouts{config.ConnectTimeout, config.CommandTimeout};
    const QString reached = u" "_s + config.IMIP + u", database "_s + config.DBNAME + u", login "_s + config.DBUSER;
    if (ServerKindOf(config) == ServerKind::PostgreSql) {
        return std::make_unique<OdbcTransport>(
            PostgresConnectionString(config), config.DBPWD, serverProblem(config),
            u"PostgreSQL"_s + reached + u", ODBC driver '"_s + kPostgresOdbcDriver + u"'"_s, timeouts);
    }
    InstalledFreeTdsSettings();
    FreeTdsProtocol();
    return std::make_unique<OdbcTransport>(ServerConnectionString(config), config.DBPWD, serverProblem(config),
                                           u"SQL Server"_s + reached + u", ODBC driver 'SQL Server'"_s, timeouts);
}

std::unique_ptr<DbTransport> MakeSqliteTransport(const QString& file, int busyTimeoutMs) {
    return std::make_unique<SqliteTransport>(file, busyTimeoutMs);
}

std::unique_ptr<DbTransport> MakeSqliteOdbcTransport(const QString& file, int busyTimeoutMs) {
    // BigInt: integer columns come back whole (the driver would cut them to 32 bits); NoCreat: a missing file
    // fails instead of becoming an empty database.
    const QString connection = u"DRIVER={"_s + kSqliteOdbcDriver + u"};Database="_s + file + u";Timeout="_s +
                               QString::number(busyTimeoutMs) + u";NoCreat=1;BigInt=1;"_s;
    return std::make_unique<OdbcTransport>(
        connection, QString(), sqliteOdbcProblem(file),
        u"SQLite file "_s + file + u" over ODBC driver '"_s + kSqliteOdbcDriver + u"'"_s);
}

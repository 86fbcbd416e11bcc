#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <memory>
#include <optional>

#include "platform/config.h"

// How the session reaches its database: which Qt driver carries the statements and how its connection is set
// up. The plant's SQL Server is reached over ODBC; the embedded SQLite file over Qt's own SQLite driver, or over
// ODBC as well, so that the ODBC road the plant runs can be driven without a server.
class DbTransport {
  public:
    virtual ~DbTransport() = default;

    // Prepares a new connection object; opening it is left to the session.
    virtual QSqlDatabase createConnection(const QString& connectionName) const = 0;
    // Why the connection cannot be opened before even trying (empty when nothing is known against it).
    virtual QString openProblem() const { return {}; }
    // Prepares a statement text on a fresh, forward-only query.
    virtual bool prepare(QSqlQuery& query, const QString& text) const;
    // Removes from a driver's message whatever of the connection it must not show (the password).
    virtual QString withoutSecrets(const QString& text) const { return text; }
    // Which database it reaches, for the diagnostics log: never the password or the connection string.
    virtual QString describe() const = 0;
};

// The ODBC driver a PostgreSQL server is reached through, as its package registers it.
inline const QString kPostgresOdbcDriver = QStringLiteral("PostgreSQL Unicode");

// The ODBC driver the embedded database is reached through when the ODBC road is driven without a server.
inline const QString kSqliteOdbcDriver = QStringLiteral("SQLite3");

// The installed terminal's FreeTDS settings (protocol version, client charset) live in a file of its own
// package rather than in FreeTDS's shared one; the driver is pointed at it unless FREETDSCONF or FREETDS
// already say which file to read. The file taken, or empty.
QString InstalledFreeTdsSettings();

// The TDS protocol FreeTDS speaks to the plant's SQL Server: SQL Server 2012's, which later servers speak too, set
// through TDSVER unless the environment already names one. The protocol taken.
QString FreeTdsProtocol();

// The server conf.ini names (DBTYPE, IMIP, DBNAME, DBUSER, DBPWD) over ODBC, giving up on opening after
// ConnectTimeout and on a statement after CommandTimeout seconds.
std::unique_ptr<DbTransport> MakeServerTransport(const TerminalConfig& config);
// An SQLite file over Qt's SQLite driver; a busy database is waited for up to busyTimeoutMs.
std::unique_ptr<DbTransport> MakeSqliteTransport(const QString& file, int busyTimeoutMs);
// The same file over ODBC (the driver registered as kSqliteOdbcDriver).
std::unique_ptr<DbTransport> MakeSqliteOdbcTransport(const QString& file, int busyTimeoutMs);

// The connection string the plant's installation expects, built in exactly this order.
QString ServerConnectionString(const TerminalConfig& config);
// A PostgreSQL server's: IMIP is the host, or "host,port". Its driver takes no quoted values, so a value with ';'
// or braces is refused before opening.
QString PostgresConnectionString(const TerminalConfig& config);

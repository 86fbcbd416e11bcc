#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>
#include <optional>

#include "runtime/db_types.h"

struct TerminalConfig;

// What differs between the plant's SQL Server and the embedded SQLite database. Every other statement text
// is the same for both, so the embedded database runs the very statements the plant runs.
class Dialect {
  public:
    virtual ~Dialect() = default;

    virtual QString name() const = 0;
    // Replaces the dialect tokens of a fixed statement text.
    QString expand(const QString& text) const;

    // Prepares a new connection object; opening it is left to the session.
    virtual QSqlDatabase createConnection(const QString& connectionName) const = 0;
    // Why the connection cannot be opened before even trying (empty when nothing is known against it).
    virtual QString openProblem() const { return {}; }
    // Runs after the connection opened: the session's default database and similar settings.
    virtual bool afterOpen(QSqlDatabase& db, QSqlError* error) const = 0;
    // Sets the connection's default database before a recordset opens (no-op where there is only one).
    virtual bool useDefaultDatabase(QSqlDatabase& db, QSqlError* error) const = 0;

    // Write transactions: begun so that a transaction that reads and then writes holds its lock from the start.
    virtual bool begin(QSqlDatabase& db, QSqlError* error) const = 0;
    virtual bool commit(QSqlDatabase& db, QSqlError* error) const = 0;
    virtual void rollback(QSqlDatabase& db) const = 0;

    // Prepares, binds and executes one statement on a fresh query of the connection.
    bool exec(QSqlQuery& query, const DbStatement& statement) const;
    // The same, reporting how many rows the statement changed (nothing when it failed).
    virtual std::optional<int> execCounted(QSqlQuery& query, const DbStatement& statement) const;

    // The server's clock is this PC's own clock (nothing to set it from).
    virtual bool serverClockIsLocal() const = 0;
    // A query that returns a row when the other party's temporary lot table exists in this session.
    virtual DbStatement tempRealLotExists() const = 0;

  protected:
    // The command time-out is a statement setting on the server.
    virtual bool prepare(QSqlQuery& query, const QString& text) const;

    struct Token {
        const char* token;
        const char* replacement;
    };
    virtual QList<Token> tokens() const = 0;
};

std::unique_ptr<Dialect> MakeServerDialect(const TerminalConfig& config);
std::unique_ptr<Dialect> MakeSqliteDialect(const QString& file, int busyTimeoutMs);

// The connection string the plant's installation expects, built in exactly this order.
QString ServerConnectionString(const TerminalConfig& config);

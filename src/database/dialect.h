#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>
#include <optional>

#include "database/db_types.h"

class DbTransport;
struct TerminalConfig;

// The flavour of SQL a database speaks: the few statement fragments that differ between the plant's SQL Server
// (T-SQL), a plant's PostgreSQL server and the embedded SQLite database. Every other statement text is the same
// for all, so the embedded database runs the very statements the plant runs. Which Qt driver carries the statements is
// the transport's business (db_transport.h), not the dialect's.
class Dialect {
  public:
    virtual ~Dialect() = default;

    virtual QString name() const = 0;
    // Replaces the dialect tokens of a fixed statement text. Each text is expanded once and then looked up:
    // the terminal runs the same few dozen texts all day.
    QString expand(const QString& text) const;

    // The statements below run through `transport`, like every other statement of the session.

    // Runs after the connection opened: the session's default database and similar settings.
    virtual bool afterOpen(QSqlDatabase& db, const DbTransport& transport, QSqlError* error) const = 0;
    // Sets the connection's default database before a recordset opens (no-op where there is only one).
    virtual bool useDefaultDatabase(QSqlDatabase& db, const DbTransport& transport, QSqlError* error) const = 0;

    // Write transactions: begun so that a transaction that reads and then writes holds its lock from the start.
    virtual bool begin(QSqlDatabase& db, const DbTransport& transport, QSqlError* error) const = 0;
    virtual bool commit(QSqlDatabase& db, const DbTransport& transport, QSqlError* error) const = 0;
    virtual void rollback(QSqlDatabase& db, const DbTransport& transport) const = 0;

    // A statement that takes, for the rest of the transaction, the lock a `{lock}` of `text` stands for, where
    // the database cannot take it inside the statement itself; run just before it. Nothing where it can.
    virtual std::optional<DbStatement> lockBefore(const QString& text) const {
        Q_UNUSED(text);
        return std::nullopt;
    }

    // The statement to run when the number of rows it changes decides, and how that number is read from the
    // query afterwards (-1 when it cannot be).
    virtual DbStatement counted(const DbStatement& statement) const { return statement; }
    virtual int rowsAffected(QSqlQuery& query) const;

    // The link takes several statements, separated by `;`, with their values in one request and answers each
    // with a result of its own: a save's statements then cost one round trip instead of one each.
    virtual bool sendsStatementsTogether() const { return false; }

    // The embedded file's housekeeping (moving the write-ahead log into the file), which the terminal runs while
    // it stands idle rather than inside a save's commit. Nothing to do on a server.
    virtual void keepHouse(QSqlDatabase& db, const DbTransport& transport) const {
        Q_UNUSED(db);
        Q_UNUSED(transport);
    }

    // The server's clock is this PC's own clock (nothing to set it from).
    virtual bool serverClockIsLocal() const = 0;
    // A query that returns a row when the other party's temporary lot table exists in this session.
    virtual DbStatement tempRealLotExists() const = 0;
    // A query that returns a row when the database keeps each lot's stock (S_LOT_STOCK and the ledger's
    // triggers that keep it, all in place and enabled).
    virtual DbStatement lotStockKept() const = 0;

  protected:
    // What expand() makes of a text the first time.
    virtual QString expandOnce(const QString& text) const;

    struct Token {
        const char* token;
        const char* replacement;
    };
    virtual QList<Token> tokens() const = 0;

  private:
    mutable QHash<QString, QString> expanded_;
};

// T-SQL of the plant's SQL Server; `database` is the catalog the session works in.
std::unique_ptr<Dialect> MakeServerDialect(const QString& database);
std::unique_ptr<Dialect> MakeSqliteDialect();
// PostgreSQL; a statement that runs longer than commandTimeoutSeconds is cancelled by the server.
std::unique_ptr<Dialect> MakePostgresDialect(int commandTimeoutSeconds);
// The flavour of the server `config` names (DBTYPE), T-SQL when it names no known kind.
std::unique_ptr<Dialect> MakeDialectOf(const TerminalConfig& config);

// A text literal that holds more than ASCII is a national (Unicode) literal in T-SQL: written as '...' it would
// take the code page of the database's default collation and lose its Korean under any other.
QString WithNationalLiterals(const QString& text);
// T-SQL's and SQLite's [bracketed] identifiers as standard "quoted" ones, outside string literals.
QString WithQuotedIdentifiers(const QString& text);
// The tables a text locks with `{lock}` after their name, in order of appearance.
QStringList LockedTables(const QString& text);

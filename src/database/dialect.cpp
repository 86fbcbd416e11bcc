#include "database/dialect.h"

#include <QSqlError>

#include "database/db_transport.h"

using namespace Qt::StringLiterals;

QString Dialect::expand(const QString& text) const {
    if (auto known = expanded_.constFind(text); known != expanded_.constEnd()) return *known;
    // More texts than the terminal has statements are texts made up on the fly: they are not all kept.
    if (expanded_.size() >= 500) expanded_.clear();
    return *expanded_.insert(text, expandOnce(text));
}

QString Dialect::expandOnce(const QString& text) const {
    if (!text.contains(u'{')) return text;
    QString out = text;
    for (const Token& token : tokens()) out.replace(QLatin1String(token.token), QLatin1String(token.replacement));
    return out;
}

// Taken straight after the statement: a later SELECT makes the driver's count stale.
int Dialect::rowsAffected(QSqlQuery& query) const {
    return query.numRowsAffected();
}

namespace {

bool isIdentifierChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

bool hasNonAscii(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() > 0x7F) return true;
    }
    return false;
}

// Where the literal or identifier that opens at `at` ends (one past its closing character).
qsizetype closingOf(const QString& text, qsizetype at) {
    const QChar close = text[at] == u'[' ? QChar(u']') : text[at];
    qsizetype i = at + 1;
    while (i < text.size()) {
        if (text[i] != close) {
            ++i;
            continue;
        }
        // A doubled closing character stands for itself.
        if (i + 1 < text.size() && text[i + 1] == close) {
            i += 2;
            continue;
        }
        return i + 1;
    }
    return text.size();
}

bool isNationalPrefix(const QString& text, qsizetype quote) {
    if (quote == 0 || (text[quote - 1] != u'N' && text[quote - 1] != u'n')) return false;
    return quote == 1 || !isIdentifierChar(text[quote - 2]);
}

}  // namespace

QString WithNationalLiterals(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'\'' && c != u'[' && c != u'"') {
            out += c;
            ++i;
            continue;
        }
        const qsizetype end = closingOf(text, i);
        if (c == u'\'' && !isNationalPrefix(text, i) && hasNonAscii(QStringView(text).sliced(i, end - i))) {
            // THEN'...' is T-SQL too; THENN'...' would not be.
            if (i > 0 && isIdentifierChar(text[i - 1])) out += u' ';
            out += u'N';
        }
        out += QStringView(text).sliced(i, end - i);
        i = end;
    }
    return out;
}

QString WithQuotedIdentifiers(const QString& text) {
    if (!text.contains(u'[')) return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'\'' && c != u'[' && c != u'"') {
            out += c;
            ++i;
            continue;
        }
        const qsizetype end = closingOf(text, i);
        if (c != u'[') {
            out += QStringView(text).sliced(i, end - i);
        } else {
            // Inside the brackets "]]" stands for "]"; inside quotes a quote is doubled.
            QString name = text.mid(i + 1, std::max<qsizetype>(0, end - i - 2));
            name.replace(u"]]"_s, u"]"_s);
            name.replace(u"\""_s, u"\"\""_s);
            out += u'"' + name + u'"';
        }
        i = end;
    }
    return out;
}

QStringList LockedTables(const QString& text) {
    QStringList tables;
    const QString token = u"{lock}"_s;
    for (qsizetype at = text.indexOf(token); at >= 0; at = text.indexOf(token, at + token.size())) {
        qsizetype end = at;
        while (end > 0 && text[end - 1].isSpace()) --end;
        qsizetype start = end;
        while (start > 0 && isIdentifierChar(text[start - 1])) --start;
        if (start < end) tables.append(text.mid(start, end - start).toLower());
    }
    return tables;
}

namespace {

bool execPlain(QSqlDatabase& db, const DbTransport& transport, const QString& text, QSqlError* error = nullptr) {
    QSqlQuery query(db);
    if (transport.prepare(query, text) && query.exec()) return true;
    if (error) *error = query.lastError();
    return false;
}

// A server reached over ODBC: transactions go through the driver's own calls (autocommit off and on again), which
// must not be mixed with the server's own BEGIN statements.
class DriverTransactionDialect : public Dialect {
  public:
    bool begin(QSqlDatabase& db, const DbTransport&, QSqlError* error) const override {
        return keepError(db, db.transaction(), error);
    }
    bool commit(QSqlDatabase& db, const DbTransport&, QSqlError* error) const override {
        return keepError(db, db.commit(), error);
    }
    void rollback(QSqlDatabase& db, const DbTransport&) const override { db.rollback(); }

  private:
    static bool keepError(const QSqlDatabase& db, bool ok, QSqlError* error) {
        if (!ok && error) *error = db.lastError();
        return ok;
    }
};

class ServerDialect : public DriverTransactionDialect {
  public:
    explicit ServerDialect(QString database) : database_(std::move(database)) {}

    QString name() const override { return u"mssql"_s; }

  protected:
    QString expandOnce(const QString& text) const override { return WithNationalLiterals(Dialect::expandOnce(text)); }

  public:
    bool afterOpen(QSqlDatabase& db, const DbTransport& transport, QSqlError* error) const override {
        return useDefaultDatabase(db, transport, error);
    }

    // Run directly, not prepared: the server undoes a USE that runs as a prepared call when the call ends.
    bool useDefaultDatabase(QSqlDatabase& db, const DbTransport&, QSqlError* error) const override {
        // A database name cannot be a bound value; it is quoted as an identifier instead.
        QString quoted = database_;
        quoted.replace(u"]"_s, u"]]"_s);
        QSqlQuery query(db);
        if (query.exec(u"USE ["_s + quoted + u"]"_s)) return true;
        if (error) *error = query.lastError();
        return false;
    }

    // The driver's own affected-row count is unreliable under NOCOUNT and with triggers; the server's
    // @@ROWCOUNT, read in the same batch right after the statement, is not.
    DbStatement counted(const DbStatement& statement) const override {
        return DbStatement(u"SET NOCOUNT ON; "_s + statement.text + u"; SELECT @@ROWCOUNT; SET NOCOUNT OFF;"_s,
                           statement.params);
    }
    int rowsAffected(QSqlQuery& query) const override {
        const int affected = query.next() ? query.value(0).toInt() : -1;
        query.finish();
        return affected;
    }

    bool serverClockIsLocal() const override { return false; }

    DbStatement tempRealLotExists() const override {
        return DbStatement(u"SELECT 1 WHERE OBJECT_ID('tempdb..##TEMP_REAL_LOT') IS NOT NULL"_s);
    }

    // A login that may not read the lot stock sums the ledger as before rather than fail at every proposal.
    DbStatement lotStockKept() const override {
        return DbStatement(
            u"SELECT 1 FROM sys.triggers WHERE name = 'TR_S_PRODUCT_STORE_lot_stock' AND is_disabled = 0 "
            "AND parent_id = OBJECT_ID('S_PRODUCT_STORE') AND OBJECT_ID('S_LOT_STOCK') IS NOT NULL "
            "AND HAS_PERMS_BY_NAME('S_LOT_STOCK', 'OBJECT', 'SELECT') = 1"_s);
    }

  protected:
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
            {"{materialized}", ""},
        };
    }

  private:
    QString database_;
};

class SqliteDialect : public Dialect {
  public:
    QString name() const override { return u"sqlite"_s; }

    bool afterOpen(QSqlDatabase& db, const DbTransport& transport, QSqlError*) const override {
        // Several terminal processes may share the file; a failure here (file busy) leaves the stored mode.
        execPlain(db, transport, u"PRAGMA journal_mode=WAL"_s);
        // A commit that crosses the log's size limit (1000 pages by default) moves the log into the file there and
        // then, a save paying for all the saves before it; the session does that while the terminal is idle instead.
        // The limit stays, ten times higher, for a process that never idles (a loader).
        execPlain(db, transport, u"PRAGMA wal_autocheckpoint=10000"_s);
        return true;
    }

    // PASSIVE: never waits for another terminal's readers or writer; what it cannot move now it moves next time.
    void keepHouse(QSqlDatabase& db, const DbTransport& transport) const override {
        QSqlQuery query(db);
        if (transport.prepare(query, u"PRAGMA wal_checkpoint(PASSIVE)"_s) && query.exec())
            while (query.next()) {
            }
    }

    bool useDefaultDatabase(QSqlDatabase&, const DbTransport&, QSqlError*) const override { return true; }

    // A deferred BEGIN lets a read-then-write transaction fail at its first write when another terminal
    // wrote in between; IMMEDIATE takes the write lock (waiting the busy time-out) before the first read.
    bool begin(QSqlDatabase& db, const DbTransport& transport, QSqlError* error) const override {
        return execPlain(db, transport, u"BEGIN IMMEDIATE"_s, error);
    }
    bool commit(QSqlDatabase& db, const DbTransport& transport, QSqlError* error) const override {
        return execPlain(db, transport, u"COMMIT"_s, error);
    }
    void rollback(QSqlDatabase& db, const DbTransport& transport) const override {
        execPlain(db, transport, u"ROLLBACK"_s);
    }

    bool serverClockIsLocal() const override { return true; }

    DbStatement tempRealLotExists() const override {
        return DbStatement(u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '##TEMP_REAL_LOT'"_s);
    }

    // SQLite keeps the stock with one trigger for each kind of change.
    DbStatement lotStockKept() const override {
        return DbStatement(
            u"SELECT 1 WHERE (SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = "
            u"'S_PRODUCT_STORE' "
            "AND name IN ('TR_S_PRODUCT_STORE_lot_stock_insert', 'TR_S_PRODUCT_STORE_lot_stock_delete', "
            "'TR_S_PRODUCT_STORE_lot_stock_update')) = 3 "
            "AND EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'S_LOT_STOCK')"_s);
    }

  protected:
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
            {"{materialized}", "MATERIALIZED"},
        };
    }
};

// PostgreSQL reached over ODBC. Its names are unquoted and so in lower case: the statements' mixed spellings all
// find them, and result columns come back in lower case (DbResult::field finds them regardless).
class PostgresDialect : public DriverTransactionDialect {
  public:
    explicit PostgresDialect(int commandTimeoutSeconds) : commandTimeoutSeconds_(commandTimeoutSeconds) {}

    QString name() const override { return u"postgresql"_s; }

  protected:
    QString expandOnce(const QString& text) const override { return WithQuotedIdentifiers(Dialect::expandOnce(text)); }

  public:
    // The server cancels a statement that runs past the command time-out, a wait for another session's lock
    // included, whatever the driver does with its own statement setting.
    bool afterOpen(QSqlDatabase& db, const DbTransport& transport, QSqlError* error) const override {
        return execPlain(db, transport,
                         u"SET statement_timeout = "_s + QString::number(qint64(commandTimeoutSeconds_) * 1000), error);
    }

    bool useDefaultDatabase(QSqlDatabase&, const DbTransport&, QSqlError*) const override { return true; }

    // PostgreSQL has no lock hints on a read. The rows a locked read looks at (the day's numbers, a machine's
    // running order, a product's last balance) are guarded instead by a lock of the transaction named after the
    // table, taken before the read: a second terminal's locked read of that table waits until the first
    // transaction ends and then sees what it wrote. Tables are always locked in the same order (production
    // results before work orders, the material ledger before the finished one), so no two saves wait for each
    // other in a circle.
    std::optional<DbStatement> lockBefore(const QString& text) const override {
        const QStringList tables = LockedTables(text);
        if (tables.isEmpty()) return std::nullopt;
        QStringList locks;
        QVariantList names;
        for (const QString& table : tables) {
            locks.append(u"pg_advisory_xact_lock(%1, hashtext(?))"_s.arg(kTerminalLockSpace));
            names.append(table);
        }
        return DbStatement(u"SELECT "_s + locks.join(u", "_s), names);
    }

    bool sendsStatementsTogether() const override { return true; }

    bool serverClockIsLocal() const override { return false; }

    DbStatement tempRealLotExists() const override {
        return DbStatement(u"SELECT 1 WHERE to_regclass('\"##TEMP_REAL_LOT\"') IS NOT NULL"_s);
    }

    // A login that may not read the lot stock sums the ledger as before rather than fail at every proposal.
    DbStatement lotStockKept() const override {
        return DbStatement(
            u"SELECT 1 WHERE EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = 'tr_s_product_store_lot_stock' "
            "AND tgenabled <> 'D' AND tgrelid = to_regclass('s_product_store')) "
            "AND to_regclass('s_lot_stock') IS NOT NULL AND has_table_privilege('s_lot_stock', 'SELECT')"_s);
    }

  protected:
    QList<Token> tokens() const override {
        return {
            {"{server_date}", "to_char(clock_timestamp(), 'YYYY-MM-DD')"},
            {"{server_time}", "to_char(clock_timestamp(), 'HH24:MI:SS')"},
            {"{server_hms}", "to_char(clock_timestamp(), 'HH24MISS')"},
            {"{top1}", ""},
            {"{limit1}", "LIMIT 1"},
            {"{lock}", ""},
            {"{cat}", "||"},
            {"{isnull}", "COALESCE"},
            {"{substr}", "SUBSTR"},
            {"{len}", "LENGTH"},
            {"{materialized}", "MATERIALIZED"},
        };
    }

  private:
    // The first key of the terminals' transaction locks, apart from any other program's on the same server.
    static constexpr int kTerminalLockSpace = 7341;

    int commandTimeoutSeconds_;
};

}  // namespace

std::unique_ptr<Dialect> MakePostgresDialect(int commandTimeoutSeconds) {
    return std::make_unique<PostgresDialect>(commandTimeoutSeconds);
}

std::unique_ptr<Dialect> MakeDialectOf(const TerminalConfig& config) {
    if (ServerKindOf(config) == ServerKind::PostgreSql) return MakePostgresDialect(config.CommandTimeout);
    return MakeServerDialect(config.DBNAME);
}

std::unique_ptr<Dialect> MakeServerDialect(const QString& database) {
    return std::make_unique<ServerDialect>(database);
}

std::unique_ptr<Dialect> MakeSqliteDialect() {
    return std::make_unique<SqliteDialect>();
}

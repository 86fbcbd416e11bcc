#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "database/db_transport.h"
#include "database/db_types.h"
#include "database/dialect.h"
#include "platform/config.h"

class QSqlDatabase;
class QSqlError;
class QTimer;

// The statements of one connection, each prepared once and kept for the connection's life: a touch then
// binds and runs them instead of having the database parse and plan them again. Dropped when the connection
// closes; a statement that failed is dropped too, so the next use prepares it afresh.
class PreparedStatements {
  public:
    PreparedStatements() = default;
    PreparedStatements(const PreparedStatements&) = delete;
    PreparedStatements& operator=(const PreparedStatements&) = delete;

    // The query prepared for `text`; `prepared` tells whether preparing it succeeded. A query that did not
    // prepare, or that was forgotten, stays readable for its error until the next get().
    QSqlQuery& get(QSqlDatabase& db, const DbTransport& transport, const QString& text, bool* prepared);
    void forget(const QString& text);
    void clear();
    qsizetype size() const { return queries_.size(); }

  private:
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> queries_;
    std::unique_ptr<QSqlQuery> failed_;
};

// What one statement of a request sent together answered: the rows it changed, or the rows it read.
struct StatementAnswer {
    int rowsAffected = -1;
    std::optional<DbResult> rows;
};

// How one statement reaches the database: the dialect writes its text, the transport carries it.
class DbRoute {
  public:
    DbRoute(QSqlDatabase db, const Dialect& dialect, const DbTransport& transport, PreparedStatements& prepared)
        : db_(std::move(db)), dialect_(dialect), transport_(transport), prepared_(prepared) {}

    // Binds and executes one statement on its prepared query, which is left in `ran` holding the result or
    // the error. Read a result to its end or finish() it before the next statement.
    bool exec(const DbStatement& statement, QSqlQuery*& ran) const;
    // The same, reporting how many rows the statement changed (nothing when it failed).
    std::optional<int> execCounted(const DbStatement& statement, QSqlQuery*& ran) const;

    // Whether the link takes several statements in one request (see Dialect::sendsStatementsTogether).
    bool sendsTogether() const { return dialect_.sendsStatementsTogether(); }
    // Sends `statements` (each with the lock it needs before it) in one request and reads an answer for each,
    // in order; nothing on failure, with the error in `error`. Only where sendsTogether().
    std::optional<QList<StatementAnswer>> execTogether(const QList<DbStatement>& statements, DbError* error) const;

  private:
    mutable QSqlDatabase db_;
    const Dialect& dialect_;
    const DbTransport& transport_;
    PreparedStatements& prepared_;
};

// The statements of one write transaction. A failing statement, or one that changes another number of rows
// than expected, marks the transaction failed; nothing after it runs and the whole is rolled back.
class DbTransaction {
  public:
    explicit DbTransaction(DbRoute route, QString location = QString())
        : route_(route), location_(std::move(location)) {}

    // Where the transaction runs (the screen's name or caption), for the log.
    const QString& location() const { return location_; }

    // Reads inside the transaction see its own writes.
    std::optional<DbResult> query(const DbStatement& statement);
    // First column of the first row; empty text for no row or null; nothing on failure.
    std::optional<QString> queryValue(const DbStatement& statement);
    // Several reads in one request where the link allows, their results in order.
    std::optional<QList<DbResult>> queryAll(const QList<DbStatement>& statements);
    bool execute(const DbStatement& statement);
    bool executeExpect(const DbStatement& statement, int expectedRows);
    // Every statement in order, each held to its expectedRows, in as few requests as the link allows: one request
    // for the whole list on a server that takes several statements at once, so a save of many rows costs one
    // round trip rather than one per row.
    bool executeAll(const QList<DbStatement>& statements);

    // The save's receipt. It goes with the save's first request where the link sends statements together, else
    // at once.
    void sendFirst(const DbStatement& receipt);
    // Sends the receipt if nothing else did (a save that wrote nothing after all).
    bool flush();

    bool failed() const { return failed_; }
    // Failed on its first request: no request of the transaction had been answered before it, so nothing of it
    // can have been committed.
    bool failedAtFirstStatement() const { return failed_ && requests_ == 1; }
    // The text of the save's first own statement (the one after its receipt): with the place, what tells a save
    // pressed again from another one.
    const QString& firstWork() const { return firstWork_; }
    // A save whose first own statement is `text` is one that already landed: it stops there, unrun.
    void stopRepeatOf(const QString& text) { repeatOf_ = text; }
    bool stoppedAsRepeat() const { return repeated_; }
    const DbError& error() const { return error_; }

  private:
    bool fail(const DbError& error);

    DbRoute route_;
    QString location_;
    bool begin(const DbStatement& statement);

    std::optional<QList<StatementAnswer>> sendTogether(const QList<DbStatement>& statements);

    bool failed_ = false;
    int statements_ = 0;
    int requests_ = 0;
    std::optional<DbStatement> pending_;
    QString firstWork_;
    QString repeatOf_;
    bool repeated_ = false;
    DbError error_;
};

// The one database session of the terminal: one connection and the statement helpers; a read returns its whole
// result, so nothing of one read is left on the session for the next. The helpers never throw: they show and log a
// failure and report it by their result.
class DbSession {
  public:
    explicit DbSession(QString connectionName);
    ~DbSession();
    DbSession(const DbSession&) = delete;
    DbSession& operator=(const DbSession&) = delete;

    static DbSession& instance();

    // The server conf.ini names (the default), read again at every open.
    void useServer();
    // A server of this session's own settings, kept over every open (a second session beside the terminal's).
    void useServer(const TerminalConfig& config);
    // An SQLite file instead (--database, --demo, tests). The tables must exist. Over ODBC it is reached the
    // way the plant's server is, through the driver registered as kSqliteOdbcDriver.
    enum class Transport { Sqlite, Odbc };
    void useSqliteFile(const QString& file, int busyTimeoutMs = 5000, Transport transport = Transport::Sqlite);
    const Dialect& dialect() const { return *dialect_; }

    bool open();
    // What the driver said when open() last failed, without the password or the connection string.
    const QString& lastOpenError() const { return lastOpenError_; }
    // Which database the session reaches, without secrets.
    QString describe() const { return transport_->describe(); }
    void reconnect();
    bool hasConnection() const;
    bool isOpen() const;
    // Closes the link as a server restart would; the next helper reopens it without asking.
    void close();
    // Drops the connection object; the session then has none.
    void release();

    bool execute(const DbStatement& statement, const QString& location);
    bool executeBatch(const QList<DbStatement>& statements, const QString& location);
    bool executeBatchExpect(const QList<DbStatement>& statements, const QString& location, int expected);
    // Every row of a query; nothing on failure (shown and logged under `location`, the link checked).
    std::optional<DbResult> query(const DbStatement& query, const QString& location);
    std::optional<QString> queryValue(const DbStatement& query, const QString& location);
    // The first row's values; a single empty text when there is no row; nothing on failure.
    std::optional<QVariantList> queryRow(const DbStatement& query, const QString& location);
    // Several reads a screen needs together, in one request where the link allows it; their results in order, or
    // nothing when one failed (shown and logged under `location`).
    std::optional<QList<DbResult>> queryAll(const QList<DbStatement>& queries, const QString& location);
    // A query in the login's default database (the server's clock at start); a failure is logged without a place.
    std::optional<DbResult> queryDefaultDatabase(const DbStatement& query);

    // Runs `work` in one write transaction: committed when it returns true and nothing failed; rolled back
    // and logged under `location` when a statement failed; rolled back quietly when `work` declined.
    // Every save carries a receipt (a row of PANEL_SAVE_RECEIPT written in its transaction). When the answer to
    // its commit is lost, the session reconnects and settles the save by its receipt: "저장되었습니다" and true
    // when it landed, "저장되지 않았습니다" and false when not. A save it cannot settle yet is settled before the
    // next save runs, so the operator never books one twice by pressing again.
    bool transact(const QString& location, const std::function<bool(DbTransaction&)>& work);

    // How a save whose commit went unanswered turned out, found by its receipt.
    enum class SaveOutcome { Landed, Lost, Unknown };
    // Landed when its receipt is stored; otherwise the receipt is taken as lost, so the save can never land
    // afterwards. Unknown when the server cannot be asked (then nothing changed).
    SaveOutcome settleSave(const QString& saveId);
    // Whether saves carry receipts: the database has the table (looked at on the first open).
    bool keepsReceipts() const { return receipts_ == Receipts::Kept; }
    // A save whose outcome is not known yet; no other save runs before it is settled.
    bool hasUnsettledSave() const { return unsettled_.has_value(); }

    // A whole result without logging, for callers with failure handling of their own (grid binding).
    std::optional<DbResult> fetch(const DbStatement& query, DbError* error);
    bool useDefaultDatabase(DbError* error);

    // How long the terminal stands idle after a save before its housekeeping runs: the embedded file's log moved
    // into the file, the memory the process freed given back to the system.
    static constexpr int kIdleHousekeepingMs = 1000;
    // The housekeeping now (the timer calls it; a caller that knows the terminal idles, such as the benchmark
    // between two jobs, may too).
    void keepHouseNow();

    // How many statements the connection keeps prepared.
    qsizetype preparedCount() const { return prepared_.size(); }

  private:
    QSqlDatabase connection() const;
    void pointAtServer(const TerminalConfig& config);
    void ensureOpen();
    bool checkLinkAfterFailure();
    void logFailure(const DbError& error, const QString& location);
    DbRoute route() { return DbRoute(connection(), *dialect_, *transport_, prepared_); }
    void lookAtReceipts();
    bool commitOrSettle(const QString& saveId, const QString& location, const QString& firstWork,
                        const QSqlError& commitError);
    enum class Attempt { Committed, Failed, LinkDroppedBeforeWork };
    // The save the operator pressed again after an unanswered one turned out to have landed: not run again.
    struct Repeat {
        QString location;
        QString firstWork;
    };
    Attempt transactOnce(const QString& location, const std::function<bool(DbTransaction&)>& work, bool lastTry,
                         const std::optional<Repeat>& repeat);
    bool reopenAfterIdleDrop();
    bool settleEarlierSave(std::optional<Repeat>* landed);

    QString connectionName_;
    bool useServer_ = true;
    std::optional<TerminalConfig> ownServer_;
    std::unique_ptr<Dialect> dialect_;
    std::unique_ptr<DbTransport> transport_;
    PreparedStatements prepared_;
    QString lastOpenError_;
    enum class Receipts { NotLookedAt, Kept, Missing };
    Receipts receipts_ = Receipts::NotLookedAt;
    struct UnsettledSave {
        QString saveId;
        QString location;
        QString firstWork;
    };
    std::optional<UnsettledSave> unsettled_;
    void keepHouseWhenIdle();
    QTimer* idleTimer_ = nullptr;
};

DbError ErrorFrom(const QSqlError& error);

// Sees every statement as it is sent (the text after the dialect, its bound values), before it runs. For the
// benchmark, which replays what an action sent; nothing in the terminal sets it.
using StatementObserver = std::function<void(const QString& text, const QVariantList& params)>;
void SetStatementObserver(StatementObserver observer);
// Sees every write transaction's begin and its commit or rollback as the session asks the database for them. For
// the benchmark, which counts them among the round trips of an action; nothing in the terminal sets it.
// Called for each request the session sends: a statement alone, statements sent together, a transaction's begin
// where it is a request of its own, its commit or rollback (the benchmark counts round trips with it).
using RequestObserver = std::function<void()>;
void SetRequestObserver(RequestObserver observer);

enum class TransactionStep { Begin, Commit, Rollback };
using TransactionObserver = std::function<void(TransactionStep step)>;
void SetTransactionObserver(TransactionObserver observer);
// The time the process has spent in the database driver so far (preparing, running and reading statements,
// beginning and ending transactions), in nanoseconds: what a touch spends on the database apart from its screen.
qint64 DatabaseNanoseconds();

// The helpers as the screens call them, on the process-wide session.
bool DbOpen();
void DbReconnect();
bool DbExecute(const DbStatement& statement, const QString& location);
bool DbExecuteBatch(const QList<DbStatement>& statements, const QString& location);
bool DbExecuteBatchExpect(const QList<DbStatement>& statements, const QString& location, int expected);
std::optional<QString> DbQueryValue(const DbStatement& query, const QString& location);
std::optional<QVariantList> DbQueryRow(const DbStatement& query, const QString& location);
std::optional<DbResult> DbQuery(const DbStatement& query, const QString& location);

/*
 * Runs the terminal's SQL over a named Qt connection, opening it when needed, keeping prepared
 * queries by their text and turning driver failures into log entries and operator messages. Reads
 * go through fetch, saves through transact, which hands the caller's work a DbTransaction. Below
 * both, a DbRoute lets the dialect adapt each statement and sends it alone or joined with others
 * in one request. Where the database keeps save receipts, a save inserts one as its first
 * statement, so that a commit whose answer got lost can be settled afterwards as landed or lost.
 */
#include "database/db_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QUuid>

#include "database/error_report.h"
#include "database/tables.h"
#include "platform/clock.h"
#include "platform/config.h"
#include "platform/diagnostics.h"
#include "platform/error_log.h"
#include "platform/notifier.h"
#include "platform/platform.h"

using namespace Qt::StringLiterals;

// An exact match goes before one that differs in case. An unknown name gives an invalid value,
// which a caller cannot tell from a database null.
QVariant DbResult::field(const QString& name) const {
    const int column = static_cast<int>(columns_.indexOf(name, 0));
    if (column >= 0) return field(column);
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0) return field(i);
    }
    return {};
}

QVariant DbResult::field(int column) const {
    // Reading past the last row, or a column out of range, gives an invalid value rather than an
    // assertion.
    if (atEnd() || column < 0 || column >= rows_[position_].size()) return {};
    return rows_[position_][column];
}

// A native code "2627" gives number 2627, while "08S01", "0" or a missing code gives -1. The text
// is taken from the database first, then the driver, then the combined message.
DbError ErrorFrom(const QSqlError& error) {
    bool numeric = false;
    int number = error.nativeErrorCode().toInt(&numeric);
    // 0 is kept for count mismatches, which carry no database error.
    if (!numeric || number == 0) number = -1;
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) text = error.driverText().trimmed();
    if (text.isEmpty()) text = error.text().trimmed();
    return {number, text};
}

namespace {

// A plain counter without a lock, so database calls have to stay on one thread.
qint64 gDatabaseNanoseconds = 0;

// Adds the time of one call into the driver to the process's database time.
class DatabaseTime {
  public:
    DatabaseTime() { timer_.start(); }
    // Adding in the destructor counts calls that return early or fail as well. Two timers alive at
    // once would count the same stretch twice.
    ~DatabaseTime() { gDatabaseNanoseconds += timer_.nsecsElapsed(); }

  private:
    QElapsedTimer timer_;
};

bool inDatabase(const std::function<bool()>& call) {
    const DatabaseTime time;
    return call();
}

// Some ODBC drivers count a column name in bytes rather than characters, and a Korean name then comes with a
// NUL and whatever followed it in memory. No name holds a NUL.
QString columnName(const QSqlRecord& record, int column) {
    const QString name = record.fieldName(column);
    const qsizetype end = name.indexOf(QChar(u'\0'));
    return end < 0 ? name : name.left(end);
}

// A null reads as an invalid value whatever the driver made of it (ODBC hands out a typed null, whose text
// would be "0" for a number).
std::optional<DbResult> readRows(QSqlQuery& query) {
    QStringList columns;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) columns.append(columnName(record, i));
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i) row.append(query.isNull(i) ? QVariant() : query.value(i));
        rows.append(row);
    }
    // next() returns false at the end of the rows and on a failure alike; only lastError tells
    // them apart. Rows read before a failure are dropped.
    if (query.lastError().isValid()) return std::nullopt;
    return DbResult(columns, rows);
}

std::optional<DbResult> readAll(QSqlQuery& query) {
    std::optional<DbResult> result = readRows(query);
    // finish() frees the result but keeps the statement prepared. After a failure it is left to
    // the caller, which still has to read the error.
    if (result) query.finish();
    return result;
}

std::optional<DbResult> runQuery(const DbRoute& route, const DbStatement& statement, DbError* error) {
    QSqlQuery* query = nullptr;
    if (route.exec(statement, query)) {
        // The timer inside exec has ended by now, so this one adds only the time spent reading
        // rows.
        const DatabaseTime time;
        if (auto result = readAll(*query)) return result;
    }
    // Both a failed run and a failed read arrive here. The error is taken before finish(), which
    // clears it.
    if (error) *error = ErrorFrom(query->lastError());
    query->finish();
    return std::nullopt;
}

QString firstValueText(const DbResult& result) {
    // No row and a null value give the same text, so callers that must tell them apart need the
    // DbResult itself.
    if (result.rowCount() == 0) return QString(u""_s);
    const QVariant value = result.field(0);
    return value.isNull() ? QString(u""_s) : value.toString();
}

}  // namespace

// ---- DbRoute

namespace {
StatementObserver& statementObserver() {
    // Built at first use, so a setter called while other statics are still being initialised finds
    // it ready.
    static StatementObserver observer;
    return observer;
}

TransactionObserver& transactionObserver() {
    static TransactionObserver observer;
    return observer;
}

RequestObserver& requestObserver() {
    static RequestObserver observer;
    return observer;
}

void observeRequest() {
    if (requestObserver()) requestObserver()();
}

void observe(TransactionStep step) {
    if (transactionObserver()) transactionObserver()(step);
    // A begin is left out here because it is not a request of its own under every dialect;
    // transactOnce counts it where it is.
    if (step != TransactionStep::Begin) observeRequest();
}

}  // namespace

void SetRequestObserver(RequestObserver observer) {
    requestObserver() = std::move(observer);
}

void SetTransactionObserver(TransactionObserver observer) {
    transactionObserver() = std::move(observer);
}

qint64 DatabaseNanoseconds() {
    return gDatabaseNanoseconds;
}

void SetStatementObserver(StatementObserver observer) {
    statementObserver() = std::move(observer);
}

bool DbRoute::exec(const DbStatement& statement, QSqlQuery*& ran) const {
    // The lock runs through exec as well, so lockBefore must give nothing for the lock's own text
    // or the call would never end. When the lock fails, ran points to the lock's query and carries
    // its error.
    if (const std::optional<DbStatement> lock = dialect_.lockBefore(statement.text)) {
        if (!exec(*lock, ran)) return false;
        ran->finish();
    }
    const QString text = dialect_.expand(statement.text);
    // The observer gets the expanded text and the values before the run, so statements that then
    // fail are reported too.
    if (statementObserver()) statementObserver()(text, statement.params);
    observeRequest();
    const DatabaseTime time;
    bool prepared = false;
    // ran is set even when preparing fails, which is why callers can read lastError through it on
    // every failure.
    ran = &prepared_.get(db_, transport_, text, &prepared);
    if (!prepared) return false;
    for (int i = 0; i < statement.params.size(); ++i) ran->bindValue(i, statement.params[i]);
    if (ran->exec()) return true;
    // Whatever made it fail (a lost link, a table changed under it) may have spoilt the prepared form too.
    prepared_.forget(text);
    // ran still points to a live query here: forget moves it aside instead of destroying it.
    return false;
}

std::optional<int> DbRoute::execCounted(const DbStatement& statement, QSqlQuery*& ran) const {
    if (!exec(dialect_.counted(statement), ran)) return std::nullopt;
    // The count is read from the open query, so the caller may finish it only after this returns.
    return dialect_.rowsAffected(*ran);
}

// The lock statements a list needs go into the same request just before their statement; their answers are read
// and dropped. A write's count is the driver's own: a dialect that sends statements together counts rows that way.
std::optional<QList<StatementAnswer>> DbRoute::execTogether(const QList<DbStatement>& statements,
                                                            DbError* error) const {
    // With statements A and B where B needs a lock L, texts becomes A, L, B and answered becomes
    // true, false, true. The caller gets two answers, in the order of its own list.
    QStringList texts;
    QVariantList values;
    QList<bool> answered;
    const auto add = [&](const DbStatement& statement, bool answer) {
        texts.append(dialect_.expand(statement.text));
        // All values go into one flat list, because the placeholders of the joined text are
        // numbered straight through.
        values.append(statement.params);
        answered.append(answer);
        if (statementObserver()) statementObserver()(texts.last(), statement.params);
    };
    for (const DbStatement& statement : statements) {
        if (const std::optional<DbStatement> lock = dialect_.lockBefore(statement.text)) add(*lock, false);
        add(statement, true);
    }
    const QString text = texts.join(u";\n"_s);
    observeRequest();
    const DatabaseTime time;
    bool prepared = false;
    QSqlQuery& query = prepared_.get(db_, transport_, text, &prepared);
    // Writes through error without testing it, so execTogether, unlike runQuery, must be given a
    // place for the error.
    const auto failed = [&](const QSqlError& sqlError) -> std::optional<QList<StatementAnswer>> {
        *error = sqlError.isValid() ? ErrorFrom(sqlError)
                                    : DbError{-1, u"the server answered fewer statements than it was sent"_s};
        // A driver that could not send the request quotes it whole, with the values it put in: the operator's box
        // and the log get the reason, not the statements.
        if (const qsizetype quote = error->text.indexOf(u"Failed to send '"_s); quote > 0)
            error->text = error->text.left(quote).trimmed();
        // The error has been copied by now; finish() would clear it.
        query.finish();
        prepared_.forget(text);
        return std::nullopt;
    };
    if (!prepared) return failed(query.lastError());
    for (int i = 0; i < values.size(); ++i) query.bindValue(i, values[i]);
    if (!query.exec()) return failed(query.lastError());
    QList<StatementAnswer> answers;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // exec() already stands on the first answer, so only the later ones need nextResult().
        // When it returns false without a database error, failed reports that too few answers
        // came.
        if (i > 0 && !query.nextResult()) return failed(query.lastError());
        StatementAnswer answer;
        if (query.isSelect()) {
            // readRows is used rather than readAll, since finishing the query here would throw
            // away the answers still to come.
            answer.rows = readRows(query);
            if (!answer.rows) return failed(query.lastError());
        } else {
            answer.rowsAffected = query.numRowsAffected();
        }
        // A lock's answer had to be stepped over to reach the next one, but it is not passed on.
        if (answered[i]) answers.append(std::move(answer));
    }
    query.finish();
    return answers;
}

// ---- PreparedStatements

namespace {
// More different texts than the terminal has statements means texts are being made up on the fly; they are
// then prepared anew rather than kept without end.
constexpr size_t kMostPreparedStatements = 500;
}  // namespace

QSqlQuery& PreparedStatements::get(QSqlDatabase& db, const DbTransport& transport, const QString& text,
                                   bool* prepared) {
    // A query that failed lives only until the next get, so its error has to be read before
    // another statement is prepared.
    failed_.reset();
    if (auto known = queries_.find(text); known != queries_.end()) {
        *prepared = true;
        return *known->second;
    }
    // With 500 texts kept, the next new one empties the whole store. References handed out earlier
    // die with it, so callers must be done with one query before asking for the next.
    if (queries_.size() >= kMostPreparedStatements) clear();
    auto query = std::make_unique<QSqlQuery>(db);
    *prepared = transport.prepare(*query, text);
    if (!*prepared) {
        // Kept aside rather than stored under its text: the caller can read the error, and the
        // same text is prepared afresh next time.
        failed_ = std::move(query);
        return *failed_;
    }
    return *(queries_[text] = std::move(query));
}

void PreparedStatements::forget(const QString& text) {
    auto known = queries_.find(text);
    if (known == queries_.end()) return;
    // Moved instead of erased, because the caller still holds a reference and is about to read the
    // error from it.
    failed_ = std::move(known->second);
    queries_.erase(known);
}

void PreparedStatements::clear() {
    failed_.reset();
    queries_.clear();
}

// ---- DbTransaction

bool DbTransaction::fail(const DbError& error) {
    // The failure sticks: begin refuses every later statement, even when the caller's work ignored
    // the false it got.
    failed_ = true;
    error_ = error;
    return false;
}

// Counts the statement and stops at the repeat of a save that landed, before it runs.
bool DbTransaction::begin(const DbStatement& statement) {
    if (failed_) return false;
    // With a receipt as statement 1, number 2 is the first statement of the work itself. Its text
    // is what a later settling uses to recognise the same save.
    if (++statements_ != 2) return true;
    firstWork_ = statement.text;
    if (repeatOf_.isEmpty() || statement.text != repeatOf_) return true;
    repeated_ = true;
    // Set along with repeated_ so that nothing more of the work runs. transactOnce therefore has
    // to ask about the repeat before it asks about a failure.
    failed_ = true;
    return false;
}

void DbTransaction::sendFirst(const DbStatement& receipt) {
    // Where statements travel together the receipt is held back to share the request of the first
    // work statement, which saves a round trip. Otherwise it runs at once, and a failure shows in
    // failed().
    if (route_.sendsTogether())
        pending_ = receipt;
    else
        execute(receipt);
}

bool DbTransaction::flush() {
    // Work that sent nothing leaves the receipt still held; the empty list sends it alone, so that
    // it is in the database before the commit.
    if (!pending_) return !failed_;
    return executeAll({});
}

// The held receipt and `statements` in one request; every statement counted (and a repeat stopped) before anything
// is sent.
std::optional<QList<StatementAnswer>> DbTransaction::sendTogether(const QList<DbStatement>& statements) {
    QList<DbStatement> request;
    // The exchange empties pending_ before anything can fail, so the receipt is put into one
    // request only.
    if (pending_) request.append(*std::exchange(pending_, std::nullopt));
    request.append(statements);
    // For a held receipt and two statements this raises statements_ from 0 to 3, while requests_
    // below goes up by one.
    for (const DbStatement& statement : request) {
        if (!begin(statement)) return std::nullopt;
    }
    if (request.isEmpty()) return QList<StatementAnswer>();
    ++requests_;
    DbError error;
    std::optional<QList<StatementAnswer>> answers = route_.execTogether(request, &error);
    if (!answers) {
        fail(error);
        return std::nullopt;
    }
    // The receipt's answer is nobody's business but the session's.
    if (request.size() > statements.size()) answers->removeFirst();
    return answers;
}

std::optional<DbResult> DbTransaction::query(const DbStatement& statement) {
    if (route_.sendsTogether()) {
        std::optional<QList<StatementAnswer>> answers = sendTogether({statement});
        if (!answers) return std::nullopt;
        // A statement that returns no rows, such as a write, gives an empty result; nullopt is
        // kept for failure.
        return answers->first().rows ? *answers->first().rows : DbResult();
    }
    if (!begin(statement)) return std::nullopt;
    ++requests_;
    DbError error;
    auto result = runQuery(route_, statement, &error);
    if (!result) fail(error);
    return result;
}

std::optional<QList<DbResult>> DbTransaction::queryAll(const QList<DbStatement>& statements) {
    QList<DbResult> results;
    // One by one, the first failure ends the list and the results gathered so far are dropped.
    if (!route_.sendsTogether()) {
        for (const DbStatement& statement : statements) {
            std::optional<DbResult> result = query(statement);
            if (!result) return std::nullopt;
            results.append(std::move(*result));
        }
        return results;
    }
    std::optional<QList<StatementAnswer>> answers = sendTogether(statements);
    if (!answers) return std::nullopt;
    for (StatementAnswer& answer : *answers) results.append(answer.rows ? std::move(*answer.rows) : DbResult());
    return results;
}

std::optional<QString> DbTransaction::queryValue(const DbStatement& statement) {
    auto result = query(statement);
    if (!result) return std::nullopt;
    return firstValueText(*result);
}

bool DbTransaction::execute(const DbStatement& statement) {
    if (route_.sendsTogether()) return executeAll({statement});
    if (!begin(statement)) return false;
    ++requests_;
    QSqlQuery* query = nullptr;
    // The error is read while the query is still unfinished, and it decides later whether the save
    // may be tried again.
    if (!route_.exec(statement, query)) return fail(ErrorFrom(query->lastError()));
    query->finish();
    return true;
}

namespace {
// A count mismatch is no database error: it is logged by location only and shows no box. The diagnostics log
// names the statement (its text holds no values), so the office sees which row was not there.
void logCountMismatch(const QString& location, const DbStatement& statement, int affected) {
    qCWarning(lcDatabase).noquote() << "at" << location << "a statement changed" << affected << "rows, not"
                                    << statement.expectedRows << "-" << statement.text.simplified().left(120);
}
}  // namespace

bool DbTransaction::executeExpect(const DbStatement& statement, int expectedRows) {
    if (route_.sendsTogether()) return executeAll({statement.expecting(expectedRows)});
    if (!begin(statement)) return false;
    ++requests_;
    QSqlQuery* query = nullptr;
    const std::optional<int> affected = route_.execCounted(statement, query);
    if (!affected) return fail(ErrorFrom(query->lastError()));
    // Only now may the query be finished, since execCounted has read the count from it.
    query->finish();
    if (*affected != expectedRows) {
        logCountMismatch(location_, statement.expecting(expectedRows), *affected);
        // Number 0 without text marks a count mismatch. transactOnce and logFailure take it as
        // proof that the link works, so they neither probe nor reopen it.
        return fail(DbError{0, QString()});
    }
    return true;
}

bool DbTransaction::executeAll(const QList<DbStatement>& statements) {
    if (!route_.sendsTogether()) {
        for (const DbStatement& statement : statements) {
            // Run singly, a wrong count stops the list before the next statement is sent.
            const bool ran = statement.expectedRows == DbStatement::kAnyRows
                                 ? execute(statement)
                                 : executeExpect(statement, statement.expectedRows);
            if (!ran) return false;
        }
        return true;
    }
    const std::optional<QList<StatementAnswer>> answers = sendTogether(statements);
    if (!answers) return false;
    // All statements have run by the time their counts are compared. An update expected to change
    // 1 row that changed 0 fails the transaction here, and transactOnce's rollback undoes the
    // others.
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const DbStatement& statement = statements[i];
        if (statement.expectedRows == DbStatement::kAnyRows || (*answers)[i].rowsAffected == statement.expectedRows)
            continue;
        logCountMismatch(location_, statement, (*answers)[i].rowsAffected);
        return fail(DbError{0, QString()});
    }
    return true;
}

// ---- Save receipts

namespace {

// save_id has to be a unique key: settleSave relies on a second insert of the same id being
// refused. The names in braces are filled in by the dialect's expand.
const QString kReceiptInsert =
    u"INSERT INTO PANEL_SAVE_RECEIPT (save_id, outcome, location, reg_date, reg_time) "
    "VALUES (?, ?, ?, {server_date}, {server_hms})"_s;
const QString kReceiptOutcome = u"SELECT outcome FROM PANEL_SAVE_RECEIPT WHERE save_id = ?"_s;
const QString kOldReceipts = u"DELETE FROM PANEL_SAVE_RECEIPT WHERE reg_date < ?"_s;

// This outcome is written inside the save's own transaction, so it stays in the table only if the
// save committed. The other one is written by settleSave to claim the id of a save that did not.
const QString kLanded = u"S"_s;
const QString kFoundLost = u"L"_s;
// A receipt answers for a save for a month; no answer stays lost longer than a terminal runs.
constexpr int kReceiptDays = 31;

DbStatement receiptOf(const QString& saveId, const QString& outcome, const QString& location) {
    return DbStatement(kReceiptInsert, {saveId, outcome, location.left(100)});
}

}  // namespace

// ---- DbSession

DbSession::DbSession(QString connectionName) : connectionName_(std::move(connectionName)) {
    // Chooses the dialect and transport without connecting, so both are set before the first open.
    useServer();
}

DbSession::~DbSession() {
    // Goes first, since its callback uses this session and its connection.
    delete idleTimer_;
    release();
}

DbSession& DbSession::instance() {
    static DbSession session(u"terminal_session"_s);
    return session;
}

void DbSession::useServer() {
    // Without a configuration of its own, the session takes the current Config() at each open.
    ownServer_.reset();
    // The unsettled save belongs to the database used until now; its receipt could not be looked
    // up in another one.
    unsettled_.reset();
    pointAtServer(Config());
}

void DbSession::useServer(const TerminalConfig& config) {
    ownServer_ = config;
    unsettled_.reset();
    pointAtServer(config);
}

void DbSession::pointAtServer(const TerminalConfig& config) {
    // Must come before transport_ is replaced, because release describes the old transport in the
    // log and closes its connection.
    release();
    useServer_ = true;
    dialect_ = MakeDialectOf(config);
    transport_ = MakeServerTransport(config);
}

void DbSession::useSqliteFile(const QString& file, int busyTimeoutMs, Transport transport) {
    release();
    useServer_ = false;
    ownServer_.reset();
    unsettled_.reset();
    dialect_ = MakeSqliteDialect();
    transport_ = transport == Transport::Odbc ? MakeSqliteOdbcTransport(file, busyTimeoutMs)
                                              : MakeSqliteTransport(file, busyTimeoutMs);
}

QSqlDatabase DbSession::connection() const {
    // The false keeps Qt from opening the connection as a side effect of looking it up.
    return QSqlDatabase::database(connectionName_, false);
}

bool DbSession::hasConnection() const {
    return QSqlDatabase::contains(connectionName_);
}

bool DbSession::isOpen() const {
    return hasConnection() && connection().isOpen();
}

void DbSession::close() {
    // The prepared queries belong to the connection and go before it closes. The connection stays
    // registered under its name, unlike after release.
    prepared_.clear();
    if (!hasConnection()) return;
    if (connection().isOpen()) qCInfo(lcDatabase).noquote() << "closed" << transport_->describe();
    connection().close();
}

void DbSession::release() {
    // removeDatabase expects that no query or handle of the connection is left. So the kept
    // queries go first, and the handles below are temporaries that end with their statements.
    prepared_.clear();
    if (!hasConnection()) return;
    if (connection().isOpen()) qCInfo(lcDatabase).noquote() << "closed" << transport_->describe();
    connection().close();
    QSqlDatabase::removeDatabase(connectionName_);
}

bool DbSession::open() {
    Notify().setBusy(true);
    release();
    // The server's address and credentials are read from the configuration at every open.
    if (useServer_) pointAtServer(ownServer_ ? *ownServer_ : Config());

    QSqlError error;
    bool opened = false;
    lastOpenError_.clear();
    // Lets the transport report a known obstacle before the driver is tried; it then takes the
    // same path as a failed open.
    if (const QString problem = transport_->openProblem(); !problem.isEmpty()) {
        error = QSqlError(problem, problem, QSqlError::ConnectionError);
    } else {
        // The handle is confined to this block, so it is gone before release() removes the
        // connection further down.
        QSqlDatabase db = transport_->createConnection(connectionName_);
        // The link counts as open only when the dialect's own preparation after opening has
        // succeeded as well.
        if (db.open())
            opened = dialect_->afterOpen(db, *transport_, &error);
        else
            error = db.lastError();
    }
    if (opened) {
        qCInfo(lcDatabase).noquote() << "opened" << transport_->describe();
        // Done at every open, before any save, because it decides whether saves write receipts on
        // this link.
        lookAtReceipts();
        Notify().setBusy(false);
        return true;
    }
    const DbError cause = ErrorFrom(error);
    lastOpenError_ = u"error "_s + QString::number(cause.number) + u" - "_s + transport_->withoutSecrets(cause.text);
    qCWarning(lcDatabase).noquote() << "cannot open" << transport_->describe() << "-" << lastOpenError_;
    ShowMessage(BoxIcon::Warning, kAppTitle,
                u"데이타베이스를 OPEN 할수 없습니다."_s + u"\n"_s + u"CAUSE - "_s + QString::number(cause.number));
    // The box carries only a number; the office learns from the log what the driver said.
    const QString said = transport_->withoutSecrets(cause.text);
    AppendErrorLog(DbError{cause.number, said}, said, u"DbOpen"_s);
    Notify().setBusy(false);
    // A half-open connection would pass for open in ensureOpen; with it removed, the next
    // statement tries again.
    release();
    return false;
}

void DbSession::reconnect() {
    const BoxAnswer answer = Notify().show(
        BoxIcon::Question, kAppTitle, u"데이터베이스와의 접속이 끊여졌습니다."_s + u"\n"_s + u"재시도 하시겠습니까?"_s,
        BoxButtons::RetryCancel);
    if (answer != BoxAnswer::Retry) {
        qCWarning(lcDatabase) << "link lost; the operator declined to reconnect";
        return;
    }
    qCInfo(lcDatabase) << "link lost; reconnecting at the operator's word";
    // A failed open has already shown its own box with the error number, so the operator then sees
    // two.
    if (open())
        ShowMessage(BoxIcon::Information, kAppTitle, u"접속되었습니다."_s);
    else
        ShowMessage(BoxIcon::Warning, kAppTitle, u"접속실패!!! 전산실에 문의하여 주십시요..."_s);
}

void DbSession::ensureOpen() {
    // The outcome shows in the statement that follows.
    if (!isOpen()) open();
}

// A dropped link can leave the connection looking open; a failing statement followed by a failing probe
// closes it, so that the error log asks to reconnect and the next helper opens it again. True when it closed it.
bool DbSession::checkLinkAfterFailure() {
    // An already closed connection gives false, which keeps reopenAfterIdleDrop from reopening it.
    if (!isOpen()) return false;
    QSqlQuery* probe = nullptr;
    const bool alive = route().exec(DbStatement(u"SELECT 1"_s), probe);
    probe->finish();
    // A probe that succeeds means the statement was at fault and not the link.
    if (alive) return false;
    qCWarning(lcDatabase) << "the link answers no more; closing it";
    close();
    return true;
}

void DbSession::logFailure(const DbError& error, const QString& location) {
    const QString what =
        error.number == 0 && error.text.isEmpty()
            ? u"a statement changed another number of rows than expected"_s
            : u"error "_s + QString::number(error.number) + u" - "_s + transport_->withoutSecrets(error.text);
    qCWarning(lcDatabase).noquote() << "failed at" << (location.isEmpty() ? u"-"_s : location) << "-" << what;
    // Runs before WriteErrorLog so that a dead link is already closed when the failure is written.
    // Number 0 is a count mismatch, where the database did answer.
    if (error.number != 0) checkLinkAfterFailure();
    WriteErrorLog(error, error.text, location);
}

// Removing the month-old receipts tells whether the database keeps them at all.
void DbSession::lookAtReceipts() {
    QSqlQuery* ran = nullptr;
    // On 31 January this gives 31 December: older receipts are deleted, while those of 31 December
    // itself stay.
    const QString before = DateText(TerminalClock::today().addDays(-kReceiptDays));
    // Any failure of this delete counts as the table missing, and saves then run without receipts
    // until the next open.
    const bool kept = route().exec(DbStatement(kOldReceipts, {before}), ran);
    ran->finish();
    const Receipts now = kept ? Receipts::Kept : Receipts::Missing;
    // Warned about only when the state changes, so repeated reopening does not fill the log.
    if (now == Receipts::Missing && receipts_ != Receipts::Missing)
        qCWarning(lcDatabase) << "the database has no PANEL_SAVE_RECEIPT table: a save whose commit goes unanswered"
                                 " cannot be settled";
    receipts_ = now;
}

DbSession::SaveOutcome DbSession::settleSave(const QString& saveId) {
    ensureOpen();
    if (!isOpen()) return SaveOutcome::Unknown;
    QSqlDatabase db = connection();
    QSqlError sqlError;
    // Taking the receipt's key waits while the unanswered transaction still runs on the server, and fails on the
    // key once it committed.
    if (dialect_->begin(db, *transport_, &sqlError)) {
        QSqlQuery* ran = nullptr;
        // If the save committed, its row holds the key and this insert is refused. If it was
        // rolled back, the insert succeeds and the id is marked as lost.
        const bool taken = route().exec(receiptOf(saveId, kFoundLost, QString()), ran);
        if (ran) ran->finish();
        // Lost is certain only once the claim itself is committed.
        if (taken && dialect_->commit(db, *transport_, &sqlError)) return SaveOutcome::Lost;
        dialect_->rollback(db, *transport_);
    }
    DbError error;
    // Read after the rollback, outside the failed claim. An earlier settling whose own commit went
    // unanswered may have left its claim here, which also answers the question.
    const std::optional<DbResult> stored = fetch(DbStatement(kReceiptOutcome, {saveId}), &error);
    if (!stored) {
        qCWarning(lcDatabase).noquote() << "cannot settle a save:" << transport_->withoutSecrets(error.text);
        // Closes the link if it is dead, so that the next ensureOpen opens a new one.
        checkLinkAfterFailure();
        return SaveOutcome::Unknown;
    }
    const QString outcome = firstValueText(*stored).trimmed();
    if (outcome == kLanded) return SaveOutcome::Landed;
    if (outcome == kFoundLost) return SaveOutcome::Lost;
    // The insert can fail for reasons other than the key. Without a stored outcome the save may
    // still be running on the server, so nothing is concluded.
    return SaveOutcome::Unknown;
}

// The answer to the commit was lost: the save may have landed or not. The failure has been shown and logged (and
// the reconnect question asked when the link was down); the operator is now told which it was.
bool DbSession::commitOrSettle(const QString& saveId, const QString& location, const QString& firstWork,
                               const QSqlError& commitError) {
    // Comes before settling, because it can close a dead link and lead to a reconnect that
    // settleSave then uses.
    logFailure(ErrorFrom(commitError), location);
    switch (settleSave(saveId)) {
        case SaveOutcome::Landed:
            qCInfo(lcDatabase).noquote() << "the unanswered save at" << location << "had landed";
            ShowMessage(BoxIcon::Information, kAppTitle, u"저장되었습니다"_s);
            return true;
        case SaveOutcome::Lost:
            qCInfo(lcDatabase).noquote() << "the unanswered save at" << location << "had not landed";
            ShowMessage(BoxIcon::Warning, kAppTitle, u"저장되지 않았습니다"_s);
            return false;
        case SaveOutcome::Unknown:
            break;
    }
    qCWarning(lcDatabase).noquote() << "the unanswered save at" << location << "is not settled yet";
    // One slot is enough, since transact runs no further save until this one is settled.
    unsettled_ = UnsettledSave{saveId, location, firstWork};
    ShowMessage(
        BoxIcon::Warning, kAppTitle,
        u"저장 여부를 아직 확인하지 못했습니다."_s + u"\n"_s + u"서버에 다시 접속되면 다음 저장 전에 확인합니다."_s);
    return false;
}

// A save whose answer was lost and could not be settled then is settled before any other save runs. When it had
// landed and the operator presses the same save again (same place, same first statement), that save is not run a
// second time but counts as saved; another save runs.
bool DbSession::settleEarlierSave(std::optional<Repeat>* landed) {
    // A copy, because unsettled_ is reset below while its fields are still needed for the
    // messages.
    const UnsettledSave earlier = *unsettled_;
    const QString which = u"앞서 확인하지 못한 저장("_s + earlier.location + u")"_s;
    switch (settleSave(earlier.saveId)) {
        case SaveOutcome::Unknown:
            ShowMessage(BoxIcon::Warning, kAppTitle,
                        which + u"의 결과를 아직 확인하지 못했습니다."_s + u"\n"_s +
                            u"서버 접속을 확인한 뒤 다시 저장하십시오. 이번 저장은 하지 않았습니다."_s);
            // The save stays unsettled, and transact refuses the new one.
            return false;
        case SaveOutcome::Landed:
            unsettled_.reset();
            qCInfo(lcDatabase).noquote() << "the unanswered save at" << earlier.location << "had landed";
            ShowMessage(BoxIcon::Information, kAppTitle,
                        which + u"은 저장되었습니다"_s + u"\n"_s + u"같은 저장은 두 번 하지 않습니다."_s);
            *landed = Repeat{earlier.location, earlier.firstWork};
            return true;
        case SaveOutcome::Lost:
            unsettled_.reset();
            qCInfo(lcDatabase).noquote() << "the unanswered save at" << earlier.location << "had not landed";
            ShowMessage(BoxIcon::Warning, kAppTitle, which + u"은 저장되지 않았습니다"_s);
            // True with landed left unset: the new save runs in full, even when it is the same one
            // pressed again.
            return true;
    }
    return false;
}

// A link that dropped while the terminal stood idle (a switch rebooted, the server restarted overnight) shows only
// when the next statement fails on it. When the probe finds it dead, the session reopens it without asking.
bool DbSession::reopenAfterIdleDrop() {
    if (!checkLinkAfterFailure()) return false;
    qCInfo(lcDatabase) << "reopening the link without asking: nothing had run on it";
    // True only when the link was found dead and a new one opened, which is the callers' sign that
    // repeating makes sense.
    return open();
}

bool DbSession::transact(const QString& location, const std::function<bool(DbTransaction&)>& work) {
    Notify().setBusy(true);
    ensureOpen();
    std::optional<Repeat> landed;
    // Settled after ensureOpen and before any new work, as settling needs the link and runs a
    // transaction of its own.
    if (unsettled_ && !settleEarlierSave(&landed)) {
        Notify().setBusy(false);
        return false;
    }
    // A save from another place cannot be the repeat of the one that landed, so it runs normally.
    if (landed && landed->location != location) landed.reset();
    // Run once more only when nothing of the save had run on the dropped link.
    Attempt attempt = transactOnce(location, work, false, landed);
    // work may be called a second time here, so whatever it changes outside the transaction must
    // bear repeating. With lastTry true, another drop is logged as a failure instead of leading to
    // a third run.
    if (attempt == Attempt::LinkDroppedBeforeWork) attempt = transactOnce(location, work, true, landed);
    Notify().setBusy(false);
    if (attempt == Attempt::Committed) keepHouseWhenIdle();
    return attempt == Attempt::Committed;
}

DbSession::Attempt DbSession::transactOnce(const QString& location, const std::function<bool(DbTransaction&)>& work,
                                           bool lastTry, const std::optional<Repeat>& repeat) {
    // Fetched anew for each attempt, because reopening the link replaces the connection.
    QSqlDatabase db = connection();
    QSqlError sqlError;
    observe(TransactionStep::Begin);
    // Where statements go together the driver sends the begin with the first of them.
    if (!dialect_->sendsStatementsTogether()) observeRequest();
    if (!inDatabase([&] { return dialect_->begin(db, *transport_, &sqlError); })) {
        // A begin that failed has run nothing of the save, so starting over on a new link cannot
        // do anything twice.
        if (!lastTry && reopenAfterIdleDrop()) return Attempt::LinkDroppedBeforeWork;
        logFailure(ErrorFrom(sqlError), location);
        return Attempt::Failed;
    }
    DbTransaction transaction(route(), location);
    // The id is made here and not by the database, so it is known even when no answer to the
    // commit arrives. Each attempt gets its own.
    const QString saveId = keepsReceipts() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : QString();
    // Has to precede the work: begin counts on the receipt being statement 1, and settling needs
    // it in the same transaction as the work.
    if (!saveId.isEmpty()) transaction.sendFirst(receiptOf(saveId, kLanded, location));
    if (repeat && !repeat->firstWork.isEmpty()) transaction.stopRepeatOf(repeat->firstWork);
    // A receipt that failed keeps work from being called at all. flush then sends a receipt that
    // is still held back.
    const bool wanted = !transaction.failed() && work(transaction) && transaction.flush();
    if (wanted && !transaction.failed()) {
        observe(TransactionStep::Commit);
        if (inDatabase([&] { return dialect_->commit(db, *transport_, &sqlError); })) return Attempt::Committed;
        observe(TransactionStep::Rollback);
        // Ends what may still be open on this side, so that settleSave can begin its own
        // transaction on the same connection.
        dialect_->rollback(db, *transport_);
        // Without a receipt there is nothing to look up later, so an unanswered commit is reported
        // as failed.
        if (saveId.isEmpty()) {
            logFailure(ErrorFrom(sqlError), location);
            return Attempt::Failed;
        }
        return commitOrSettle(saveId, location, transaction.firstWork(), sqlError) ? Attempt::Committed
                                                                                   : Attempt::Failed;
    }
    observe(TransactionStep::Rollback);
    dialect_->rollback(db, *transport_);
    // Asked before failed(), which is also true for a repeat. The rollback above has taken away
    // the receipt this attempt wrote, and the operator's save counts as done.
    if (transaction.stoppedAsRepeat()) {
        qCInfo(lcDatabase).noquote() << "the save at" << location << "pressed again had landed; not run twice";
        return Attempt::Committed;
    }
    // The work itself gave up without a database error. It is rolled back and nothing is logged or
    // shown here, so telling the operator is up to the work.
    if (!transaction.failed()) return Attempt::Failed;
    // A failure at a later statement is not retried, since work had already run on the link.
    // Number 0 is left out because a count mismatch is an answer from a working link.
    if (!lastTry && transaction.failedAtFirstStatement() && transaction.error().number != 0 && reopenAfterIdleDrop())
        return Attempt::LinkDroppedBeforeWork;
    logFailure(transaction.error(), location);
    return Attempt::Failed;
}

// The timer runs from the event loop, so the housekeeping never falls inside a touch's work: it waits until the
// operator's last touch is done and a second has passed without a save.
void DbSession::keepHouseWhenIdle() {
    // Without an application object there is no event loop to fire the timer.
    if (!QCoreApplication::instance()) return;
    if (!idleTimer_) {
        idleTimer_ = new QTimer();
        idleTimer_->setSingleShot(true);
        idleTimer_->setInterval(kIdleHousekeepingMs);
        idleTimer_->callOnTimeout([this] { keepHouseNow(); });
    }
    // Starting a running timer begins its interval again, so a series of saves puts the
    // housekeeping off until after the last one.
    idleTimer_->start();
}

void DbSession::keepHouseNow() {
    // A direct call takes the place of a run that is still pending.
    if (idleTimer_) idleTimer_->stop();
    QSqlDatabase db = connection();
    // A closed connection is left closed; housekeeping does not open one.
    if (db.isOpen()) dialect_->keepHouse(db, *transport_);
    Platform::returnFreedMemory();
}

bool DbSession::execute(const DbStatement& statement, const QString& location) {
    return transact(location, [&](DbTransaction& tx) { return tx.execute(statement); });
}

bool DbSession::executeBatch(const QList<DbStatement>& statements, const QString& location) {
    return transact(location, [&](DbTransaction& tx) { return tx.executeAll(statements); });
}

bool DbSession::executeBatchExpect(const QList<DbStatement>& statements, const QString& location, int expected) {
    QList<DbStatement> checked;
    // The given count replaces whatever each statement expected by itself.
    for (const DbStatement& statement : statements) checked.append(statement.expecting(expected));
    return executeBatch(checked, location);
}

std::optional<DbResult> DbSession::fetch(const DbStatement& query, DbError* error) {
    // Does not open the link itself; query calls ensureOpen first.
    if (!isOpen()) {
        if (error) *error = DbError{-1, u"database connection is not open"_s};
        return std::nullopt;
    }
    std::optional<DbResult> result = runQuery(route(), query, error);
    // Repeated only after the link was found dead and reopened, so a faulty statement on a working
    // link runs once. Because of the repeat this path is meant for reads.
    if (!result && reopenAfterIdleDrop()) result = runQuery(route(), query, error);
    return result;
}

bool DbSession::useDefaultDatabase(DbError* error) {
    QSqlDatabase db = connection();
    QSqlError sqlError;
    if (db.isOpen() && dialect_->useDefaultDatabase(db, *transport_, &sqlError)) return true;
    // Tells a closed connection from a switch the database refused, as sqlError is filled only in
    // the second case.
    if (error) *error = db.isOpen() ? ErrorFrom(sqlError) : DbError{-1, u"database connection is not open"_s};
    return false;
}

std::optional<DbResult> DbSession::query(const DbStatement& query, const QString& location) {
    ensureOpen();
    DbError error;
    auto result = fetch(query, &error);
    // fetch only returns its error; logging it, and with that the probe of the link, happens here.
    if (!result) logFailure(error, location);
    return result;
}

std::optional<QString> DbSession::queryValue(const DbStatement& statement, const QString& location) {
    const std::optional<DbResult> result = query(statement, location);
    if (!result) return std::nullopt;
    return firstValueText(*result);
}

std::optional<QList<DbResult>> DbSession::queryAll(const QList<DbStatement>& queries, const QString& location) {
    QList<DbResult> results;
    // A single query gains nothing from a joined request and takes the plain path, with its
    // logging in query.
    if (!route().sendsTogether() || queries.size() < 2) {
        for (const DbStatement& statement : queries) {
            std::optional<DbResult> result = query(statement, location);
            if (!result) return std::nullopt;
            results.append(std::move(*result));
        }
        return results;
    }
    ensureOpen();
    // Filled in beforehand for the case that the link could not be opened, where execTogether is
    // not called and sets no error.
    DbError error{-1, u"database connection is not open"_s};
    std::optional<QList<StatementAnswer>> answers;
    if (isOpen()) answers = route().execTogether(queries, &error);
    // The whole list is sent again after a reopen, as the answers of a broken request are not
    // kept.
    if (!answers && isOpen() && reopenAfterIdleDrop()) answers = route().execTogether(queries, &error);
    if (!answers) {
        logFailure(error, location);
        return std::nullopt;
    }
    for (StatementAnswer& answer : *answers) results.append(answer.rows ? std::move(*answer.rows) : DbResult());
    return results;
}

std::optional<QVariantList> DbSession::queryRow(const DbStatement& statement, const QString& location) {
    const std::optional<DbResult> result = query(statement, location);
    if (!result) return std::nullopt;
    // No row still gives a list with one element, so reading the first column works. A caller that
    // wants further columns has to check the size.
    if (result->rowCount() == 0) return QVariantList{QString(u""_s)};
    return result->rows().first();
}

std::optional<DbResult> DbSession::queryDefaultDatabase(const DbStatement& query) {
    DbError error;
    std::optional<DbResult> result;
    // The query runs only once the switch has succeeded, so it cannot read from the wrong
    // database. An error of either step ends up in the same log call.
    if (useDefaultDatabase(&error)) result = fetch(query, &error);
    if (!result) logFailure(error, QString());
    return result;
}

// The functions from here on act on the one shared session, and so share its connection, its
// prepared queries and any save still unsettled.
bool DbOpen() {
    return DbSession::instance().open();
}
void DbReconnect() {
    DbSession::instance().reconnect();
}
bool DbExecute(const DbStatement& statement, const QString& location) {
    return DbSession::instance().execute(statement, location);
}
bool DbExecuteBatch(const QList<DbStatement>& statements, const QString& location) {
    return DbSession::instance().executeBatch(statements, location);
}
bool DbExecuteBatchExpect(const QList<DbStatement>& statements, const QString& location, int expected) {
    return DbSession::instance().executeBatchExpect(statements, location, expected);
}
std::optional<QString> DbQueryValue(const DbStatement& query, const QString& location) {
    return DbSession::instance().queryValue(query, location);
}
std::optional<QVariantList> DbQueryRow(const DbStatement& query, const QString& location) {
    return DbSession::instance().queryRow(query, location);
}
std::optional<DbResult> DbQuery(const DbStatement& query, const QString& location) {
    return DbSession::instance().query(query, location);
}

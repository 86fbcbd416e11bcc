/*
 * Gives tests a database, a recording message box, a temporary application folder and a way to act
 * on modal dialogs. An environment variable selects the backend, and everything that touches the
 * database asks for it anew. TestDatabase creates a fresh database, opens a SqlFile on it for the
 * test's own statements and points the shared DbSession at the same place, so a test can prepare
 * and check what the code under test reads and writes. Both connections must be closed before that
 * database goes away.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "database/db_session.h"
#include "database/db_transport.h"
#include "database/demo_database.h"
#include "database/dialect.h"
#include "platform/app_folder.h"

// Installs itself for the whole process. The destructor sets no notifier rather than the previous
// one, so two of these should not overlap.
RecordingNotifier::RecordingNotifier() {
    SetNotifier(this);
}

RecordingNotifier::~RecordingNotifier() {
    SetNotifier(nullptr);
}

// Records the box, then takes the next queued answer. With none queued, a plain Ok box gets Ok and
// any other gets Cancel, so an unexpected question is declined.
BoxAnswer RecordingNotifier::show(BoxIcon icon, const QString& title, const QString& text, BoxButtons buttons) {
    boxes_.append({icon, title, text, buttons});
    if (!answers_.isEmpty()) return answers_.dequeue();
    return buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
}

void RecordingNotifier::setBusy(bool busy) {
    // Counts changes from idle to busy, not calls: true, true, false, true counts 2.
    if (busy && !busy_) ++busyShown_;
    busy_ = busy;
}

QStringList RecordingNotifier::texts() const {
    QStringList out;
    for (const Box& box : boxes_) out.append(box.text);
    return out;
}

TempAppFolder::TempAppFolder() {
    SetAppFolder(dir_.path());
}

// The folder is unset before dir_ is destroyed, since members go after the destructor's body.
TempAppFolder::~TempAppFolder() {
    SetAppFolder(QString());
}

// A file that cannot be opened reads the same as an empty one.
QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

namespace {
// Qt finds connections by name and replaces one whose name is used again, so each SqlFile needs
// its own.
int nextConnectionNumber() {
    static int number = 0;
    return ++number;
}
}  // namespace

namespace {

// The suite's PostgreSQL server: its folder holds the port it listens on and the password of its account.
QString testServerFile(const QString& name) {
    return qEnvironmentVariable("PANEL_TEST_PG") + QStringLiteral("/") + name;
}

// Fixtures are written in the statements' own words: {tokens} and [names] as the terminal writes them.
const Dialect& testDialect() {
    // Both dialects are built once, on first use; which one is returned is decided on every call.
    static const std::unique_ptr<Dialect> server = MakePostgresDialect(kDefaultDbTimeoutSeconds);
    static const std::unique_ptr<Dialect> sqlite = MakeSqliteDialect();
    return OnTestServer() ? *server : *sqlite;
}

}  // namespace

TerminalConfig TestServerConfig(const QString& database) {
    TerminalConfig config;
    config.DBTYPE = QStringLiteral("POSTGRESQL");
    config.IMIP = QStringLiteral("127.0.0.1,") +
                  QString::fromUtf8(ReadFileBytes(testServerFile(QStringLiteral("port")))).trimmed();
    config.DBNAME = database;
    config.DBUSER = QStringLiteral("panel");
    config.DBPWD = QString::fromUtf8(ReadFileBytes(testServerFile(QStringLiteral("password")))).trimmed();
    return config;
}

// `where` is a database name on the PostgreSQL server and a file path otherwise. The ODBC pass
// also lands in the SQLite branch: there only the session under test goes over ODBC, not the
// fixture's own connection.
SqlFile::SqlFile(const QString& where)
    : path_(where), connectionName_(QStringLiteral("test_sql_%1").arg(nextConnectionNumber())) {
    QSqlDatabase db;
    if (OnTestServer()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName_);
        db.setDatabaseName(PostgresConnectionString(TestServerConfig(where)));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        db.setDatabaseName(where);
        // Waits up to five seconds for a lock held by another connection, such as the session
        // under test, before a statement fails.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (!db.open())
        ADD_FAILURE() << "cannot open " << where.toStdString() << ": " << db.lastError().text().toStdString();
}

SqlFile::~SqlFile() {
    // The handle is a temporary that ends with this statement; Qt wants no handle of a connection
    // alive when it is removed. The false keeps the lookup from opening a closed connection.
    QSqlDatabase::database(connectionName_, false).close();
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase SqlFile::db() const {
    return QSqlDatabase::database(connectionName_, false);
}

namespace {
// Expands the dialect's tokens, then binds the values to the marks in order. A failed statement is
// reported and its query still returned; it has no rows, so callers need no check of their own.
QSqlQuery runOrFail(QSqlDatabase db, const QString& text, const QVariantList& values) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(testDialect().expand(text));
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec())
        ADD_FAILURE() << "statement failed: " << text.toStdString() << ": " << query.lastError().text().toStdString();
    return query;
}
}  // namespace

void SqlFile::exec(const QString& text, const QVariantList& values) {
    runOrFail(db(), text, values);
}

// No row, a failed statement and a stored NULL all come back as a null value.
QVariant SqlFile::scalar(const QString& text, const QVariantList& values) {
    QSqlQuery query = runOrFail(db(), text, values);
    return query.next() ? query.value(0) : QVariant();
}

// One text per row: the values 1, NULL and x give "1 |  | x".
QStringList SqlFile::rows(const QString& text, const QVariantList& values) {
    QSqlQuery query = runOrFail(db(), text, values);
    QStringList out;
    while (query.next()) {
        QStringList columns;
        // A null reads as an empty text whatever the driver made of it (ODBC hands out a typed null).
        for (int i = 0; i < query.record().count(); ++i)
            columns.append(query.isNull(i) ? QString() : query.value(i).toString());
        out.append(columns.join(QStringLiteral(" | ")));
    }
    return out;
}

TestBackend CurrentTestBackend() {
    const QString transport = qEnvironmentVariable("PANEL_TEST_TRANSPORT");
    if (transport == QStringLiteral("odbc")) return TestBackend::Odbc;
    if (transport == QStringLiteral("pg")) return TestBackend::Postgres;
    // An unknown name fails the test and then falls back to SQLite, so the run does not stop here.
    if (!transport.isEmpty() && transport != QStringLiteral("sqlite"))
        ADD_FAILURE() << "PANEL_TEST_TRANSPORT is neither sqlite, odbc nor pg: " << transport.toStdString();
    return TestBackend::Sqlite;
}

// PostgreSQL also maps to Sqlite here; UseTestDatabase asks for this value only when not on the
// server.
DbSession::Transport TestTransport() {
    return CurrentTestBackend() == TestBackend::Odbc ? DbSession::Transport::Odbc : DbSession::Transport::Sqlite;
}

bool OnTestServer() {
    return CurrentTestBackend() == TestBackend::Postgres;
}

void UseTestDatabase(DbSession& session, const QString& where, int lockWaitMs) {
    if (!OnTestServer()) {
        session.useSqliteFile(where, lockWaitMs, TestTransport());
        return;
    }
    TerminalConfig config = TestServerConfig(where);
    // The server's timeout is in whole seconds, so the wait is rounded up: 1500 ms becomes 2 s,
    // and 0 becomes 1 s.
    config.CommandTimeout = std::max(1, (lockWaitMs + 999) / 1000);
    session.useServer(config);
}

// Makes the database itself reject the chosen writes with `message`, optionally only for rows that
// meet `when`. The returned name is what StopRefusing needs to lift the refusal.
QString RefuseWrites(SqlFile& sql, const QString& event, const QString& table, const QString& message,
                     const QString& when) {
    static int number = 0;
    const QString name = QStringLiteral("refuse_%1").arg(++number);
    if (OnTestServer()) {
        // PostgreSQL triggers call a function, so the function has to exist first. Both carry the
        // same name, and the condition needs parentheses there.
        sql.exec(QStringLiteral("CREATE FUNCTION %1() RETURNS TRIGGER AS $$ BEGIN RAISE EXCEPTION '%2'; END $$ "
                                "LANGUAGE plpgsql")
                     .arg(name, message));
        sql.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION %1()")
                     .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN (") + when + u')'));
        return name;
    }
    sql.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, '%5'); END")
                 .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when, message));
    return name;
}

void StopRefusing(SqlFile& sql, const QString& refusal, const QString& table) {
    // PostgreSQL trigger names belong to a table, so it must be named; SQLite takes the trigger
    // name alone. On the server the function stays behind until the database is dropped.
    sql.exec(QStringLiteral("DROP TRIGGER ") + refusal + (OnTestServer() ? QStringLiteral(" ON ") + table : QString()));
}

namespace {

// Runs one statement of the server's own (making or dropping a database) in its maintenance database.
bool onServer(const QString& statement) {
    const QString name = QStringLiteral("test_server_admin");
    bool ran = false;
    {
        // The inner block ends the database handle and the query before removeDatabase, which
        // expects neither to be in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(PostgresConnectionString(TestServerConfig(QStringLiteral("postgres"))));
        if (!db.open()) {
            ADD_FAILURE() << "the suite's server does not answer: " << db.lastError().text().toStdString();
        } else {
            QSqlQuery query(db);
            ran = query.exec(statement);
            if (!ran) ADD_FAILURE() << statement.toStdString() << ": " << query.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ran;
}

QString newServerDatabaseName() {
    static int number = 0;
    // The process number keeps test processes running at the same time apart, and the counter the
    // databases within one: process 4711 makes test_4711_1, then test_4711_2.
    return QStringLiteral("test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++number);
}

}  // namespace

TestDatabase::TestDatabase() {
    if (OnTestServer()) {
        where_ = newServerDatabaseName();
        // The new database is a copy of plant_template, schema included. PostgreSQL refuses the
        // copy while another session is connected to the template.
        onServer(QStringLiteral("CREATE DATABASE ") + where_ + QStringLiteral(" TEMPLATE plant_template"));
    } else {
        where_ = dir_.filePath(QStringLiteral("plant.db"));
        QString error;
        if (!CreateSchemaDatabase(where_, &error)) ADD_FAILURE() << "schema: " << error.toStdString();
    }
    sql_ = std::make_unique<SqlFile>(where_);
    UseTestDatabase(DbSession::instance(), where_);
    if (!DbSession::instance().open()) ADD_FAILURE() << "session did not open " << where_.toStdString();
}

TestDatabase::~TestDatabase() {
    // Both connections of this process close before the database is dropped or the folder removed.
    // FORCE ends sessions that others, such as started terminal processes, still hold.
    DbSession::instance().release();
    sql_.reset();
    if (OnTestServer()) onServer(QStringLiteral("DROP DATABASE IF EXISTS ") + where_ + QStringLiteral(" WITH (FORCE)"));
}

namespace {

// Actions still waiting for their dialog. They refer to the locals of the test that queued them, so they
// must not outlive it.
QList<QPointer<QTimer>>& pendingModalActions() {
    // A QPointer turns null when its timer deletes itself, so finished actions can stay in the
    // list.
    static QList<QPointer<QTimer>> pending;
    return pending;
}

}  // namespace

// Call it before the step that opens the dialog: a modal dialog blocks its caller, but its event
// loop still runs this timer, which then acts on the dialog from inside.
void OnNextModal(const std::function<void(QWidget*)>& act) {
    auto* timer = new QTimer;
    pendingModalActions().append(timer);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        QWidget* modal = QApplication::activeModalWidget();
        // Looks every 20 ms and gives up on the 250th miss, after about five seconds.
        if (!modal && ++*tries < 250) return;
        // Stopped before the action runs, because an action that spins the event loop would
        // otherwise be started again. Deletion is deferred since this is the timer's own signal.
        timer->stop();
        timer->deleteLater();
        if (modal)
            act(modal);
        else
            ADD_FAILURE() << "no modal dialog opened";
    });
    timer->start(20);
}

// Runs after every test through the listener in main. Deleting a timer drops its action unrun;
// deleting a null pointer does nothing.
void CancelPendingModalActions() {
    for (const QPointer<QTimer>& timer : std::as_const(pendingModalActions())) delete timer.data();
    pendingModalActions().clear();
}

std::optional<qint64> HeapInUse() {
#ifdef __GLIBC__
    const struct mallinfo2 heap = mallinfo2();
    // Large blocks are mapped outside the heap arenas and counted apart, so both figures are
    // needed. Elsewhere than glibc the empty result tells the caller that nothing was measured.
    return qint64(heap.uordblks + heap.hblkhd);
#else
    return std::nullopt;
#endif
}

// GoogleTest picks this up by name and argument type, so failed comparisons show the text itself.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

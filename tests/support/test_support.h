#pragma once

#include <QList>
#include <QObject>
#include <QQueue>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "database/db_session.h"
#include "platform/config.h"
#include "platform/notifier.h"

// Records every box the terminal shows instead of showing it, and answers questions from a queue
// (Cancel when the queue is empty). Installed for the lifetime of the object.
class RecordingNotifier : public Notifier {
  public:
    struct Box {
        BoxIcon icon;
        QString title;
        QString text;
        BoxButtons buttons;
    };

    RecordingNotifier();
    ~RecordingNotifier() override;

    BoxAnswer show(BoxIcon icon, const QString& title, const QString& text, BoxButtons buttons) override;
    void setBusy(bool busy) override;

    void answerNext(BoxAnswer answer) { answers_.enqueue(answer); }
    const QList<Box>& boxes() const { return boxes_; }
    QStringList texts() const;
    bool busy() const { return busy_; }
    // How often the busy pointer was shown; it must be back to normal after every helper.
    int busyShown() const { return busyShown_; }
    void clear() { boxes_.clear(); }

  private:
    QList<Box> boxes_;
    QQueue<BoxAnswer> answers_;
    bool busy_ = false;
    int busyShown_ = 0;
};

// A fresh application folder for one test; the terminal's app folder points at it while the object lives.
class TempAppFolder {
  public:
    TempAppFolder();
    ~TempAppFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
};

QByteArray ReadFileBytes(const QString& path);
void WriteFileBytes(const QString& path, const QByteArray& bytes);

// A test's database, reached over a connection of its own, apart from the terminal's session: fixtures are
// written and results read back through it. `where` is an SQLite file, or on the pg pass a database of the suite's
// PostgreSQL server. Texts go through the database's dialect: {tokens}, and on the server [names], are translated.
class SqlFile {
  public:
    explicit SqlFile(const QString& where);
    ~SqlFile();
    SqlFile(const SqlFile&) = delete;
    SqlFile& operator=(const SqlFile&) = delete;

    const QString& path() const { return path_; }
    // Runs one statement; fails the running test when it does not run.
    void exec(const QString& text, const QVariantList& values = {});
    // The first column of the first row (invalid when there is none).
    QVariant scalar(const QString& text, const QVariantList& values = {});
    // Every row, each as its columns' texts joined by " | ".
    QStringList rows(const QString& text, const QVariantList& values = {});
    QSqlDatabase db() const;

  private:
    QString path_;
    QString connectionName_;
};

// Where the tests' databases live: an SQLite file over Qt's SQLite driver; the same file over ODBC when the
// environment says PANEL_TEST_TRANSPORT=odbc (the ODBC pass, which registers the SQLite ODBC driver in an
// odbcinst.ini of its own through ODBCSYSINI); or a database of the suite's own PostgreSQL server over ODBC with
// PANEL_TEST_TRANSPORT=pg (the pg pass; PANEL_TEST_PG names the server's folder).
enum class TestBackend { Sqlite, Odbc, Postgres };
TestBackend CurrentTestBackend();
DbSession::Transport TestTransport();
bool OnTestServer();

// The settings that reach `database` of the suite's PostgreSQL server, as conf.ini would give them.
TerminalConfig TestServerConfig(const QString& database);
// Points `session` at a test database (an SQLite file, or on the pg pass a database of the server). A statement
// waits for another's lock up to lockWaitMs: SQLite's busy time-out, or the server's command time-out (whole
// seconds, rounded up).
void UseTestDatabase(DbSession& session, const QString& where, int lockWaitMs = 5000);

// A fresh database holding every table of the plant (empty), with the process-wide session pointed at it and
// opened: an SQLite file in a temporary folder, or on the pg pass a new database of the server made from its
// template, dropped again at the end.
class TestDatabase {
  public:
    TestDatabase();
    ~TestDatabase();
    // The SQLite file, or the server's database name.
    QString path() const { return where_; }
    // A folder of the test's own, beside the database.
    QString folder() const { return dir_.path(); }
    SqlFile& sql() { return *sql_; }

  private:
    QTemporaryDir dir_;
    QString where_;
    std::unique_ptr<SqlFile> sql_;
};

// Makes the test's database refuse every `event` ("INSERT" or "UPDATE") on `table` where `when` (a condition on
// NEW, or empty for every row) holds, failing the statement with `message`: a write that fails inside the
// database, on SQLite and on the server alike. Returns the refusal's name, for StopRefusing.
QString RefuseWrites(SqlFile& sql, const QString& event, const QString& table, const QString& message,
                     const QString& when = QString());
void StopRefusing(SqlFile& sql, const QString& refusal, const QString& table);

class QWidget;

// Acts on the next modal dialog once it is open (the click that opens it blocks until it closes), for
// example clicking its confirm button. Gives up after a few seconds so a missing dialog fails, not hangs.
void OnNextModal(const std::function<void(QWidget*)>& act);
// Drops the actions whose dialog never opened; run after every test, so none acts on a later test's dialog.
void CancelPendingModalActions();

// The bytes the process holds on its heap (glibc); nothing where that cannot be read.
std::optional<qint64> HeapInUse();

// A control of a screen by the name the plant gives it (its objectName), as support and the manuals address it.
// A missing control ends the test with its name rather than a null pointer.
template <typename T = QWidget>
T* Control(const QObject* screen, const QString& name) {
    T* control = screen->findChild<T*>(name);
    if (!control)
        throw std::runtime_error("no control " + name.toStdString() + " of type " + T::staticMetaObject.className() +
                                 " on " + screen->objectName().toStdString());
    return control;
}

// Readable QStrings in test failure messages.
void PrintTo(const QString& text, std::ostream* out);

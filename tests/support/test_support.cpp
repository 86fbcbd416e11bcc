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
#include "database/demo_database.h"
#include "platform/app_folder.h"

RecordingNotifier::RecordingNotifier() {
    SetNotifier(this);
}

RecordingNotifier::~RecordingNotifier() {
    SetNotifier(nullptr);
}

BoxAnswer RecordingNotifier::show(BoxIcon icon, const QString& title, const QString& text, BoxButtons buttons) {
    boxes_.append({icon, title, text, buttons});
    if (!answers_.isEmpty()) return answers_.dequeue();
    return buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
}

void RecordingNotifier::setBusy(bool busy) {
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

TempAppFolder::~TempAppFolder() {
    SetAppFolder(QString());
}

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
int nextConnectionNumber() {
    static int number = 0;
    return ++number;
}
}  // namespace

SqlFile::SqlFile(const QString& path)
    : path_(path), connectionName_(QStringLiteral("test_sql_%1").arg(nextConnectionNumber())) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) ADD_FAILURE() << "cannot open " << path.toStdString();
}

SqlFile::~SqlFile() {
    QSqlDatabase::database(connectionName_, false).close();
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase SqlFile::db() const {
    return QSqlDatabase::database(connectionName_, false);
}

namespace {
QSqlQuery runOrFail(QSqlDatabase db, const QString& text, const QVariantList& values) {
    QSqlQuery query(db);
    query.prepare(text);
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec())
        ADD_FAILURE() << "statement failed: " << text.toStdString() << ": " << query.lastError().text().toStdString();
    return query;
}
}  // namespace

void SqlFile::exec(const QString& text, const QVariantList& values) {
    runOrFail(db(), text, values);
}

QVariant SqlFile::scalar(const QString& text, const QVariantList& values) {
    QSqlQuery query = runOrFail(db(), text, values);
    return query.next() ? query.value(0) : QVariant();
}

QStringList SqlFile::rows(const QString& text, const QVariantList& values) {
    QSqlQuery query = runOrFail(db(), text, values);
    QStringList out;
    while (query.next()) {
        QStringList columns;
        for (int i = 0; i < query.record().count(); ++i) columns.append(query.value(i).toString());
        out.append(columns.join(QStringLiteral(" | ")));
    }
    return out;
}

DbSession::Transport TestTransport() {
    const QString transport = qEnvironmentVariable("PANEL_TEST_TRANSPORT");
    if (transport == QStringLiteral("odbc")) return DbSession::Transport::Odbc;
    if (!transport.isEmpty() && transport != QStringLiteral("sqlite"))
        ADD_FAILURE() << "PANEL_TEST_TRANSPORT is neither sqlite nor odbc: " << transport.toStdString();
    return DbSession::Transport::Sqlite;
}

TestDatabase::TestDatabase() {
    QString error;
    if (!CreateSchemaDatabase(path(), &error)) ADD_FAILURE() << "schema: " << error.toStdString();
    sql_ = std::make_unique<SqlFile>(path());
    DbSession::instance().useSqliteFile(path(), 5000, TestTransport());
    if (!DbSession::instance().open()) ADD_FAILURE() << "session did not open " << path().toStdString();
}

TestDatabase::~TestDatabase() {
    DbSession::instance().release();
    sql_.reset();
}

namespace {

// Actions still waiting for their dialog. They refer to the locals of the test that queued them, so they
// must not outlive it.
QList<QPointer<QTimer>>& pendingModalActions() {
    static QList<QPointer<QTimer>> pending;
    return pending;
}

}  // namespace

void OnNextModal(const std::function<void(QWidget*)>& act) {
    auto* timer = new QTimer;
    pendingModalActions().append(timer);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && ++*tries < 250) return;
        timer->stop();
        timer->deleteLater();
        if (modal)
            act(modal);
        else
            ADD_FAILURE() << "no modal dialog opened";
    });
    timer->start(20);
}

void CancelPendingModalActions() {
    for (const QPointer<QTimer>& timer : std::as_const(pendingModalActions())) delete timer.data();
    pendingModalActions().clear();
}

std::optional<qint64> HeapInUse() {
#ifdef __GLIBC__
    const struct mallinfo2 heap = mallinfo2();
    return qint64(heap.uordblks + heap.hblkhd);
#else
    return std::nullopt;
#endif
}

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

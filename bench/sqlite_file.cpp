/*
 * Wraps SQLite's C interface: one class owns the connection and the last error text, the other a
 * prepared statement that reports into that text. A statement holds a reference to its file, so
 * the file object must outlive it. Values are bound, rows stepped, and the statement reset before
 * it is used again.
 */
#include "sqlite_file.h"

using namespace Qt::StringLiterals;

SqliteFile::SqliteFile(const QString& path) {
    const QByteArray name = path.toUtf8();
    if (sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        fail(u"cannot open "_s + path);
        return;
    }
    // A locked database is retried for up to five seconds before a call fails as busy.
    sqlite3_busy_timeout(db_, 5000);
}

SqliteFile::~SqliteFile() {
    sqlite3_close_v2(db_);
}

// Nothing clears the text again, so after one failure ok() stays false. Returning false lets a
// caller pass the result on.
bool SqliteFile::fail(const QString& what) {
    error_ = what + u": "_s + QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "no database");
    return false;
}

bool SqliteFile::exec(const QString& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    error_ = QString::fromUtf8(message ? message : "failed") + u" in: "_s + sql.left(200);
    // SQLite allocated the message, so it has to be released with SQLite's own function.
    sqlite3_free(message);
    return false;
}

QString SqliteFile::scalar(const QString& sql, const QVariantList& values) {
    SqliteStatement statement(*this, sql);
    if (!statement.ok()) return {};
    statement.bindAll(values);
    return statement.next() ? statement.text(0) : QString();
}

SqliteStatement::SqliteStatement(SqliteFile& file, const QString& sql) : file_(file) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(file.handle(), text.constData(), int(text.size()), &statement_, nullptr) != SQLITE_OK) {
        file.fail(u"cannot prepare "_s + sql.left(200));
        // Makes ok() false; finalizing a null statement in the destructor does nothing.
        statement_ = nullptr;
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

void SqliteStatement::bind(int position, const QVariant& value) {
    // Tested before the type, since a null variant of type int would otherwise be bound as 0.
    if (!value.isValid() || value.isNull()) return bindNull(position);
    switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return bind(position, value.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return bind(position, value.toDouble());
        default:
            return bind(position, value.toString());
    }
}

void SqliteStatement::bind(int position, const QString& text) {
    // A null text becomes NULL, while an empty one that is not null stays an empty text.
    if (text.isNull()) return bindNull(position);
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which are gone when this method returns.
    sqlite3_bind_text(statement_, position, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bind(int position, qint64 number) {
    sqlite3_bind_int64(statement_, position, number);
}

void SqliteStatement::bind(int position, double number) {
    sqlite3_bind_double(statement_, position, number);
}

void SqliteStatement::bindNull(int position) {
    sqlite3_bind_null(statement_, position);
}

void SqliteStatement::bindAll(const QVariantList& values) {
    // SQLite numbers parameters from 1, the list from 0.
    for (int i = 0; i < values.size(); ++i) bind(i + 1, values[i]);
}

bool SqliteStatement::run() {
    int step = SQLITE_ROW;
    // Every value of every row is read, as any caller of the statement must.
    const int columns = sqlite3_column_count(statement_);
    while ((step = sqlite3_step(statement_)) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            if (sqlite3_column_type(statement_, column) == SQLITE_TEXT) sqlite3_column_text(statement_, column);
            sqlite3_column_bytes(statement_, column);
        }
    }
    const bool done = step == SQLITE_DONE;
    // The message is taken before the reset. The bindings survive that reset; reset() below clears
    // them too.
    if (!done) file_.fail(u"statement failed"_s);
    sqlite3_reset(statement_);
    return done;
}

// False both at the end and on an error, and unlike run() it records no error and does not reset.
bool SqliteStatement::next() {
    return sqlite3_step(statement_) == SQLITE_ROW;
}

QString SqliteStatement::text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return bytes ? QString::fromUtf8(bytes) : QString();
}

qint64 SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

void SqliteStatement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

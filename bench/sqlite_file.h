#pragma once

#include <sqlite3.h>

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

// The bench's own road to an SQLite file, past the terminal's session and Qt's driver: the plant generator
// writes millions of rows through it, and the floor replays the terminal's statements bare through it.

class SqliteStatement;

class SqliteFile {
  public:
    // Opens (and creates) the file; check ok() and error().
    explicit SqliteFile(const QString& path);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    bool ok() const { return db_ != nullptr && error_.isEmpty(); }
    const QString& error() const { return error_; }
    sqlite3* handle() const { return db_; }

    // Runs one or more statements without values; false (and error()) when one fails.
    bool exec(const QString& sql);
    // The first column of the first row as text (empty for no row or null).
    QString scalar(const QString& sql, const QVariantList& values = {});

  private:
    friend class SqliteStatement;
    bool fail(const QString& what);

    sqlite3* db_ = nullptr;
    QString error_;
};

// One prepared statement, run many times: bind, step to the end, reset.
class SqliteStatement {
  public:
    SqliteStatement(SqliteFile& file, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool ok() const { return statement_ != nullptr; }

    // Binds as Qt's SQLite driver binds the same values: whole numbers as integers, doubles as reals, texts
    // as text, an invalid or null value as NULL.
    void bind(int position, const QVariant& value);
    void bind(int position, const QString& text);
    void bind(int position, qint64 number);
    void bind(int position, double number);
    void bindNull(int position);
    void bindAll(const QVariantList& values);

    // Steps through every row; false when the statement failed (the file's error() says why).
    bool run();
    // Steps one row: true while a row is there.
    bool next();
    QString text(int column) const;
    qint64 integer(int column) const;
    void reset();
    sqlite3_stmt* handle() const { return statement_; }

  private:
    SqliteFile& file_;
    sqlite3_stmt* statement_ = nullptr;
};

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QVariantList>

#include "platform/error_log.h"

// One statement or query: a fixed text with '?' markers and its bound values in order. The text never
// changes with the data; the few fragments that differ between database servers are written as tokens
// ({top1}, {limit1}, {lock}, {cat}, {server_date}, ...) that the dialect fills in.
struct DbStatement {
    static constexpr int kAnyRows = -1;

    QString text;
    QVariantList params;
    // How many rows the statement must change inside a transaction's executeAll(), or kAnyRows.
    int expectedRows = kAnyRows;

    DbStatement() = default;
    DbStatement(QString statementText, QVariantList values = {})
        : text(std::move(statementText)), params(std::move(values)) {}

    // The same statement, required to change exactly `rows` rows.
    DbStatement expecting(int rows) const {
        DbStatement checked = *this;
        checked.expectedRows = rows;
        return checked;
    }
};

// A caught database error: its number (never 0 for a real error; 0 marks a row-count mismatch) and text; the
// error log records it as it is.
using DbError = LoggedError;

// A column as a screen and its queries name it: the alias a query gives it, the column of a grid, the field a row
// reader takes. Each screen declares its columns once as constants of this type; the typed reads of results
// and grids take nothing else, so a misspelt column does not compile.
class ColumnId {
  public:
    constexpr ColumnId() = default;
    explicit constexpr ColumnId(QStringView name) : name_(name) {}
    QString text() const { return name_.toString(); }
    constexpr bool isEmpty() const { return name_.isEmpty(); }
    bool operator==(const ColumnId& other) const { return name_ == other.name_; }

  private:
    QStringView name_;
};

// A whole query result held in memory, walked row by row with fields read by name or position.
class DbResult {
  public:
    DbResult() = default;
    DbResult(QStringList columns, QList<QVariantList> rows) : columns_(std::move(columns)), rows_(std::move(rows)) {}

    int rowCount() const { return static_cast<int>(rows_.size()); }
    bool atEnd() const { return position_ >= rowCount(); }
    void moveNext() { ++position_; }
    void moveFirst() { position_ = 0; }

    // Field of the current row; names match without regard to case. A null or missing value is invalid.
    QVariant field(const QString& name) const;
    QVariant field(int column) const;
    QString text(const QString& name) const { return field(name).toString(); }
    QVariant field(ColumnId column) const { return field(column.text()); }
    QString text(ColumnId column) const { return field(column.text()).toString(); }

    const QStringList& columns() const { return columns_; }
    const QList<QVariantList>& rows() const { return rows_; }

  private:
    QStringList columns_;
    QList<QVariantList> rows_;
    int position_ = 0;
};

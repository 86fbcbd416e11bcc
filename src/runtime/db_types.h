#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// One statement or query: a fixed text with '?' markers and its bound values in order. The text never
// changes with the data; the few fragments that differ between database servers are written as tokens
// ({top1}, {limit1}, {lock}, {cat}, {server_date}, ...) that the dialect fills in.
struct DbStatement {
    QString text;
    QVariantList params;

    DbStatement() = default;
    DbStatement(QString statementText, QVariantList values = {})
        : text(std::move(statementText)), params(std::move(values)) {}
};

// A caught database error: its number (never 0 for a real error; 0 marks a row-count mismatch) and text.
struct DbError {
    int number = 0;
    QString text;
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

    const QStringList& columns() const { return columns_; }
    const QList<QVariantList>& rows() const { return rows_; }

  private:
    QStringList columns_;
    QList<QVariantList> rows_;
    int position_ = 0;
};

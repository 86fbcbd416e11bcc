#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

class SqliteFile;
struct TerminalConfig;

// The office systems the bench plays beside the terminal: they issue the day's work orders and, between job
// loops, clear what a loop left. They write to the database the terminal works on, past the terminal's session,
// and nothing they send is counted as the terminal's.
class Office {
  public:
    virtual ~Office() = default;

    // The first column of the first row as text (empty for no row or null); nothing on failure.
    virtual std::optional<QString> scalar(const QString& sql, const QVariantList& values) = 0;
    virtual bool run(const QString& sql, const QVariantList& values) = 0;
    // Why the last statement failed.
    virtual QString error() const = 0;
};

// On the SQLite file, through the bench's own road to it.
std::unique_ptr<Office> MakeSqliteOffice(SqliteFile& db);
// On the server `config` names, through a database session of its own.
std::unique_ptr<Office> MakeServerOffice(const TerminalConfig& config);

// A work order issued for a day as the office systems issue it: not started, numbered after the day's last.
struct IssuedOrder {
    QString prodNo;
    QString seq;
};
std::optional<IssuedOrder> IssueWorkOrder(Office& office, const QString& equipmentCode, const QString& processCode,
                                          const QString& productCode, const QDate& day, int orderQty, QString* error);

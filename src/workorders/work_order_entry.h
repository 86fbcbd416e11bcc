#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "database/db_session.h"

// Work orders entered and cancelled at the terminal.

// car_code, car_name, product_code, pumbun, product_name of the products assigned to a process on an equipment.
DbStatement EntryProductsQuery(const QString& processCode, const QString& equipmentCode);

// Deletes a work order that has not been started; exactly one row must go.
DbStatement CancelWorkOrderStatement(const QString& prodNo, const QString& seq);

struct NewWorkOrder {
    QString processCode;
    QString equipmentCode;
    QString productCode;
    QString partNumber;
};

// Numbers today's new work order and inserts it in one transaction; the number is taken under the numbering
// lock, so two terminals never share one. The new prod_no; nothing when numbering or the insert failed.
std::optional<QString> SaveNewWorkOrder(DbSession& session, const NewWorkOrder& order, const QDateTime& now);

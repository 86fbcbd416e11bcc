#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "database/db_session.h"

// Work orders entered and cancelled at the terminal.

// The entry's product columns: the grid's, in its order, which are also the product query's column names.
namespace EntryColumn {
inline constexpr ColumnId kCarCode{u"차종코드"};
inline constexpr ColumnId kCarName{u"차종명"};
inline constexpr ColumnId kProductCode{u"product_code"};
inline constexpr ColumnId kPartNumber{u"품번"};
inline constexpr ColumnId kProductName{u"품명"};
}  // namespace EntryColumn

// The products assigned to a process on an equipment, in the entry grid's columns (EntryColumn).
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
// lock, so two terminals never share one. The new prod_no (empty for a save pressed again whose earlier, unanswered
// run had landed); nothing when numbering or the insert failed.
std::optional<QString> SaveNewWorkOrder(DbSession& session, const NewWorkOrder& order, const QDateTime& now);

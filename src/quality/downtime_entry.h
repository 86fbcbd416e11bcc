#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "database/db_types.h"

// Statements and rules of the downtime dialog: every downtime code with the minutes stored for the job,
// and the save that writes one row per code.
namespace DowntimeEntry {

// The grid's columns, in the order the query names them.
inline constexpr ColumnId kIdx{u"idx"};
inline constexpr ColumnId kJobNumber{u"생산실적순번"};
inline constexpr ColumnId kProductCode{u"제품코드"};
inline constexpr ColumnId kDowntimeCode{u"비가동코드"};
inline constexpr ColumnId kDowntimeName{u"비가동명"};
inline constexpr ColumnId kMinutes{u"분"};

// The grid's columns in the order the query fills them.
DbStatement Query(const QString& jobNumber, const QString& productCode);

// One grid row as the save reads it.
struct Row {
    QString idx;
    QString jobNumber;
    QString productCode;
    QString downtimeCode;
    qint64 minutes = 0;
    QString minutesShown;
};

// What the save writes besides the rows' own values.
struct Job {
    QString equipmentCode;
    qint32 workers = 0;
};

// The running screen's worker count as written with the downtime: 0 when it is empty or not a whole number.
qint32 WorkersOf(const QString& caption);

// Every row's statement in grid order; empty when no row has anything to write. Nothing when minutes do not
// fit a 32-bit count.
std::optional<QList<DbStatement>> BuildSave(const QList<Row>& rows, const Job& job, const QDateTime& now);

}  // namespace DowntimeEntry

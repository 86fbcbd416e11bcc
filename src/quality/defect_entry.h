#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "database/db_types.h"

// Statements and rules of the defect quantity dialog: the defect codes of the job's process with the
// quantities stored for the job, and the save that writes them and the job's defect total.
namespace DefectEntry {

// The grid's columns, in the order the query names them.
inline constexpr ColumnId kIdx{u"idx"};
inline constexpr ColumnId kJobNumber{u"생산실적순번"};
inline constexpr ColumnId kProcessCode{u"공정코드"};
inline constexpr ColumnId kProductCode{u"제품코드"};
inline constexpr ColumnId kDefectCode{u"부적합코드"};
inline constexpr ColumnId kDefectName{u"부적합명"};
inline constexpr ColumnId kQuantity{u"수량"};
inline constexpr ColumnId kRemark{u"비고"};

// The grid's columns in the order the query fills them.
DbStatement Query(const QString& jobNumber, const QString& processCode, const QString& productCode);

// One grid row as the save reads it.
struct Row {
    QString idx;
    QString jobNumber;
    QString processCode;
    QString productCode;
    QString defectCode;
    qint64 quantity = 0;
    QString quantityShown;
    QString remark;
};

struct Save {
    QList<DbStatement> statements;
    qint32 total = 0;
};

// Every row's statement in grid order, then the job's Bad_Qty set to the sum of all rows' quantities.
// The total is written for `jobNumber`, the job the running screen shows, so screen and database agree
// also when the process has no defect codes. Nothing when a quantity or the total does not fit a 32-bit
// count, which the running screen could not hold.
std::optional<Save> BuildSave(const QList<Row>& rows, const QString& jobNumber, const QString& equipmentCode,
                              const QDateTime& now);

}  // namespace DefectEntry

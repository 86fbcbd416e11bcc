#pragma once

#include <QString>

#include "database/db_types.h"

// Statements of the worker dialog: the employee search and the worker saved for the job.
namespace WorkerEntry {

// A worker as the job holds it.
struct Worker {
    QString name;
    QString number;
};

// The columns of the employee picker grid, in the order the employee query returns them.
inline constexpr ColumnId kEmployeeIdx{u"idx"};
inline constexpr ColumnId kEmployeeNo{u"사번"};
inline constexpr ColumnId kEmployeeName{u"작업자명"};

// A LIKE pattern (for ESCAPE '!') matching any text that contains `typed` literally: % and _ typed by the
// operator are characters to find, not wildcards, and [ would open a character set on the plant's server.
QString ContainingPattern(const QString& typed);

// idx, employee number and name of B_EMPLOYEE as the picker grid's columns, by name. An empty filter text
// leaves its column unfiltered; both texts narrow together.
DbStatement EmployeeQuery(const QString& nameText, const QString& numberText);

// The job's worker in P_SANGSAN_MASTER.
DbStatement SaveWorker(const QString& jobNumber, const QString& employeeNo);

}  // namespace WorkerEntry

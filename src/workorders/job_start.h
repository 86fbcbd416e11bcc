#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "database/db_session.h"
#include "database/tables.h"

// The work order row a job is started on, as the list shows it.
struct JobStartOrder {
    std::optional<WorkOrderStatus> status;  // none where the list shows no state
    QString prodNo;
    QString seq;
    QString processCode;
    QString equipmentCode;
    QString productCode;
    qint64 orderQty = 0;
    QString orderDate;  // "yyyy-mm-dd"
    QString employeeNo;
    qint64 workers = 0;
};

// The refusal text of the checks that need no database, in their order; empty when they pass.
QString JobStartRefusal(bool processSelected, bool listHasRows, std::optional<WorkOrderStatus> status,
                        bool equipmentSelected);

// Equipment that may run several work orders at once.
bool IsMultiOrderEquipment(const QString& equipmentCode);
// The running state's code (end_yn) when the equipment already runs a work order. Inside a transaction it is read
// under the numbering lock: no other terminal can then start on the equipment until that transaction ends.
DbStatement BusyEquipmentQuery(const QString& equipmentCode);
// Whether the busy-equipment query's value refuses another order on the equipment.
bool RefusesAnotherOrder(const QString& equipmentCode, const QString& busyValue);

enum class JobStartOutcome { Started, EquipmentBusy, Failed };

struct JobStart {
    JobStartOutcome outcome = JobStartOutcome::Failed;
    QString jobNumber;  // Op_Seq_sub of the started job
};

// Checks the equipment, numbers the run and writes it in one transaction: the production result and the work
// order set running. The check and the number are read under the numbering lock, so two terminals never share a
// number and never both start on equipment that runs one order at a time. Nothing is written unless it started.
JobStart StartJob(DbSession& session, const JobStartOrder& order, const QDateTime& now);

#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "runtime/db_session.h"

// The work order row a job is started on, as the list shows it.
struct JobStartOrder {
    QString status;  // "미완료", "진행중", "완료"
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
QString JobStartRefusal(bool processSelected, bool listHasRows, const QString& status, bool equipmentSelected);

// Equipment that may run several work orders at once.
bool IsMultiOrderEquipment(const QString& equipmentCode);
// end_yn '2' when the equipment already runs a work order.
DbStatement BusyEquipmentQuery(const QString& equipmentCode);

// Numbers the run and writes it in one transaction: the production result and the work order set running.
// The number is taken inside the transaction under the numbering lock, so two terminals never share one.
// The new job's Op_Seq_sub; nothing when the start was refused or failed (nothing is then written).
std::optional<QString> StartJob(DbSession& session, const JobStartOrder& order, const QDateTime& now);

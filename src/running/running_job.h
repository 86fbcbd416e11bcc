#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "runtime/db_types.h"

// Statements and rules of the running job screen.
namespace RunningJob {

// equipment_code, equipment_name of this terminal's equipment that run a work order, by name.
DbStatement EquipmentButtonsQuery(const QString& terminalIp);
// The job: one row with the screen's fields, or none when the job is not running on that equipment.
DbStatement JobQuery(const QString& equipmentCode, const QString& jobNumber);
// ok_sum, bad_sum over every production result of a work order.
DbStatement WorkOrderTotalsQuery(const QString& workOrderSeq);
// The name of the first process assigned to an equipment.
DbStatement TitleQuery(const QString& equipmentCode);
DbStatement SaveWorkerCount(const QString& jobNumber, qint32 workers);

// The minutes shown as elapsed: minute boundaries crossed from the start to now while the job runs, to the
// entered end time on a day shift. Nothing when the minutes stay as they are: a night shift with an end
// time, or a start that is not a valid date and time.
std::optional<qint64> ElapsedMinutes(const QString& startDate, const QString& startTime, const QString& endTime,
                                     const QString& shiftCaption, const QDateTime& now);

// A count held as text on the screen, as a 32-bit whole number (0 when it is not one).
qint32 CountOf(const QString& text);

}  // namespace RunningJob

#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "runtime/db_types.h"

// Statements and rules of the running job screen.
namespace RunningJob {

// equipment_code, equipment_name of this terminal's equipment that run a work order, by name.
DbStatement EquipmentButtonsQuery(const QString& terminalIp);
// The job: one row with the screen's fields, or none when the job is not running on that equipment. Its
// defect baseline is what the job's last end booked (nothing before its first end): the defect dialog
// stores defects at once, and they must still consume material at the end after the screen reopens.
DbStatement JobQuery(const QString& equipmentCode, const QString& jobNumber);
// ok_sum, bad_sum over every production result of a work order.
DbStatement WorkOrderTotalsQuery(const QString& workOrderSeq);
// The name of the first process assigned to an equipment.
DbStatement TitleQuery(const QString& equipmentCode);
DbStatement SaveWorkerCount(const QString& jobNumber, qint32 workers);

// The job's elapsed minutes, as minute boundaries crossed from the start: to now while the job runs, to the
// entered end time once there is one (on the next day when it is earlier than the start, whatever the
// shift). Nothing when the start or the end is not a valid date and time.
std::optional<qint64> ElapsedMinutes(const QString& startDate, const QString& startTime, const QString& endTime,
                                     const QDateTime& now);

// A count held as text on the screen, as a 32-bit whole number (0 when it is not one).
qint32 CountOf(const QString& text);

}  // namespace RunningJob

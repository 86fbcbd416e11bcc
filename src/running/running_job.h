#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "database/db_types.h"

// Statements and rules of the running job screen.
namespace RunningJob {

// What the job query read of the stored job's end and last change, as the texts the row holds. The job end
// writes every one of them; an office that reopens an ended order leaves them changed. Entries kept for the job
// in its journal apply only while the row still holds these.
struct StoredStamp {
    QString good;
    QString endDate;
    QString endTime;
    QString lastDate;
    QString lastTime;
    bool operator==(const StoredStamp&) const = default;
};

// The job the running screen shows, as its job query returns it, with the changes made on the screen since
// (counts, worker, worker count, times) and the work order's totals of the last refresh. A field the query
// returned empty or unreadable is left at its invalid or empty value.
struct Job {
    QString workOrderSeq;  // 작업지시번호
    QDate orderDate;       // 지시일자
    QString jobNumber;     // 생산실적번호 (Op_seq_sub)
    QString shift;         // "주간" or "야간", as the query captions it
    QString processCode;
    QString processName;
    QString equipmentCode;
    QString productCode;
    QString partNumber;  // 품번
    QString productName;
    QString productKind;   // 제품구분: "완제품" marks a finished product
    qint64 remaining = 0;  // 지시수량: what the work order still asks for
    qint64 good = 0;
    qint64 bad = 0;
    // What the job's last end booked of the counts; the next end books only what was added since.
    qint64 goodBooked = 0;
    qint64 badBooked = 0;
    std::optional<qint64> workers;  // nothing when none was entered
    QString workerName;
    QString workerNo;
    QDate startDate;
    QTime startTime;
    // Nothing while the job runs; an invalid time when the stored one cannot be read (the minutes are then
    // unknown, never counted to now).
    std::optional<QTime> endTime;
    // ok_sum and bad_sum of the work order's production results (read with the job, then refreshed).
    qint64 orderGood = 0;
    qint64 orderBad = 0;
    StoredStamp stored;
};

// The job of the job query's current row.
Job JobOf(const DbResult& row);

// A machine of this terminal that runs a work order, as its button on the running screen carries it.
struct MachineButton {
    QString equipmentCode;
    QString equipmentName;
};

// ok_sum and bad_sum of a work order's production results.
struct OrderTotals {
    qint64 good = 0;
    qint64 bad = 0;
};

// The texts the running screen shows for the job's dates and times (empty for an invalid one).
QString DateShown(const QDate& date);
QString TimeShown(const QTime& time);
QString EndTimeShown(const std::optional<QTime>& time);
QString WorkersShown(const std::optional<qint64>& workers);

// Good and defect counts together, each counted only within 32 bits as the screen always has.
qint64 ProductionCount(const Job& job);
// The quantity the inspection of the job covers: the work order's defects, what it still asks for and its good.
qint64 InspectedQuantity(const Job& job);

// equipment_code, equipment_name of this terminal's equipment that run a work order, by name.
DbStatement EquipmentButtonsQuery(const QString& terminalIp);
// The job: one row with the screen's fields and its work order's totals (ok_sum, bad_sum), or none when the job
// is not running on that equipment. Its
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
std::optional<qint64> ElapsedMinutes(const Job& job, const QDateTime& now);

// The reads of the running screen, logged under `location` on failure (with the box and link check of every
// read). The machines of this terminal that run a work order, by name; none when the query failed.
QList<MachineButton> LoadMachineButtons(const QString& terminalIp, const QString& location);
// What the running screen reads when it loads a job, all of it together: the machine buttons, the job with its
// work order's totals, the title and how the database keeps lots (the other party's temporary lot table, the
// lot stock). Empty when the reads failed.
struct ScreenLoad {
    QList<MachineButton> machines;
    std::optional<Job> job;  // nothing when the job does not run on the equipment
    QString title;           // the name of the first process assigned to the equipment
    bool tempRealLot = false;
    bool lotStockKept = false;
};
ScreenLoad LoadScreen(const QString& terminalIp, const QString& equipmentCode, const QString& jobNumber,
                      const QString& location);
// The totals of a WorkOrderTotalsQuery result; 0 and 0 without a row.
OrderTotals OrderTotalsOf(const DbResult& rows);
// The work order's totals; 0 and 0 when they cannot be read.
OrderTotals LoadOrderTotals(const QString& workOrderSeq, const QString& location);

// A count held as text on the screen, as a 32-bit whole number (0 when it is not one).
qint32 CountOf(const QString& text);
// A count as a 32-bit whole number (0 when it does not fit).
qint32 CountOf(qint64 count);

}  // namespace RunningJob

#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

#include "database/db_session.h"

// A material row of the job as the material grid holds it when the job ends.
struct MaterialUse {
    QString productCode;
    QString lotNo;
    std::optional<double> inputQuantity;  // nothing when the cell holds no number
};

// The input quantity of a material cell's text: an empty cell counts 0.
std::optional<double> InputQuantityOf(const QString& text);

// What the running screen holds of the job when the end button is pressed. A count of nothing was never
// entered; one beyond 32 bits (or a worker count beyond its range) cannot be booked.
struct JobEndInput {
    QString seq;        // work order sequence
    QString jobNumber;  // Op_Seq_sub
    QString processCode;
    QString productCode;
    QString productKind;  // "완제품" marks a finished product
    QString equipmentCode;
    std::optional<qint64> good;  // counts and what the last job end booked of them
    std::optional<qint64> bad;
    std::optional<qint64> goodBaseline;
    std::optional<qint64> badBaseline;
    QString bookedEndDate;  // the job's end date as loaded: empty before its first end
    QString workerNo;
    std::optional<qint64> workers;
    std::optional<qint64> minutes;  // the job's elapsed minutes; nothing when they cannot be known
    QDate orderDate;
    QTime startTime;
    QList<MaterialUse> materials;
    QDate today;
    QTime now;
};

// The statements of one job end: the stock movements and lot genealogy, then the closing of the work order
// and the job. Their number does not grow with the materials: the materials' balances, issues and genealogy
// are each one statement. The closings must each change exactly one row (they carry that check): a job another
// terminal ended in the meantime is not booked a second time.
struct JobEndPlan {
    QString lotNumber;
    QList<DbStatement> stockMoves;
    QList<DbStatement> closing;

    // The whole end in its order, for one executeAll.
    QList<DbStatement> statements() const { return stockMoves + closing; }
};

// The lot number of a job's output: characters 3 to 8 of the work order sequence, "/", the process code
// ("Empty" when there is none).
QString OutputLotNumber(const QString& seq, const QString& processCode);

// A job end either has its statements or a reason, for the operator, why nothing may be written: a field
// that cannot be converted or is empty, minutes that are unknown or negative, or counts lowered below what
// the last job end booked (stock would be received and issued in opposite directions).
struct JobEndBuild {
    std::optional<JobEndPlan> plan;
    QString refusal;
};

JobEndBuild BuildJobEnd(const JobEndInput& input);

// Runs the whole end in one transaction (logged under the running screen's name); false writes nothing.
bool RunJobEnd(DbSession& session, const JobEndPlan& plan);

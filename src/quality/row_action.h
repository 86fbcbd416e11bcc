#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

// What saving does with one row of the defect or downtime grid. A row stands for one code of the job; it
// carries the idx of its stored row, or an empty idx when the job has none for that code yet.
enum class RowAction { Insert, Delete, Update, None };

// The tests run in this order: a row with an amount and no stored row is inserted; a cell that shows "0"
// is deleted; a stored row is updated; anything else writes nothing. `amountShown` is the cell's display
// text and `amount` its value (an empty cell counts as 0 without showing "0").
RowAction RowActionFor(const QString& idx, const QString& amountShown, qint64 amount);

// An amount cell's stored value as the whole number it shows: a fraction typed into the cell is rounded
// as the cell displays it, and anything that is no number counts as 0.
qint64 AmountOf(const QVariant& value);

// The rows of one save reduced to set-based statements that leave the table as the rows' own statements, run one
// after another in grid order, would: one delete, one update, one insert. A row is keyed by its job and code;
// several rows of one key (a code listed twice for the process) act on the same stored rows.
struct RowPlan {
    // One row per key whose stored rows go.
    QList<int> deleted;
    // One row per stored key kept: the last row that updates it.
    QList<int> updated;
    // Rows inserted, in grid order, each with the row whose amount it is written with: a later update of its key
    // reaches the inserted row as well.
    struct Insert {
        int row = 0;
        int values = 0;
    };
    QList<Insert> inserted;
};

struct RowStep {
    QString key;
    RowAction action = RowAction::None;
};
// `steps` in grid order; the plan's numbers index them.
RowPlan PlanRows(const QList<RowStep>& steps);

// "?, ?, ?" for `count` values, and `group` written `count` times with `separator` between.
QString Placeholders(qsizetype count);
QString Repeated(const QString& group, qsizetype count, const QString& separator = QStringLiteral(", "));

// `rows` grouped by their job (the grid lists one job, so there is one group), each group in the given order.
template <typename JobOf>
QList<QList<int>> ByJob(const QList<int>& rows, JobOf jobOf) {
    QStringList jobs;
    QList<QList<int>> groups;
    for (int row : rows) {
        const QString job = jobOf(row);
        qsizetype group = jobs.indexOf(job);
        if (group < 0) {
            group = jobs.size();
            jobs.append(job);
            groups.append(QList<int>());
        }
        groups[group].append(row);
    }
    return groups;
}

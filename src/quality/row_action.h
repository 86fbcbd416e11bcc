#pragma once

#include <QString>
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

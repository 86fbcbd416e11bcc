#pragma once

#include <QList>

// One shown column as the grid shares its width out: its design width (at the grid's zoom), the width its texts
// need (a name: in two lines) and the least it keeps, and whether it gives way (a name, which wraps to a second
// line and may end in "…").
struct ColumnShare {
    int design = 0;
    int needed = 0;
    bool givesWay = false;  // a name
    int least = 0;
};

// The widths of the columns on a grid `available` pixels wide. Where every column's texts fit, the columns share
// the width in their design proportions, and a column that needs more than its share takes it from those that
// need less. Where they do not all fit, the columns that must show whole (numbers, codes, dates) get what they need
// first and the names share the rest in proportion to what they need, down to their least; only past that do the
// whole columns give way too. The widths add up to `available`, unless even the least of every column is wider.
QList<int> ShareColumnWidths(const QList<ColumnShare>& columns, int available);

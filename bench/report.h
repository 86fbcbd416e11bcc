#pragma once

#include <QList>
#include <QString>

#include "floor.h"
#include "timings.h"

class SqliteFile;

struct ActionReport {
    ActionRecord action;
    Floor floor;
};

// The table of every action: median and 95th percentile of the terminal and of the floor, their ratio and the
// statements one repetition sent (markdown).
QString ResultTable(const QList<ActionReport>& reports);

// For every action slower than `slowerThanMs`: the statement text that took the most of its floor, how often
// it ran, its share and SQLite's plan for it (markdown).
QString DominantStatements(SqliteFile& db, const QList<ActionReport>& reports, double slowerThanMs);

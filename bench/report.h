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

// The table of every action: median and 95th percentile of the terminal and of the floor, their ratio, and the
// statements, transactions and round trips one repetition sent (markdown).
QString ResultTable(const QList<ActionReport>& reports);

// The same for a run on a server, which has no floor.
QString ServerResultTable(const QList<ActionRecord>& actions);

// Every action on the embedded database beside the same action on a server: median, p95 and round trips.
QString ComparisonTable(const QList<ActionRecord>& embedded, const QList<ActionRecord>& server);

// For every action slower than `slowerThanMs`: the statement text that took the most of its floor, how often
// it ran, its share and SQLite's plan for it (markdown).
QString DominantStatements(SqliteFile& db, const QList<ActionReport>& reports, double slowerThanMs);

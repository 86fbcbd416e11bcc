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

// The server run at one lag per round trip (0: the server reached directly).
struct LaggedRun {
    int lagMs = 0;
    QList<ActionRecord> actions;
};

// Every action side by side: on the embedded database its p95, its floor's p95 and the median part in the
// database; what one repetition sent to the server (round trips, on the wire, from the run without lag); then the
// server's median / p95 at each lag of `server` (the first without lag), in their order.
QString SideBySideTable(const QList<ActionReport>& embedded, const QList<LaggedRun>& server);

// For every action slower than `slowerThanMs`: the statement text that took the most of its floor, how often
// it ran, its share and SQLite's plan for it (markdown).
QString DominantStatements(SqliteFile& db, const QList<ActionReport>& reports, double slowerThanMs);

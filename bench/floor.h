#pragma once

#include <QList>
#include <QStringList>

#include "timings.h"

class SqliteFile;

// The floor of an action: the statements one repetition sent, run bare through SQLite's own interface, each
// text prepared once and bound anew for every run. An action that writes runs them in one BEGIN IMMEDIATE ...
// COMMIT, like the terminal's transaction.
struct Floor {
    QList<double> ms;           // one entry per run of the whole list
    QList<double> statementMs;  // mean time of each statement of the list
    bool writes = false;
    QString error;
};

Floor ReplayFloor(SqliteFile& db, const QList<SentStatement>& statements, int runs);

// SQLite's plan of a statement, one line per step, indented by depth.
QStringList QueryPlan(SqliteFile& db, const SentStatement& statement);

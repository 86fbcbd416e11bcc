#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

struct TerminalConfig;

// The embedded SQLite database of the demo and of tests: the plant's tables (db/schema.sql) and a small made-up
// plant (db/demo.sql), which can be loaded into a server's tables as well. Every function uses a connection of its
// own and leaves no connection behind.

// The statements of a script, in order: each ends with ";" at the end of a line; whole-line "--" comments and
// blank lines are dropped. The SQLite driver runs only the first statement of a text, hence one per exec.
QStringList SplitSqlScript(const QString& script);

// Creates the plant's tables, without rows, in file (created when missing; existing tables are kept).
bool CreateSchemaDatabase(const QString& file, QString* error);

// Makes file ready for a demo on the day today. A missing file is created with the tables and the demo plant.
// Every call gives the demo equipment the address terminalIp, so this terminal finds them after an address change,
// and adds the day's work orders when none is dated today: several not started, one running with its job, one
// finished; plus a running night order of the day before when that day has no orders at all.
bool PrepareDemoDatabase(const QString& file, const QDate& today, const QString& terminalIp, QString* error);

// Loads the demo plant into a database that has the plant's tables and no equipment yet, in one transaction: the
// master data of db/demo.sql, the demo equipment given the address terminalIp, and the work orders that
// PrepareDemoDatabase adds for `today`. Refused, with nothing written, when the plant has equipment rows. The
// statements are written in the flavour of the server `config` names and sent with its time-outs.
bool LoadDemoPlant(const TerminalConfig& config, const QDate& today, const QString& terminalIp, QString* error);
// The same into an existing SQLite file that holds the plant's tables.
bool LoadDemoPlantIntoFile(const QString& file, const QDate& today, const QString& terminalIp, QString* error);

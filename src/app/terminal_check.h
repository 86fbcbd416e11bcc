#pragma once

#include <QString>
#include <QTextStream>

// The program's version, as the package and --version give it.
QString TerminalVersion();

// Where the check looks: the application folder and the database the terminal would start with.
struct CheckOptions {
    QString appDir;        // empty: the terminal's own application folder
    QString databaseFile;  // an SQLite file instead of the server conf.ini names
    bool demo = false;     // the demo plant's file in the application folder (not created when missing)
};

// Tells IT, without opening a window or changing conf.ini, whether this terminal could start and list its work
// orders: the configuration read (passwords masked), the terminal's address and how it was found, its machines
// and processes, whether the database opens (with the driver's words), the tables it lacks and whether the update
// server answers. Returns 0 only when nothing stands in the way of a start; 1 otherwise.
int RunTerminalCheck(const CheckOptions& options, QTextStream& out);

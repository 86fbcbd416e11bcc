#pragma once

#include <QString>
#include <QTextStream>

// Where --load-demo puts the demo plant.
struct DemoLoadOptions {
    QString appDir;        // empty: the terminal's own application folder, whose conf.ini names the server
    QString databaseFile;  // an SQLite file that holds the plant's tables, instead of the server
};

// --load-demo: loads the demo plant into the plant's tables of the server conf.ini names (or of an SQLite file),
// which must exist and hold no equipment, and prints what it did. Returns 0 when it was loaded, 1 when not.
int RunDemoLoad(const DemoLoadOptions& options, QTextStream& out);

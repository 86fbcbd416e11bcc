#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// How the program was asked to run.
struct StartOptions {
    QString appDir;         // --app-dir: conf.ini, logs, version and support files; the program's folder if empty
    QString databaseFile;   // --database: an SQLite file instead of the plant's server
    bool demo = false;      // --demo: the embedded demo plant in appDir/demo.db
    QString screenshot;     // --screenshot: save the main window as PNG once shown, then exit 0
    bool check = false;     // --check: tell whether the terminal could start, without a window
    bool loadDemo = false;  // --load-demo: load the demo plant into the server (or --database file), without a window
};

// Parses the command line. Nothing when the program should end at once with `exitCode` after printing
// `message` (--help, --version, or a usage error). Needs no application object.
std::optional<StartOptions> ParseCommandLine(const QStringList& arguments, QString* message, int* exitCode);

// The start of the terminal: one running copy, conf.ini, the database session, the server clock, the
// main window. Returns the process exit code.
int RunTerminal(const StartOptions& options);

// --check: prints its findings on standard output; needs only a core application object.
int RunCheck(const StartOptions& options);

// --load-demo: prints what it loaded on standard output; needs only a core application object.
int RunLoadDemo(const StartOptions& options);

#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// How the program was asked to run.
struct StartOptions {
    QString appDir;        // --app-dir: conf.ini, logs, version and support files; the program's folder if empty
    QString databaseFile;  // --database: an SQLite file instead of the plant's server
    bool demo = false;     // --demo: the embedded demo plant in appDir/demo.db
    QString screenshot;    // --screenshot: save the main window as PNG once shown, then exit 0
    bool check = false;    // --check: tell whether the terminal could start, without a window
};

// Parses the command line. Nothing when the program should end at once with `exitCode` after printing
// `message` (--help, --version, or a usage error). Needs no application object.
std::optional<StartOptions> ParseCommandLine(const QStringList& arguments, QString* message, int* exitCode);

// The main window the start opens once the database is open (the work order list), and what keeps it and the
// windows beside it alive until the terminal ends. The start lies below the screens it opens, so the program
// hands it the way to open them.
struct MainWindow {
    std::shared_ptr<void> owner;
    QWidget* window = nullptr;
};
using OpenMainWindow = std::function<MainWindow()>;

// The start of the terminal: one running copy, conf.ini, the database session, the server clock, the
// main window. Returns the process exit code.
int RunTerminal(const StartOptions& options, const OpenMainWindow& openMainWindow);

// --check: prints its findings on standard output; needs only a core application object.
int RunCheck(const StartOptions& options);

// What every screen of the process shares: the font, and how much of the drawn controls' pictures Qt keeps
// for redrawing them (the terminal runs for weeks; Qt's default lets that cache grow to 10 MB).
void UseTerminalLook();

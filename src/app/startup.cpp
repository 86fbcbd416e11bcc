/*
 * Turns the arguments into StartOptions and carries out the run they ask for. The check and the
 * demo load silence the log and hand a text stream on standard output to their own runners. The
 * terminal run sets up the application folder, the log, the stop signals and the message boxes,
 * then lets the splash window drive the start and builds the main windows on its signal. Every
 * outcome of that start passes through the same clean-up at the end, which leaves the log until
 * last.
 */
#include "app/startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <memory>

#include "app/demo_loading.h"
#include "app/main_windows.h"
#include "app/quality_dialogs.h"
#include "app/splash_window.h"
#include "app/terminal_check.h"
#include "app/touch_script.h"
#include "database/db_session.h"
#include "database/demo_database.h"
#include "database/terminal_identity.h"
#include "platform/app_folder.h"
#include "platform/clock.h"
#include "platform/config.h"
#include "platform/diagnostics.h"
#include "platform/notifier.h"
#include "platform/platform.h"
#include "platform/stop_signals.h"
#include "touch/message_box_notifier.h"
#include "touch/terminal_look.h"
#include "workorders/work_order_list_screen.h"

using namespace Qt::StringLiterals;

namespace {

// The options every Qt program takes (QGuiApplication's and QApplication's), with a value or without.
QList<QCommandLineOption> QtOwnOptions() {
    // What matters for each name is whether it takes a value. In "-platform eglfs" the second word
    // must be consumed with the option, or it would be left over as a positional argument, which
    // ParseCommandLine rejects.
    QList<QCommandLineOption> options;
    const auto add = [&options](const QString& name, bool takesValue) {
        QCommandLineOption option(name, u"Qt's own option."_s);
        if (takesValue) option.setValueName(u"VALUE"_s);
        // Keeps these names out of the text that --help prints.
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options << option;
    };
    for (const QString& name : {u"platform"_s,
                                u"platformpluginpath"_s,
                                u"platformtheme"_s,
                                u"plugin"_s,
                                u"qmljsdebugger"_s,
                                u"qwindowgeometry"_s,
                                u"geometry"_s,
                                u"qwindowicon"_s,
                                u"icon"_s,
                                u"qwindowtitle"_s,
                                u"title"_s,
                                u"display"_s,
                                u"name"_s,
                                u"style"_s,
                                u"stylesheet"_s,
                                u"session"_s,
                                u"fn"_s,
                                u"font"_s,
                                u"bg"_s,
                                u"background"_s,
                                u"fg"_s,
                                u"foreground"_s,
                                u"btn"_s,
                                u"button"_s,
                                u"visual"_s,
                                u"ncols"_s,
                                u"cmap"_s,
                                u"im"_s,
                                u"inputstyle"_s})
        add(name, true);
    // Plain switches: declared with a value, one of them would swallow the next word of the
    // command line.
    for (const QString& name : {u"reverse"_s, u"widgetcount"_s, u"nograb"_s, u"dograb"_s, u"sync"_s}) add(name, false);
    return options;
}

}  // namespace

// Writes message and exitCode only when it returns nothing, so both pointers must be valid and the
// caller's own values stand otherwise. Code 0 goes with help and version, code 2 with a command
// line that cannot be used.
std::optional<StartOptions> ParseCommandLine(const QStringList& arguments, QString* message, int* exitCode) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Production terminal: work orders, jobs, counts, defects, downtime and inspections of this "
        "terminal's equipment."_s);
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"Show this help."_s);
    const QCommandLineOption appDir(u"app-dir"_s,
                                    u"Application folder (conf.ini, error logs, version and support files). "
                                    "Default: the program's folder."_s,
                                    u"DIR"_s);
    const QCommandLineOption database(u"database"_s,
                                      u"Run on the SQLite database FILE instead of the server conf.ini names. "
                                      "The tables must exist; nothing is added."_s,
                                      u"FILE"_s);
    const QCommandLineOption demo(u"demo"_s,
                                  u"Run on the embedded demo plant in DIR/demo.db, created on first use and given "
                                  "today's work orders when the day has none."_s);
    const QCommandLineOption screenshot(
        u"screenshot"_s, u"Once the main window is shown, save it as PNG to FILE and exit 0."_s, u"FILE"_s);
    const QCommandLineOption check(
        u"check"_s,
        u"Without opening a window or changing conf.ini, print the configuration (passwords masked), the "
        "terminal's address and how it was found, its machines and processes, whether the database opens, the "
        "tables it lacks and whether the update server answers. Exit 0 only when the terminal could start and "
        "list its work orders. With --database or --demo, checks that file instead of the server."_s);
    const QCommandLineOption loadDemo(
        u"load-demo"_s,
        u"Without opening a window, load the demo plant (its master data, today's work orders and machines that "
        "carry this terminal's address) into the server conf.ini names, in one transaction. Its tables must exist "
        "(db/postgresql/schema.sql) and hold no equipment. With --database, into that SQLite file instead."_s);
    const QCommandLineOption version(u"version"_s, u"Print the version."_s);
    parser.addOptions({help, version, appDir, database, demo, screenshot, check, loadDemo});
    // Qt's own options, read by the application object from the same command line (a kiosk runs
    // -platform eglfs or -platform wayland): accepted here and left to it. Single-dash words are options then, not
    // bundles of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const QCommandLineOption& qtOption : QtOwnOptions()) parser.addOption(qtOption);

    // Without an application object the parser knows no program name.
    const QString programName = arguments.isEmpty() ? u"panel-terminal"_s : QFileInfo(arguments.first()).fileName();
    // Qt writes the placeholder <executable_name> where it knows no name. It is replaced on the
    // finished text, so for /usr/bin/panel-terminal the usage line shows panel-terminal.
    const auto helpText = [&] { return parser.helpText().replace(u"<executable_name>"_s, programName); };
    // Fills both outputs and yields the empty result, so that each test below can leave in a
    // single statement.
    const auto usage = [&](const QString& text, int code) {
        *message = text;
        *exitCode = code;
        return std::nullopt;
    };
    // parse() only reports an error, whereas process() would print and exit by itself and take the
    // ending away from main. The error is handled before any option is looked at.
    if (!parser.parse(arguments)) return usage(parser.errorText() + u"\n\n"_s + helpText(), 2);
    // Help and version are answered before the tests for conflicts, so "--help --demo --check
    // --screenshot x.png" still prints the help and ends with 0.
    if (parser.isSet(help)) return usage(helpText(), 0);
    if (parser.isSet(version)) return usage(u"panel-terminal "_s + TerminalVersion(), 0);
    if (!parser.positionalArguments().isEmpty())
        return usage(u"Unexpected argument: "_s + parser.positionalArguments().first(), 2);
    if (parser.isSet(database) && parser.isSet(demo)) return usage(u"--database and --demo exclude each other."_s, 2);
    if (parser.isSet(check) && parser.isSet(screenshot))
        return usage(u"--check and --screenshot exclude each other."_s, 2);
    // --database stays allowed, since it names the file to load into.
    if (parser.isSet(loadDemo) && (parser.isSet(check) || parser.isSet(demo) || parser.isSet(screenshot)))
        return usage(u"--load-demo excludes --check, --demo and --screenshot."_s, 2);

    StartOptions options;
    // An option that was not given has an empty value, and the code that follows takes an empty
    // string as "not set".
    options.appDir = parser.value(appDir);
    options.databaseFile = parser.value(database);
    options.demo = parser.isSet(demo);
    options.screenshot = parser.value(screenshot);
    options.check = parser.isSet(check);
    options.loadDemo = parser.isSet(loadDemo);
    return options;
}

namespace {

// Only points the session at a database; the splash window opens it right after. The demo plant is
// the one choice that can fail here, while trouble with a --database file or the server shows at
// the open.
bool chooseDatabase(const StartOptions& options) {
    if (options.demo) {
        const QString file = AppFilePath(u"demo.db"_s);
        QString error;
        // Done before the session is pointed at the file, because this step creates it on first
        // use and adds the day's work orders.
        if (!PrepareDemoDatabase(file, TerminalClock::today(), GetTerminalIp(), &error)) {
            ShowMessage(BoxIcon::Critical, u"에러"_s, u"demo database: "_s + error);
            return false;
        }
        Platform::shareWithFolderGroup(file);
        DbSession::instance().useSqliteFile(file);
    } else if (!options.databaseFile.isEmpty()) {
        // Made absolute so that the file no longer depends on the current directory.
        DbSession::instance().useSqliteFile(QDir(options.databaseFile).absolutePath());
    } else {
        DbSession::instance().useServer();
    }
    return true;
}

// Called while the event loop runs, so exit() ends that loop and its argument becomes the exit
// code: 0 once the picture is written, 1 when it is not.
void saveScreenshot(QWidget* window, const QString& file) {
    // The window has only just been shown; pending show and layout events take effect before it is
    // grabbed.
    QApplication::processEvents();
    // Naming the format makes the file a PNG whatever its suffix.
    if (!window->grab().save(file, "PNG")) {
        ShowMessage(BoxIcon::Critical, u"에러"_s, u"cannot write screenshot: "_s + file);
        QApplication::exit(1);
        return;
    }
    QApplication::exit(0);
}

// The findings are the output; what the terminal would log on its way is not, nor the SQL drivers' own warnings,
// whose words the findings carry.
void OnlyFindings() {
    // Switches off every level of the terminal's own categories, but only the warnings of Qt's
    // default category. Both callers do this first, before anything can be logged.
    QLoggingCategory::setFilterRules(u"terminal.*=false\ndefault.warning=false"_s);
}

}  // namespace

int RunCheck(const StartOptions& options) {
    OnlyFindings();
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    return RunTerminalCheck(CheckOptions{options.appDir, options.databaseFile, options.demo}, out);
}

// The folder and the file are all that is passed on; ParseCommandLine has already turned away the
// demo, check and screenshot options here.
int RunLoadDemo(const StartOptions& options) {
    OnlyFindings();
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    return RunDemoLoad(DemoLoadOptions{options.appDir, options.databaseFile}, out);
}

// Needs a QApplication that already exists, as main creates it. The objects made here are locals
// shared by reference with the signal handlers, so they have to live until the event loop has
// returned.
int RunTerminal(const StartOptions& options) {
    UseTerminalLook();
    // Creates the folder along with any parents, and is content when it exists. It comes before
    // the log starts, which needs a folder to write to.
    if (!options.appDir.isEmpty()) QDir().mkpath(options.appDir);
    SetAppFolder(options.appDir);
    // Set before the log is started, so that the log files are also made under this rule.
    const bool sharedWithGroup = Platform::shareNewFilesWithGroup(AppFolder());
    StartDiagnosticsLog(AppFolder());
    qCInfo(lcStart).noquote() << "panel-terminal" << TerminalVersion() << "starts, process"
                              << QCoreApplication::applicationPid() << "- application folder" << AppFolder()
                              << (options.demo                     ? u"- demo plant"_s
                                  : options.databaseFile.isEmpty() ? QString()
                                                                   : u"- database file "_s + options.databaseFile);
    if (sharedWithGroup)
        qCInfo(lcStart) << "the application folder is its group's: what the terminal makes there is too";

    // The service manager's stop (SIGTERM) and Ctrl+C end the run as the operator's exit does.
    bool stopRequested = false;
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, [&stopRequested](const QString& signalName) {
        qCInfo(lcStart).noquote() << signalName << "asks the terminal to end";
        // exit() has no effect while no event loop runs. The flag remembers such a request until
        // the exit code is worked out below.
        stopRequested = true;
        QApplication::exit(0);
    });

    // A screenshot run has nobody to answer a box: boxes go to standard error and never block.
    MessageBoxNotifier messageBoxes;
    // The notifier is a local object, which is why it is unset again before this function returns.
    if (options.screenshot.isEmpty()) SetNotifier(&messageBoxes);

    SplashWindow splash;
    // The choice is made later, from the splash window's timer. The options are held by reference
    // and belong to the caller, so they outlast the splash.
    splash.setDatabaseChoice([&options] { return chooseDatabase(options); });
    // The list and the running screen stay loaded from the end of the start to the end of the run.
    std::unique_ptr<MainWindows> windows;
    // Runs inside the splash window's emit, so the main window is built and shown before the
    // splash closes.
    QObject::connect(&splash, &SplashWindow::startupDone, [&] {
        windows = std::make_unique<MainWindows>(QualityJobDialogs());
        QWidget* list = windows->list();
        if (options.screenshot.isEmpty()) {
            list->showFullScreen();
            // Only a full-screen run gets this far; a screenshot run starts no touch script.
            TouchScript::startFromEnvironment(windows.get());
            return;
        }
        // A screenshot shows the terminal's own 1280 x 1024 screen, whatever display it was taken on.
        list->resize(1280, 1024);
        list->show();
        saveScreenshot(list, options.screenshot);
    });
    QObject::connect(&splash, &SplashWindow::terminalEnding, [](int code) { QApplication::exit(code); });

    // A stop that came while the start had no event loop running yet is not lost.
    const bool started = splash.prepareStart();
    // Three endings: a start that failed gives the splash's code without entering the event loop,
    // a stop request that came during the start gives 0, and otherwise the event loop runs and its
    // result counts. A stop during a start that also failed still gives the splash's code.
    const int code = !started ? splash.exitCode() : stopRequested ? 0 : QApplication::exec();
    // The windows go first, while the database session, the notifier and the log they may use
    // still exist.
    windows.reset();
    DbSession::instance().release();
    SetNotifier(nullptr);
    // Given up only after the session is released, so that a copy started now does not overlap
    // with this one's database session.
    ReleaseSingleInstance();
    qCInfo(lcStart) << "panel-terminal ends with exit code" << code;
    // Last, so that the line with the exit code still reaches the log.
    StopDiagnosticsLog();
    return code;
}

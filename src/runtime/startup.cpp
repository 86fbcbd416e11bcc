/*
 * Turns the command line into start options and runs the terminal from first setup to exit code.
 * RunTerminal prepares folder, notifier, instance lock and configuration in that order, then
 * enters the event loop; a one-shot timer inside it chooses and opens the database, syncs the
 * clock and shows the main window. Failures in the timer end the loop through QApplication::exit,
 * so their code becomes the return value and the teardown after exec still runs.
 */
#include "runtime/startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "runtime/app_folder.h"
#include "runtime/clock.h"
#include "runtime/config.h"
#include "runtime/db_session.h"
#include "runtime/demo_database.h"
#include "runtime/message_box_notifier.h"
#include "runtime/notifier.h"
#include "runtime/terminal_identity.h"
#include "runtime/ui_font.h"

using namespace Qt::StringLiterals;

// Problems are checked in order and only the first is reported: a line that does not parse ends
// with code 2 even when it also holds --help, which by itself ends with 0. An option that was not
// given leaves an empty string in its field.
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
    parser.addOptions({help, appDir, database, demo, screenshot});

    const auto usage = [&](const QString& text, int code) {
        *message = text;
        *exitCode = code;
        return std::nullopt;
    };
    // parse only reports an error, where process would print it and end the program itself.
    if (!parser.parse(arguments)) return usage(parser.errorText() + u"\n\n"_s + parser.helpText(), 2);
    if (parser.isSet(help)) return usage(parser.helpText(), 0);
    if (!parser.positionalArguments().isEmpty())
        return usage(u"Unexpected argument: "_s + parser.positionalArguments().first(), 2);
    if (parser.isSet(database) && parser.isSet(demo)) return usage(u"--database and --demo exclude each other."_s, 2);

    StartOptions options;
    options.appDir = parser.value(appDir);
    options.databaseFile = parser.value(database);
    options.demo = parser.isSet(demo);
    options.screenshot = parser.value(screenshot);
    return options;
}

namespace {

// Stands as the main window until the work order list takes its place.
QWidget* makeMainWindow() {
    // Without a parent the window belongs to the caller; the labels and the layout belong to the
    // window and go with it.
    auto* window = new QWidget;
    window->setObjectName(u"frm_S_jakupjisi_list"_s);
    window->setWindowTitle(kAppTitle);
    window->setStyleSheet(u"background-color: #1396E3; color: white;"_s);
    auto* layout = new QVBoxLayout(window);
    auto* title = new QLabel(u"작업지시목록"_s, window);
    title->setObjectName(u"lblTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(u"font-size: 48px; font-weight: bold;"_s);
    auto* address = new QLabel(u"단말기 IP: "_s + GetTerminalIp(), window);
    address->setObjectName(u"lblTerminalIp"_s);
    address->setAlignment(Qt::AlignCenter);
    address->setStyleSheet(u"font-size: 24px;"_s);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(address);
    layout->addStretch();
    return window;
}

void showServerError() {
    ShowMessage(BoxIcon::Critical, u"에러"_s,
                u"서버에 접속할 수 없습니다. 확인하여 주시기 바랍니다."_s + u"\r\n"_s + u"시스템을 종료합니다."_s);
}

// Selects the database for DbOpen, which opens it afterwards. The demo file must be prepared
// before the session is pointed to it, and a failure there is shown with its own text before false
// is returned.
bool chooseDatabase(const StartOptions& options) {
    if (options.demo) {
        const QString file = AppFilePath(u"demo.db"_s);
        QString error;
        if (!PrepareDemoDatabase(file, TerminalClock::today(), GetTerminalIp(), &error)) {
            ShowMessage(BoxIcon::Critical, u"에러"_s, u"demo database: "_s + error);
            return false;
        }
        DbSession::instance().useSqliteFile(file);
    } else if (!options.databaseFile.isEmpty()) {
        // A relative path is resolved against the working directory here, so a later change of
        // that directory cannot redirect it.
        DbSession::instance().useSqliteFile(QDir(options.databaseFile).absolutePath());
    } else {
        DbSession::instance().useServer();
    }
    return true;
}

void saveScreenshot(QWidget* window, const QString& file) {
    // Handles the pending events of the window just shown, such as its layout, before it is
    // grabbed.
    QApplication::processEvents();
    if (!window->grab().save(file, "PNG")) {
        ShowMessage(BoxIcon::Critical, u"에러"_s, u"cannot write screenshot: "_s + file);
        QApplication::exit(1);
        return;
    }
    QApplication::exit(0);
}

}  // namespace

int RunTerminal(const StartOptions& options) {
    QApplication::setFont(QFont(kUiFontFamily, 12));
    if (!options.appDir.isEmpty()) QDir().mkpath(options.appDir);
    // Comes before anything that looks up a file through AppFilePath, such as the demo database or
    // the error log.
    SetAppFolder(options.appDir);

    // A screenshot run has nobody to answer a box: boxes go to standard error and never block.
    MessageBoxNotifier messageBoxes;
    if (options.screenshot.isEmpty()) SetNotifier(&messageBoxes);

    if (!CheckSingleInstance()) return 0;
    WriteConfigDefaults();
    LoadConfig();

    // Declared outside the timer's lambda, which captures by reference, so the window outlives the
    // callback and lasts until the loop has ended.
    std::unique_ptr<QWidget> mainWindow;
    // The database is opened a second after the start, as the splash window always did.
    QTimer::singleShot(1000, [&] {
        if (!chooseDatabase(options) || !DbOpen()) {
            showServerError();
            QApplication::exit(1);
            return;
        }
        SyncClockFromServer();
        mainWindow.reset(makeMainWindow());
        mainWindow->showFullScreen();
        if (!options.screenshot.isEmpty()) saveScreenshot(mainWindow.get(), options.screenshot);
    });
    const int code = QApplication::exec();
    // The window goes while the session still exists, and the instance lock is given up last, so
    // no second copy gets past its check while this one is still closing.
    mainWindow.reset();
    DbSession::instance().release();
    SetNotifier(nullptr);
    ReleaseSingleInstance();
    return code;
}

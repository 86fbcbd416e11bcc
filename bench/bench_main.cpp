/*
 * Times the operator actions on a private copy of a plant, first on SQLite and then, with
 * --server, on a PostgreSQL copy of it, reached directly and once per lag through a relay. The
 * session singleton is pointed at one database at a time and released before the next, and
 * timedRun() does the same work on each. Its callback prints the tables of a run, while the
 * records it returns feed the side-by-side table at the end. The exit code is 2 when parse()
 * rejects the arguments and 1 when the preparation or a run failed.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "app/startup.h"
#include "bench_driver.h"
#include "bench_run.h"
#include "bench_server.h"
#include "database/db_session.h"
#include "database/terminal_identity.h"
#include "floor.h"
#include "office.h"
#include "platform/app_folder.h"
#include "report.h"
#include "server_copy.h"
#include "sqlite_file.h"
#include "support/faulty_link.h"
#include "timings.h"
#include "touch/message_box_notifier.h"
#include "touch/terminal_look.h"
#include "wire_count.h"
#include "work_copy.h"

using namespace Qt::StringLiterals;

namespace {

// The terminal's busy pointer as on the floor; a box the terminal shows is a failure of the action.
class BenchNotifier : public MessageBoxNotifier {
  public:
    // Answers at once, since nobody is there to touch a box: BoxButtons::Ok gets Ok, every other
    // set of buttons gets Cancel. The text goes to the driver's problem list.
    BoxAnswer show(BoxIcon, const QString& title, const QString& text, BoxButtons buttons) override {
        BenchDriver::Problem(u"the terminal showed \""_s + title + u": "_s + text + u"\""_s);
        return buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
    }
};

// Without a display the screens run offscreen on the terminal's own 1280 x 1024 screen.
void useOffscreenScreen(const QTemporaryDir& folder) {
    // A platform the caller chose is kept; only an unset variable or plain `offscreen` is
    // replaced. A value such as `offscreen:configfile=...` does not equal `offscreen`, so it is
    // kept too.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariable("QT_QPA_PLATFORM") != u"offscreen"_s)
        return;
    const QString screen = folder.filePath(u"screen.json"_s);
    QFile file(screen);
    // Without the file the platform stays as the environment has it, and the run goes on.
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(R"({ "screens": [ { "name": "terminal", "x": 0, "y": 0, "width": 1280, "height": 1024,
                   "logicalDpi": 96, "dpr": 1 } ] })");
    file.close();
    qputenv("QT_QPA_PLATFORM", (u"offscreen:configfile="_s + screen).toLocal8Bit());
}

// The offscreen platform says so at every window the screens bring to the front; nothing else is dropped.
QtMessageHandler gDefaultHandler = nullptr;
// gDefaultHandler is the handler main() replaced; it still gets whatever is not dropped here.
void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(u"This plugin does not support raise()"_s)) return;
    gDefaultHandler(type, context, message);
}

// Resident memory of this process in kB, or -1 where /proc has no such entry. From a line like
// "VmRSS:  51234 kB", mid(6) cuts the label, trimmed() the padding, and the first word left is
// 51234.
qint64 residentKb() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// What the command line asked for, as checked by parse(): no count is negative, and an empty
// `serverFolder` means that there is no server run, in which case `lags` stays empty.
struct Options {
    QString plant;
    QString workDir;
    QString serverFolder;
    int reps = 20;
    int assemblyReps = 20;
    int jobLoops = 0;
    bool keepWorkCopy = false;
    // The lags per round trip, in ms, at which the server run is timed once more through the relay (0, the server
    // reached directly, is the server run itself), and that run's repetitions.
    QList<int> lags;
    int lagReps = 0;
};

// The repetitions at lag unless --lag-reps says: every repetition there costs its round trips times the lag.
constexpr int kDefaultLagReps = 10;

// "0,1,10" as the lags above 0, each once and in order; nothing when the list is not whole numbers from 0.
std::optional<QList<int>> lagsOf(const QString& list) {
    // "10,0,1,1" gives 1 and 10: the 0 is skipped, the second 1 is a duplicate, and the sort puts
    // 1 first. A plain "0" gives an empty list, which is valid and means no relay runs. An empty
    // text splits into one empty item, which is no number, so the whole list is refused.
    QList<int> lags;
    for (const QString& item : list.split(u',')) {
        bool ok = false;
        const int lag = item.trimmed().toInt(&ok);
        if (!ok || lag < 0) return std::nullopt;
        if (lag > 0 && !lags.contains(lag)) lags.append(lag);
    }
    std::sort(lags.begin(), lags.end());
    return lags;
}

std::optional<Options> parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Times the terminal's operator actions on a generated plant."_s);
    parser.addHelpOption();
    parser.addPositionalArgument(u"plant"_s, u"The plant's SQLite file (from make-plant); it is not changed."_s);
    const QCommandLineOption reps(u"reps"_s, u"Repetitions of every action (default 20)."_s, u"N"_s, u"20"_s);
    const QCommandLineOption assemblyReps(u"assembly-reps"_s, u"Repetitions on the assembly line (default: --reps)."_s,
                                          u"N"_s);
    const QCommandLineOption jobLoops(u"job-loops"_s, u"Then N whole job loops, printing the resident memory."_s,
                                      u"N"_s, u"0"_s);
    const QCommandLineOption workDir(u"work-dir"_s, u"Where the run's copy of the plant goes (default: beside it)."_s,
                                     u"DIR"_s);
    const QCommandLineOption keep(u"keep-work-copy"_s,
                                  u"Leave the run's copy of the plant behind (and its database on the server)."_s);
    const QCommandLineOption server(u"server"_s,
                                    u"Then the same actions on a copy of the plant in the PostgreSQL server whose "
                                    "folder (of tests/support/test_server.sh) is DIR."_s,
                                    u"DIR"_s);
    const QCommandLineOption lag(u"lag"_s,
                                 u"With --server, the lags per round trip in ms to time the server run at (default "
                                 "0,1,10); above 0 through a relay that holds every request that long."_s,
                                 u"LIST"_s);
    const QCommandLineOption lagReps(
        u"lag-reps"_s, u"Repetitions at each lag above 0 (default: --reps, at most %1)."_s.arg(kDefaultLagReps),
        u"N"_s);
    parser.addOptions({reps, assemblyReps, jobLoops, workDir, keep, server, lag, lagReps});
    // process() ends the program itself after --help or an unknown option, so the code below sees
    // only options that were declared.
    parser.process(arguments);
    if (parser.positionalArguments().size() != 1) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return std::nullopt;
    }
    Options options;
    // Each toInt() overwrites `ok`, so `all` gathers the results; a bad number early on would
    // otherwise be hidden by a good one after it.
    bool ok = true;
    bool all = true;
    options.plant = parser.positionalArguments().first();
    options.reps = parser.value(reps).toInt(&ok);
    all = all && ok;
    // When the option is absent, `ok` still holds the result for --reps, which the next line then
    // counts a second time without harm.
    options.assemblyReps = parser.isSet(assemblyReps) ? parser.value(assemblyReps).toInt(&ok) : options.reps;
    all = all && ok;
    options.jobLoops = parser.value(jobLoops).toInt(&ok);
    all = all && ok && options.reps >= 0 && options.assemblyReps >= 0 && options.jobLoops >= 0;
    options.workDir = parser.isSet(workDir) ? parser.value(workDir) : QFileInfo(options.plant).absolutePath();
    options.keepWorkCopy = parser.isSet(keep);
    options.serverFolder = parser.value(server);
    // With --reps 20 the default is 10, with --reps 4 it is 4. An explicit --lag-reps is taken as
    // given and may exceed --reps.
    options.lagReps =
        parser.isSet(lagReps) ? parser.value(lagReps).toInt(&ok) : std::min(options.reps, kDefaultLagReps);
    all = all && ok && options.lagReps >= 0;
    if (!all) {
        std::fputs("panel-bench: --reps, --assembly-reps, --job-loops and --lag-reps take whole numbers from 0\n",
                   stderr);
        return std::nullopt;
    }
    // Refused rather than ignored, so that nobody takes a run on SQLite alone for one with lag.
    if ((parser.isSet(lag) || parser.isSet(lagReps)) && options.serverFolder.isEmpty()) {
        std::fputs("panel-bench: --lag and --lag-reps time the server run: they need --server\n", stderr);
        return std::nullopt;
    }
    // The list is checked in every case, but it reaches the options only when a server folder is
    // given. The default list always passes the check.
    const std::optional<QList<int>> lags = lagsOf(parser.isSet(lag) ? parser.value(lag) : u"0,1,10"_s);
    if (!lags) {
        std::fputs("panel-bench: --lag takes whole numbers from 0 separated by commas, such as 0,1,10\n", stderr);
        return std::nullopt;
    }
    if (!options.serverFolder.isEmpty()) options.lags = *lags;
    return options;
}

// Each action's floor runs as often as the action was repeated.
QList<ActionReport> floors(const WorkCopy& copy, const QList<ActionRecord>& actions) {
    QList<ActionReport> reports;
    SqliteFile db(copy.file);
    for (const ActionRecord& action : actions) {
        // `action.ms` holds one entry per repetition, so its size is the number of replays.
        Floor floor = ReplayFloor(db, action.statements, int(action.ms.size()));
        // A floor with an error is still appended, which keeps one report per action and in the
        // order of the actions.
        if (!floor.error.isEmpty())
            std::fprintf(stderr, "panel-bench: floor of %s: %s\n", qPrintable(action.name), qPrintable(floor.error));
        reports.append({action, floor});
    }
    return reports;
}

// Samples the resident memory after each job loop and prints the growth. The callback runs inside
// jobLoops(), so it can keep its two reference samples in locals here. The result is an exit code:
// 1 when a job loop failed.
int memoryRun(BenchRun& run, int loops) {
    std::printf(
        "\n## Resident memory over %d job loops (press line)\n\n| loops | resident MB | since loop 1 kB |\n"
        "|---:|---:|---:|\n",
        loops);
    qint64 first = 0;
    qint64 atHundred = 0;
    const bool ok = run.jobLoops(loops, [&](int loop) {
        // Between two jobs the terminal stands idle, and its idle housekeeping runs.
        DbSession::instance().keepHouseNow();
        const qint64 now = residentKb();
        // The baseline is taken after loop 1, not before it, so what the very first job builds
        // does not count as growth.
        if (loop == 1) first = now;
        if (loop == 100) atHundred = now;
        // For 250 loops the rows are 1, 100, 200 and 250.
        if (loop == 1 || loop % 100 == 0 || loop == loops) {
            std::printf("| %d | %.1f | %lld |\n", loop, double(now) / 1024, static_cast<long long>(now - first));
            std::fflush(stdout);
        }
        if (loop != loops) return;
        // The first sample lies after loop 1, so the divisor is one less than the loops: 9900 kB
        // gained by loop 100 is 9900 / 99 = 100.0 kB per loop. A single loop has nothing to
        // compare with and would divide by zero.
        if (loops > 1)
            std::printf("\nGrowth: %.1f kB per job loop (loops 2 to %d)\n", double(now - first) / (loops - 1), loops);
        // The first loops fill what is built once and kept (screens, dialogs, pictures, prepared statements); from
        // loop 100 on the resident memory should stay flat.
        if (loops > 100)
            std::printf("From loop 100 on: %lld kB over %d loops, %.1f kB per job loop (loops 101 to %d)\n",
                        static_cast<long long>(now - atHundred), loops - 100, double(now - atHundred) / (loops - 100),
                        loops);
    });
    return ok ? 0 : 1;
}

// The timed actions on the database the session is set to, with `office` issuing the work orders; their
// records, or nothing when the screens could not be worked. The job loops follow when asked for.
std::optional<QList<ActionRecord>> timedRun(const WorkCopy& copy, Office& office, int reps, int assemblyReps,
                                            const QDate& today, int jobLoops, int* code,
                                            const std::function<qint64()>& sentToServer,
                                            const std::function<void(const QList<ActionRecord>&)>& report) {
    // Only a session that does not open yields nothing. Later failures set `*code` to 1 but still
    // return the records gathered so far. The code is never set back to 0 on success, so a failure
    // in an earlier run survives the later ones.
    if (!DbSession::instance().open()) {
        *code = 1;
        return std::nullopt;
    }
    // Declared before `run`, which is handed a reference to it, and therefore destroyed after it.
    Timings timings;
    // The SQLite run passes no counter, so nothing is counted on the wire there.
    if (sentToServer) timings.countWire(sentToServer);
    BenchRun run(copy, office, timings, today);
    if (!run.timedActions(reps, assemblyReps)) *code = 1;
    if (timings.failures() > 0) *code = 1;
    // Reported before the job loops, so the tables are out even if those fail or take long. A run
    // that broke off still prints the actions it got to.
    if (!timings.actions().isEmpty()) report(timings.actions());
    // The memory figures are only worth taking after a clean run; an earlier failure skips them.
    if (*code == 0 && jobLoops > 0) *code = memoryRun(run, jobLoops);
    return timings.actions();
}

// The plant in a database of its own on the server, named for this run.
struct ServerPlant {
    BenchServer server;
    QString database;
};

// Reads the server's description, creates the database and copies the work copy into it. Each step
// runs only when the one before succeeded, so `error` tells of the step that failed. `scratch` is
// the temporary folder from main().
std::optional<ServerPlant> copyToServer(const Options& options, const WorkCopy& copy, const QString& scratch) {
    QString error;
    std::optional<BenchServer> server = ReadBenchServer(options.serverFolder, &error);
    ServerPlant plant;
    if (server) {
        // The time to the second plus the process id keeps two benches apart on one server, even
        // when they start together.
        plant = {*server, u"panel_bench_%1_%2"_s.arg(QDateTime::currentDateTime().toString(u"yyyyMMddhhmmss"_s))
                              .arg(QCoreApplication::applicationPid())};
        UseServerDriver(*server, scratch);
    }
    std::optional<ServerCopy> copied;
    if (server && CreateServerDatabase(*server, plant.database, &error))
        copied = CopyPlantToServer(copy.file, *server, plant.database, scratch, &error);
    if (!copied) {
        std::fprintf(stderr, "panel-bench: the plant did not reach the server: %s\n", qPrintable(error));
        // A copy that stopped halfway leaves a database behind, so it is dropped here. The null
        // error pointer means that a failing drop is not reported: the message above already names
        // the cause.
        if (server) DropServerDatabase(*server, plant.database, nullptr);
        return std::nullopt;
    }
    qint64 rows = 0;
    // `rows` has one count per table, so its size is the number of tables and its sum the number
    // of rows.
    for (const qint64 count : copied->rows) rows += count;
    std::fprintf(stderr, "panel-bench: the plant is in the server's database %s: %lld rows of %lld tables in %.1f s\n",
                 qPrintable(plant.database), static_cast<long long>(rows), static_cast<long long>(copied->rows.size()),
                 copied->seconds);
    return plant;
}

// The server run once more through a relay that holds every request `lag` ms before it passes it on, as a network
// with that lag per round trip would; the office's work orders go to the server directly. Nothing when the relay
// or the session could not be set up.
std::optional<LaggedRun> laggedRun(const WorkCopy& copy, Office& office, const TerminalConfig& config, int serverPort,
                                   int lag, const Options& options, const QDate& today, int* code) {
    // The assembly line gets no more repetitions than the lag run allows: with 10 at lag, 20 asked
    // for becomes 10, while 4 stays 4.
    const int assemblyReps = std::min(options.lagReps, options.assemblyReps);
    std::printf("\n## On the PostgreSQL server at %d ms of lag\n\n", lag);
    std::printf(
        "Through a relay that holds every request %d ms before the server gets it. %d repetitions (%d on the "
        "assembly line)%s. On the wire: the requests the relay passed.\n\n",
        lag, options.lagReps, assemblyReps,
        options.lagReps < options.reps ? ", fewer than without lag: a repetition costs its round trips times the lag"
                                       : "");
    std::fflush(stdout);
    std::unique_ptr<FaultyLink> relay;
    // The relay's constructor reports failure by throwing. It is turned into an exit code here, so
    // the caller can still print the results it already has.
    try {
        relay = std::make_unique<FaultyLink>(quint16(serverPort));
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "panel-bench: no relay for the lag: %s\n", e.what());
        *code = 1;
        return std::nullopt;
    }
    relay->setLag(std::chrono::milliseconds(lag), std::chrono::milliseconds(0));
    // Only this copy points at the relay. The caller's configuration keeps the server's own
    // address, from which the next lag starts again.
    TerminalConfig through = config;
    through.IMIP = relay->address();
    DbSession::instance().useServer(through);
    // A borrowed pointer for the counter; `relay` owns the link and outlives timedRun(), which is
    // the only user of the counter.
    FaultyLink* counted = relay.get();
    // The relay keeps the text of every request since its mark; the count is all the bench needs of them.
    const auto requestsSoFar = [counted] {
        // Read before mark(), so that the requests up to now are in the count.
        const int sent = counted->requestsSent();
        counted->mark();
        return qint64(sent);
    };
    // No job loops at lag: the memory run belongs to the SQLite run alone.
    const std::optional<QList<ActionRecord>> actions = timedRun(
        copy, office, options.lagReps, assemblyReps, today, 0, code, requestsSoFar,
        [](const QList<ActionRecord>& actions) { std::printf("%s\n", qPrintable(ServerResultTable(actions))); });
    // The session's link goes before the relay it runs through.
    DbSession::instance().release();
    if (!actions) return std::nullopt;
    return LaggedRun{lag, *actions};
}

}  // namespace

int main(int argc, char** argv) {
    // Holds the screen description, serves as the terminal's application folder and takes the
    // scratch files of the server copy. Qt removes it when main() returns.
    QTemporaryDir appFolder;
    // Must come before QApplication, whose constructor reads the variable and loads the platform
    // plugin.
    useOffscreenScreen(appFolder);
    gDefaultHandler = qInstallMessageHandler(quietOffscreen);
    QApplication app(argc, argv);
    const std::optional<Options> options = parse(QApplication::arguments());
    if (!options) return 2;
    UseTerminalLook();
    SetAppFolder(appFolder.path());

    const QDate today = QDate::currentDate();
    // Only the last suffix is cut: "plant.a.db" becomes "plant.a.bench-work.db" in the work
    // folder.
    const QString workFile =
        QDir(options->workDir).filePath(QFileInfo(options->plant).completeBaseName() + u".bench-work.db"_s);
    QString error;
    const std::optional<WorkCopy> copy = PrepareWorkCopy(options->plant, workFile, today, GetTerminalIp(), &error);
    if (!copy) {
        std::fprintf(stderr, "panel-bench: %s\n", qPrintable(error));
        return 1;
    }
    // The server gets the plant as the work copy is now, before the run on SQLite changes it.
    std::optional<ServerPlant> server;
    if (!options->serverFolder.isEmpty()) {
        server = copyToServer(*options, *copy, appFolder.path());
        if (!server) {
            // From here on the work copy exists, so every early return has to clear it away as the
            // end of main() does.
            if (!options->keepWorkCopy) RemoveDatabaseFiles(copy->file);
            return 1;
        }
    }
    std::printf(
        "# panel-bench on %s\n\nPress line: %s, product %s (%d material). Assembly line: %s, product %s "
        "(%d materials).",
        qPrintable(QFileInfo(options->plant).fileName()), qPrintable(copy->press.equipment),
        qPrintable(copy->press.product), copy->press.materials, qPrintable(copy->assembly.equipment),
        qPrintable(copy->assembly.product), copy->assembly.materials);
    if (options->reps > 0 || options->assemblyReps > 0)
        std::printf(
            " %d repetitions (%d on the assembly line); the floor runs each action's statements bare through "
            "SQLite as often.",
            options->reps, options->assemblyReps);
    std::printf("\n\n");
    std::fflush(stdout);

    // Lives on the stack of main(), which is why the notifier is set back to null before the
    // function returns.
    BenchNotifier notifier;
    SetNotifier(&notifier);
    int code = 0;
    DbSession::instance().useSqliteFile(copy->file);
    std::optional<QList<ActionRecord>> onSqlite;
    QList<ActionReport> sqliteReports;
    {
        // The office writes through a connection of its own, apart from the terminal's session.
        // The block closes it before the session is released, and long before the file is removed.
        SqliteFile officeFile(copy->file);
        const std::unique_ptr<Office> office = MakeSqliteOffice(officeFile);
        if (server) std::printf("## On SQLite\n\n");
        onSqlite = timedRun(*copy, *office, options->reps, options->assemblyReps, today, options->jobLoops, &code,
                            nullptr, [&](const QList<ActionRecord>& actions) {
                                // Runs inside timedRun(), before the job loops add their own
                                // changes to the file. The reports are kept outside the block
                                // because the side-by-side table needs them after the server runs.
                                sqliteReports = floors(*copy, actions);
                                const QList<ActionReport>& reports = sqliteReports;
                                std::printf("%s\n", qPrintable(ResultTable(reports)));
                                SqliteFile db(copy->file);
                                std::printf("\n## Dominant statements (by floor time)\n\n%s",
                                            qPrintable(DominantStatements(db, reports, 20)));
                                std::fflush(stdout);
                            });
    }
    // The session lets go of the SQLite file before it is pointed at the server.
    DbSession::instance().release();
    // Needs only that the session opened on SQLite. Actions that failed there have set the exit
    // code, but the server is still timed.
    if (server && onSqlite) {
        const TerminalConfig config = ServerConfig(server->server, server->database);
        DbSession::instance().useServer(config);
        const std::unique_ptr<Office> office = MakeServerOffice(config);
        std::printf("\n## On the PostgreSQL server\n\n");
        std::fflush(stdout);
        const int port = server->server.port;
        const std::optional<QList<ActionRecord>> onServer = timedRun(
            *copy, *office, options->reps, options->assemblyReps, today, 0, &code,
            [port] { return SegmentsSentTo(port); },
            [](const QList<ActionRecord>& actions) { std::printf("%s\n", qPrintable(ServerResultTable(actions))); });
        // Released before the first relay run, which points the session at a new address.
        DbSession::instance().release();
        if (onServer) {
            // The direct run stands as lag 0. As lagsOf() sorted the others, the runs follow in
            // rising order of lag.
            QList<LaggedRun> runs{{0, *onServer}};
            for (const int lag : options->lags) {
                const std::optional<LaggedRun> lagged =
                    laggedRun(*copy, *office, config, port, lag, *options, today, &code);
                // A relay or session that cannot be set up ends the series; the lags timed so far
                // still reach the table.
                if (!lagged) break;
                runs.append(*lagged);
            }
            std::printf(
                "\n## SQLite and the server side by side\n\nOn SQLite: p95, the floor's p95 and the median part "
                "in the database. On the server, one repetition without lag: round trips and on the wire. Then the "
                "server's median / p95 at each lag per round trip (ms): at 0 ms the server reached directly, %d "
                "repetitions; above 0 through the relay, %d repetitions.\n\n%s",
                options->reps, options->lagReps, qPrintable(SideBySideTable(sqliteReports, runs)));
        }
        std::fflush(stdout);
    }
    SetNotifier(nullptr);
    // A database that could not be dropped is reported but leaves the exit code alone, since the
    // timings are complete by then.
    if (server && !options->keepWorkCopy && !DropServerDatabase(server->server, server->database, &error))
        std::fprintf(stderr, "panel-bench: %s\n", qPrintable(error));
    if (!options->keepWorkCopy) RemoveDatabaseFiles(copy->file);
    return code;
}

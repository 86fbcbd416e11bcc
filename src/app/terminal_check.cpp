/*
 * Goes through what a start would need, step by step, and prints each finding as it is made. The
 * steps share the process-wide configuration and database session: the configuration step sets the
 * values that the database and update steps read, and the address found on the way selects the
 * machines. Tables and machines are looked at only when the database opens, while the update
 * server is asked in either case. A Findings object collects the problems, and whether it holds
 * any decides the verdict and the exit code.
 */
#include "app/terminal_check.h"

#include <sql.h>
#include <sqlext.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>

#include "database/db_session.h"
#include "database/tables.h"
#include "database/terminal_identity.h"
#include "platform/app_folder.h"
#include "platform/config.h"
#include "platform/notifier.h"
#include "platform/platform.h"
#include "updates/downloader.h"
#include "updates/update_check.h"

using namespace Qt::StringLiterals;

namespace {

// A check should answer in seconds, not wait out the terminal's patient start: the update server's requests, the
// database's opening and each of its statements give up after this, or sooner where conf.ini says so.
constexpr int kCheckTimeoutSeconds = 10;
// The same limit in the unit the web requests take: 10 seconds become 10000.
constexpr int kCheckRequestTimeoutMs = kCheckTimeoutSeconds * 1000;

// Where the package leaves the example a plant's conf.ini starts from.
const QString kConfExample = QStringLiteral(PANEL_DOC_DIR "/conf.ini.example");

// Boxes the session would show are printed among the findings instead; questions are declined.
class PrintingNotifier : public Notifier {
  public:
    explicit PrintingNotifier(QTextStream& out) : out_(out) {}
    BoxAnswer show(BoxIcon, const QString& title, const QString& text, BoxButtons) override {
        // The pair is replaced before the single newline, so "a\r\nb" becomes "a b". The other way
        // round, the carriage return would stay in the printed line.
        out_ << "    (box \"" << title << "\": " << QString(text).replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ')
             << ")\n"
             << Qt::flush;
        return BoxAnswer::Cancel;
    }
    void setBusy(bool) override {}

  private:
    QTextStream& out_;
};

// Every line goes out as it is found, so that whoever watches a check that waits (even through a pipe) sees where.
class Findings {
  public:
    explicit Findings(QTextStream& out) : out_(out) {}
    void section(const QString& title) { out_ << "\n" << title << "\n" << Qt::flush; }
    void line(const QString& text) { out_ << "  " << text << "\n" << Qt::flush; }
    // Printed at once and also kept, because the stored list makes the verdict and is repeated
    // under it. A note is only printed and never turns the result into NOT READY.
    void problem(const QString& text) {
        out_ << "  PROBLEM: " << text << "\n" << Qt::flush;
        problems_ << text;
    }
    void note(const QString& text) { out_ << "  note: " << text << "\n" << Qt::flush; }
    const QStringList& problems() const { return problems_; }

  private:
    QTextStream& out_;
    QStringList problems_;
};

// A folder that does not exist ends this section early, since there is nothing left to test in it,
// but the later sections still run.
void checkAppFolder(Findings& f) {
    f.section(u"Application folder"_s);
    const QString folder = AppFolder();
    const QFileInfo info(folder);
    f.line(folder);
    if (!info.isDir()) {
        f.problem(u"the application folder does not exist"_s);
        return;
    }
    if (!info.isWritable())
        f.problem(
            u"the application folder cannot be written by this account: conf.ini, the logs and the "
            "support files go there"_s);
    // A file one operator's account (or root) made that the folder's group cannot write stops the others: their
    // lines in the logs are lost, demo.db is read-only to them.
    const QStringList unshared = Platform::filesGroupCannotWrite(folder);
    // A note, not a problem: it concerns other accounts and does not keep this one from starting.
    if (!unshared.isEmpty())
        f.note(u"the folder's group cannot write "_s + unshared.join(u", "_s) +
               u": the other operators' accounts fail on them (chgrp to the folder's group, chmod g+w)"_s);
}

// Leaves its result in the process-wide configuration, so it has to run before the steps that call
// Config(). Nothing here writes conf.ini.
void checkConfig(Findings& f) {
    f.section(u"Configuration"_s);
    const QString path = AppFilePath(u"conf.ini"_s);
    // No case returns early. Even without a readable file the check goes on with the defaults, so
    // that one run shows as many findings as it can.
    switch (Platform::readAccess(path)) {
        case Platform::ReadAccess::Missing:
            f.problem(path + u" does not exist: the server address and the login are missing. Copy "_s + kConfExample +
                      u" there, readable by the terminal's group only, and fill them in (README, \"Installing from "
                      "the package\")"_s);
            break;
        case Platform::ReadAccess::Unreadable:
            f.problem(path +
                      u" cannot be read by this account: run the check as an operator's account, a member of the "
                      "application folder's group, or as root"_s);
            break;
        case Platform::ReadAccess::Readable:
            f.line(path);
            break;
    }
    const TerminalConfig read = ReadConfig(path);
    // Tests the values as the file has them, because the name may already be replaced once the
    // defaults are applied.
    if (TakesInstallationDbName(read) && read.DBNAME != kInstallationDbName)
        f.note(u"DBNAME is "_s + read.DBNAME + u" in the file; the terminal writes "_s + kInstallationDbName +
               u" at every start and uses that"_s);
    TerminalConfig config = WithConfigDefaults(read);
    // Printed before the time-outs are lowered, so these lines show the configured values and not
    // the check's own.
    for (const QString& setting : DescribeConfig(config)) f.line(setting);
    if (!config.DBPWD.isEmpty() && QFileInfo::exists(path) && Platform::readableByOthers(path))
        f.note(u"conf.ini holds DBPWD and users other than its owner can read it"_s);
    // Only ever lowers a time-out: a configured 30 becomes 10, and a 5 stays 5.
    config.ConnectTimeout = std::min(config.ConnectTimeout, kCheckTimeoutSeconds);
    config.CommandTimeout = std::min(config.CommandTimeout, kCheckTimeoutSeconds);
    f.line(
        u"time-outs for this check: %1 s to connect to the server, %2 s for each statement, %3 s for the update "
        "server"_s.arg(config.ConnectTimeout)
            .arg(config.CommandTimeout)
            .arg(kCheckTimeoutSeconds));
    SetConfig(config);
}

// Hands the address on even when it is empty. The machine query then runs with the empty address,
// and its message shows "(none)" in its place.
void checkAddress(Findings& f, QString* address) {
    f.section(u"Terminal address"_s);
    const TerminalAddressLookup lookup = LookUpTerminalAddress();
    f.line(u"host name: "_s + (lookup.hostName.isEmpty() ? u"(none)"_s : lookup.hostName));
    f.line(u"resolver: "_s + (lookup.resolved.isEmpty() ? u"(nothing)"_s : lookup.resolved.join(u", "_s)));
    f.line(u"interfaces: "_s + (lookup.interfaces.isEmpty() ? u"(none)"_s : lookup.interfaces.join(u", "_s)));
    f.line(u"address: "_s + (lookup.address.isEmpty() ? u"(none)"_s : lookup.address) + u" - "_s + lookup.how);
    if (!lookup.failure.isEmpty()) f.problem(u"the address lookup failed: "_s + lookup.failure);
    *address = lookup.address;
}

// The ODBC driver manager's registration of a driver name, with its library; empty when it is not registered.
QString odbcDriverLibrary(const QString& name) {
    // The result has three forms: empty when the name is not registered, "(registered)" when the
    // entry names no library, and otherwise the library as the entry gives it.
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return {};
    // The driver manager refuses further calls on an environment until its ODBC version is set.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    QString found;
    SQLCHAR description[256];
    SQLCHAR attributes[2048];
    SQLSMALLINT descriptionLength = 0, attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // The end of the list and an error both end the loop. A truncated entry counts as success with
    // information, so it is still compared.
    while (SQL_SUCCEEDED(SQLDrivers(env, direction, description, sizeof description, &descriptionLength, attributes,
                                    sizeof attributes, &attributesLength))) {
        direction = SQL_FETCH_NEXT;
        if (QString::fromUtf8(reinterpret_cast<const char*>(description)) != name) continue;
        // Attributes come as "key=value\0key=value\0\0".
        found = u"(registered)"_s;
        // Each step passes one text and its terminator, and the empty text at the end stops the
        // loop. With "Driver=/a.so" first, the step is 12 + 1 = 13 bytes, and mid(7) leaves
        // "/a.so". The equals sign in the prefix keeps out other keys that merely begin with
        // "Driver".
        for (const char* at = reinterpret_cast<const char*>(attributes); *at; at += qstrlen(at) + 1) {
            const QString attribute = QString::fromUtf8(at);
            if (attribute.startsWith(u"Driver="_s, Qt::CaseInsensitive)) found = attribute.mid(7);
        }
        break;
    }
    // Reached with or without a match, because the loop is left by break and not by return.
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return found;
}

// Reports on the driver before the open is tried, so that a driver problem is already on the
// screen when the open fails. It does not stop the open from being tried.
bool chooseDatabase(Findings& f, const CheckOptions& options) {
    f.section(u"Database"_s);
    DbSession& session = DbSession::instance();
    if (options.demo || !options.databaseFile.isEmpty()) {
        const QString file = options.demo ? AppFilePath(u"demo.db"_s) : QDir(options.databaseFile).absolutePath();
        // Unlike a start with --demo, the check does not create demo.db or add orders to it; the
        // file is looked at as it is.
        session.useSqliteFile(file);
        return true;
    }
    session.useServer();
    const std::optional<ServerKind> kind = ServerKindOf(Config());
    if (!kind) return true;  // the open names the problem
    const QString driver = *kind == ServerKind::PostgreSql ? kPostgresOdbcDriver : u"SQL Server"_s;
    const QString library = odbcDriverLibrary(driver);
    if (library.isEmpty()) {
        f.problem(u"no ODBC driver is registered under the name '"_s + driver + u"'"_s);
    } else {
        f.line(u"ODBC driver '"_s + driver + u"': "_s + library);
        // The placeholder text is not a path, so it is kept out of the test for the file.
        if (library != u"(registered)"_s && !QFileInfo::exists(library))
            f.problem(u"the ODBC driver's library does not exist: "_s + library);
    }
    if (*kind == ServerKind::SqlServer) {
        // Pointing the session at the server has set FreeTDS's settings file and protocol, where they were not set.
        const QString settings = qEnvironmentVariable("FREETDSCONF", qEnvironmentVariable("FREETDS"));
        f.line(u"FreeTDS settings: "_s +
               (settings.isEmpty() ? u"FreeTDS's own (/etc/freetds/freetds.conf)"_s : settings));
        f.line(u"FreeTDS protocol: TDSVER="_s + FreeTdsProtocol());
    }
    return true;
}

QString secondsSince(const QElapsedTimer& timer) {
    // Shown with one decimal: 2340 ms become "2.3 s".
    return QString::number(double(timer.elapsed()) / 1000.0, 'f', 1) + u" s"_s;
}

// False tells the caller to leave out the tables and machines, which cannot be read without an
// open session.
bool openDatabase(Findings& f, const CheckOptions& options) {
    DbSession& session = DbSession::instance();
    const bool server = !options.demo && options.databaseFile.isEmpty();
    f.line(u"opening "_s + session.describe() +
           (server ? u" (waits up to %1 s)"_s.arg(Config().ConnectTimeout) : QString()) + u" ..."_s);
    // Started after the announcement, so the time covers the open alone.
    QElapsedTimer waited;
    waited.start();
    if (!session.open()) {
        f.problem(u"the database cannot be opened (gave up after "_s + secondsSince(waited) + u"): "_s +
                  session.lastOpenError());
        return false;
    }
    f.line(u"opened in "_s + secondsSince(waited));
    return true;
}

void checkTables(Findings& f) {
    DbSession& session = DbSession::instance();
    f.line(u"reading the plant's %1 tables ..."_s.arg(Table::All().size()));
    QStringList missing;
    // The condition 1 = 0 matches no row, so a success shows that the table exists and can be read
    // without fetching its contents. A failure does not end the loop, so one message names all the
    // tables concerned.
    for (const QString& table : Table::All()) {
        DbError error;
        // Table names are the system's own constants, never input.
        if (!session.fetch(DbStatement(u"SELECT 1 FROM "_s + table + u" WHERE 1 = 0"_s), &error)) missing << table;
    }
    if (missing.isEmpty())
        f.line(u"all %1 tables are there"_s.arg(Table::All().size()));
    else
        f.problem(u"tables missing or not readable by this login: "_s + missing.join(u", "_s));
    DbError ignored;
    // A query that fails counts like one that finds nothing: the answer is "no" and the error is
    // dropped.
    const bool lotStock = session.fetch(session.dialect().lotStockKept(), &ignored).value_or(DbResult()).rowCount() > 0;
    f.line(lotStock ? u"lot stock kept by the database (S_LOT_STOCK): yes"_s
                    : u"lot stock kept by the database (S_LOT_STOCK): no, lot proposals sum the ledger"_s);
    // Like the lot stock above, this is only a line: neither answer affects the verdict.
    f.line(session.keepsReceipts()
               ? u"save receipts (PANEL_SAVE_RECEIPT): yes"_s
               : u"save receipts (PANEL_SAVE_RECEIPT): no, a save whose answer the link loses cannot be settled"_s);
}

void checkMachines(Findings& f, const QString& address) {
    f.section(u"Machines of this terminal"_s);
    DbSession& session = DbSession::instance();
    DbError error;
    const std::optional<DbResult> machines = session.fetch(TerminalMachinesQuery(address), &error);
    if (!machines) {
        f.problem(u"the machines cannot be read: "_s + error.text.simplified());
        return;
    }
    // Fetched once for all machines and matched to each by equipment_code below, instead of one
    // query per machine.
    const std::optional<DbResult> processes = session.fetch(TerminalProcessesQuery(address), &error);
    // Moving through a result changes it, so the loop works on a copy and leaves the original for
    // the row count after it.
    for (DbResult rows = *machines; !rows.atEnd(); rows.moveNext()) {
        const QString code = rows.text(u"equipment_code"_s);
        QStringList names;
        if (processes) {
            // A new copy for each machine starts again at the first process row.
            for (DbResult p = *processes; !p.atEnd(); p.moveNext()) {
                if (p.text(u"equipment_code"_s) == code)
                    names << p.text(u"process_code"_s) + u' ' + p.text(u"process_name"_s);
            }
        }
        f.line(code + u' ' + rows.text(u"equipment_name"_s) + u" - processes: "_s +
               (names.isEmpty() ? u"(none)"_s : names.join(u", "_s)));
    }
    // Counts as a problem although the query worked, because the terminal would start with nothing
    // to list.
    if (machines->rowCount() == 0)
        f.problem(u"no equipment carries the address "_s + (address.isEmpty() ? u"(none)"_s : address) +
                  u" (B_EQUIPMENT.ipaddress): the work order list stays empty"_s);
    else
        f.line(u"%1 machines"_s.arg(machines->rowCount()));
}

void checkUpdateServer(Findings& f) {
    f.section(u"Update server"_s);
    const TerminalConfig& config = Config();
    // Leaving the URL empty is a valid set-up, so this is no problem, and the support server is
    // not asked either.
    if (config.UpdateUrl.trimmed().isEmpty()) {
        f.line(u"no UpdateUrl: the update check is skipped at start"_s);
        return;
    }
    const QString url = VersionUrl(config.UpdateUrl);
    // Said before asking: a server that takes the request and never answers holds the check here.
    f.line(u"asking "_s + ShownUrl(url) + u" (waits up to %1 s) ..."_s.arg(kCheckTimeoutSeconds));
    // Three outcomes: no result means that no answer came, which is a problem; a result without a
    // body carries only the HTTP status; with a body, its leading number is the published version.
    const std::optional<UrlText> answer =
        FetchUrlText(url, kCheckRequestTimeoutMs, kCheckRequestTimeoutMs, kMaxVersionTextSize);
    if (!answer) {
        f.problem(ShownUrl(url) + u" does not answer: the terminal ends at start"_s);
        return;
    }
    if (answer->body)
        f.line(ShownUrl(url) + u": HTTP %1, published version "_s.arg(answer->status) +
               LeadingNumber(QString::fromUtf8(*answer->body)));
    else
        f.line(ShownUrl(url) + u": HTTP %1 (counts as version 0; the start goes on)"_s.arg(answer->status));
    // No value means the file cannot be read, an empty text means there is no version file, and
    // anything else is the version. Only the first is a problem.
    const std::optional<QString> local = ReadLocalVersion(AppFilePath(kVersionFileName));
    f.line(u"installed version: "_s +
           (local ? (local->isEmpty() ? u"(no version file: an update is always tried)"_s : *local)
                  : u"(version file cannot be read)"_s));
    if (!local) f.problem(u"the installed version file cannot be read: the terminal ends at start"_s);

    Downloader dn;
    // Both limits get the check's value, so that one support file cannot hold the check for
    // longer.
    dn.TransferTimeoutMs = kCheckRequestTimeoutMs;
    dn.DeadlineMs = kCheckRequestTimeoutMs;
    f.line(u"asking the support server for the support files' sizes (waits up to %1 s for each) ..."_s.arg(
        kCheckTimeoutSeconds));
    for (const QString& file : {kFontFileName, kTemplateFileName}) {
        dn.Url = JoinUrl(config.SupportUrl, file);
        // A reported size of 0 is treated like no answer. Either way it is a note, since the start
        // does not depend on these files.
        if (dn.GetFileInformation() && dn.FileSize() > 0)
            f.line(ShownUrl(dn.Url) + u": %1 bytes"_s.arg(dn.FileSize()));
        else
            f.note(ShownUrl(dn.Url) + u": "_s + dn.WhyNoSize() + u" (an update waits; the start goes on)"_s);
    }
}

}  // namespace

// The text is fixed when the program is built.
QString TerminalVersion() {
    return QStringLiteral(PANEL_VERSION);
}

// The order of the steps matters. The notifier and the folder are set before anything that may
// show a box or look for conf.ini, the configuration comes before the database and update steps,
// and the address before the machines.
int RunTerminalCheck(const CheckOptions& options, QTextStream& out) {
    PrintingNotifier notifier(out);
    SetNotifier(&notifier);
    if (!options.appDir.isEmpty()) SetAppFolder(options.appDir);

    Findings f(out);
    out << "panel-terminal " << TerminalVersion() << " check\n" << Qt::flush;
    checkAppFolder(f);
    checkConfig(f);
    QString address;
    checkAddress(f, &address);
    chooseDatabase(f, options);
    if (openDatabase(f, options)) {
        checkTables(f);
        checkMachines(f, address);
    }
    // Runs whether or not the open succeeded, and before the update server is asked, so the
    // session is not held during that wait.
    DbSession::instance().release();
    checkUpdateServer(f);

    out << "\n";
    if (f.problems().isEmpty()) {
        out << "READY: the terminal can start and list its work orders\n";
    } else {
        out << "NOT READY: " << f.problems().size() << " problem(s)\n";
        for (const QString& problem : f.problems()) out << "  - " << problem << "\n";
    }
    out.flush();
    // The notifier is a local that ends with this function, so the process must not keep pointing
    // to it.
    SetNotifier(nullptr);
    return f.problems().isEmpty() ? 0 : 1;
}

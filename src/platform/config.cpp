/*
 * Reads conf.ini into a TerminalConfig and keeps one process-wide copy, which Config hands out.
 * WriteConfigDefaults changes the file but not that copy, so at a start it has to run before
 * LoadConfig. WithConfigDefaults makes the same changes to a configuration in memory and leaves
 * the file alone. DBTYPE decides in both whether the database name is replaced.
 */
#include "platform/config.h"

#include "platform/app_folder.h"
#include "platform/diagnostics.h"
#include "platform/error_log.h"
#include "platform/platform.h"
#include "platform/profile_file.h"

using namespace Qt::StringLiterals;

namespace {

// Like the Windows buffer of 255 characters the values were always read into: at most 254 are kept.
constexpr int kValueBufferSize = 255;

// Built on first use, so Config can be called before LoadConfig and then returns the defaults of
// the struct.
TerminalConfig& Instance() {
    static TerminalConfig config;
    return config;
}

QString ConfigFilePath() {
    return AppFilePath(QStringLiteral("conf.ini"));
}

// NUL characters go before the trim: they are not white space, so one at the end would otherwise
// shield the blanks before it.
QString ReadValue(const QString& path, const QString& section, const QString& key,
                  const QString& defaultValue = QString()) {
    QString value = ReadProfileString(path, section, key, defaultValue, kValueBufferSize);
    value.remove(QChar(u'\0'));
    return value.trimmed();
}

// The whole text must be a number: "30" gives 30, while "30s", "0", "-5" and an empty value all
// give the default of 100.
int SecondsValue(const QString& path, const QString& section, const QString& key) {
    bool number = false;
    const int seconds = ReadValue(path, section, key).toInt(&number);
    return number && seconds >= 1 ? seconds : kDefaultDbTimeoutSeconds;
}

QString ServerKindName(const TerminalConfig& config) {
    const std::optional<ServerKind> kind = ServerKindOf(config);
    if (!kind) return u"names no server kind"_s;
    return *kind == ServerKind::PostgreSql ? u"PostgreSQL"_s : u"SQL Server"_s;
}

}  // namespace

// Trims again because a configuration need not come from ReadValue; SetConfig takes one from any
// caller. An unknown name gives nothing rather than falling back to SQL Server, so callers can
// tell a misspelt DBTYPE from an absent one.
std::optional<ServerKind> ServerKindOf(const TerminalConfig& config) {
    const QString kind = config.DBTYPE.trimmed();
    if (kind.isEmpty() || kind.compare(u"MSSQL"_s, Qt::CaseInsensitive) == 0) return ServerKind::SqlServer;
    if (kind.compare(u"POSTGRESQL"_s, Qt::CaseInsensitive) == 0) return ServerKind::PostgreSql;
    return std::nullopt;
}

// An empty optional compares unequal to PostgreSql, so a DBTYPE that names no known kind takes the
// installation's name too.
bool TakesInstallationDbName(const TerminalConfig& config) {
    return ServerKindOf(config) != ServerKind::PostgreSql;
}

// Reads the file first, since its DBTYPE decides whether DBNAME may be overwritten. The port is
// written for either kind of server.
void WriteConfigDefaults() {
    const QString path = ConfigFilePath();
    if (TakesInstallationDbName(ReadConfig(path)))
        WriteProfileString(path, QStringLiteral("DB_SETTING"), QStringLiteral("DBNAME"), kInstallationDbName);
    WriteProfileString(path, QStringLiteral("FTP_SETTING"), QStringLiteral("FTPPort"), QStringLiteral("21"));
}

// Works on its own copy, so the caller's configuration stays as it was. It must be kept in step
// with WriteConfigDefaults, or a reader that does not write would see other values than a start
// does.
TerminalConfig WithConfigDefaults(TerminalConfig config) {
    if (TakesInstallationDbName(config)) config.DBNAME = kInstallationDbName;
    config.FTPPort = 21;
    return config;
}

// Looks at the loaded configuration, so LoadConfig or SetConfig must come first; before that DBPWD
// is empty and nothing is noted. The file's mode is only checked when there is a password to
// protect.
void NoteReadablePassword(const QString& location) {
    if (Config().DBPWD.isEmpty() || !Platform::readableByOthers(ConfigFilePath())) return;
    const QString note =
        u"conf.ini holds DBPWD and users other than its owner can read it; its mode is left as it is"_s;
    AppendErrorLog({}, note, location);
    qCWarning(lcStart).noquote() << note;
}

QStringList DescribeConfig(const TerminalConfig& config) {
    // Replaces a password with fixed text, so not even its length shows.
    const auto secret = [](const QString& value) { return value.isEmpty() ? u"(empty)"_s : u"**** (set)"_s; };
    return {
        u"DBNAME="_s + config.DBNAME,
        u"IMIP="_s + config.IMIP,
        u"DBTYPE="_s + config.DBTYPE + u" ("_s + ServerKindName(config) + u")"_s,
        u"ConnectTimeout="_s + QString::number(config.ConnectTimeout),
        u"CommandTimeout="_s + QString::number(config.CommandTimeout),
        u"DBUSER="_s + config.DBUSER,
        u"DBPWD="_s + secret(config.DBPWD),
        u"UpdateUrl="_s + config.UpdateUrl,
        u"SupportUrl="_s + config.SupportUrl,
        u"SharePath="_s + config.SharePath,
        u"ShareUser="_s + config.ShareUser,
        u"SharePass="_s + secret(config.SharePass),
        u"FTPServer="_s + config.FTPServer,
        u"FTPPort="_s + QString::number(config.FTPPort),
        u"FTPUser="_s + config.FTPUser,
        u"FTPPass="_s + secret(config.FTPPass),
    };
}

TerminalConfig ReadConfig(const QString& iniPath) {
    const QString db = QStringLiteral("DB_SETTING");
    const QString ftp = QStringLiteral("FTP_SETTING");
    // An absent DBNAME or DBUSER reads as the text "None", so a test for empty does not find it;
    // an absent password does read as empty.
    const QString none = QStringLiteral("None");

    TerminalConfig config;
    config.DBNAME = ReadValue(iniPath, db, QStringLiteral("DBNAME"), none);
    config.DBUSER = ReadValue(iniPath, db, QStringLiteral("DBUSER"), none);
    config.DBPWD = ReadValue(iniPath, db, QStringLiteral("DBPWD"));
    config.COMGB = ReadValue(iniPath, db, QStringLiteral("COMGB"));
    config.WorkCd = ReadValue(iniPath, QStringLiteral("WORK_INFO"), QStringLiteral("WorkCd"));
    config.IMIP = ReadValue(iniPath, db, QStringLiteral("IMIP"));
    config.DBTYPE = ReadValue(iniPath, db, QStringLiteral("DBTYPE"));
    config.ConnectTimeout = SecondsValue(iniPath, db, QStringLiteral("ConnectTimeout"));
    config.CommandTimeout = SecondsValue(iniPath, db, QStringLiteral("CommandTimeout"));
    config.FTPServer = ReadValue(iniPath, ftp, QStringLiteral("FTPServer"));
    config.FTPPort = ReadValue(iniPath, ftp, QStringLiteral("FTPPort")).toInt();  // 0 when not a number
    config.FTPUser = ReadValue(iniPath, ftp, QStringLiteral("FTPUser"));
    config.FTPPass = ReadValue(iniPath, ftp, QStringLiteral("FTPPass"));

    const QString update = QStringLiteral("UPDATE_SETTING");
    const QString share = QStringLiteral("SHARE_SETTING");
    config.UpdateUrl = ReadValue(iniPath, update, QStringLiteral("UpdateUrl"));
    config.SupportUrl = ReadValue(iniPath, update, QStringLiteral("SupportUrl"));
    config.SharePath = ReadValue(iniPath, share, QStringLiteral("SharePath"));
    config.ShareUser = ReadValue(iniPath, share, QStringLiteral("ShareUser"));
    config.SharePass = ReadValue(iniPath, share, QStringLiteral("SharePass"));
    return config;
}

// Replaces all settings together, so a key removed from the file falls back to its default instead
// of keeping its former value.
void LoadConfig() {
    Instance() = ReadConfig(ConfigFilePath());
}

// The reference stays valid, but LoadConfig and SetConfig assign into the same object; a caller
// that needs the earlier values must copy them.
const TerminalConfig& Config() {
    return Instance();
}

void SetConfig(const TerminalConfig& config) {
    Instance() = config;
}

void SetConfigForTests(const TerminalConfig& config) {
    Instance() = config;
}

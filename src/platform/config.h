#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

inline constexpr int kDefaultDbTimeoutSeconds = 100;

// The settings of this installation, read from conf.ini in the application folder once at start.
// Members are named as their keys in the file.
struct TerminalConfig {
    // [DB_SETTING], [WORK_INFO], [FTP_SETTING]
    QString DBNAME;
    QString DBUSER;
    QString DBPWD;
    QString COMGB;
    QString WorkCd;
    QString IMIP;
    QString FTPServer;
    qint32 FTPPort = 0;
    QString FTPUser;
    QString FTPPass;
    // [DB_SETTING] DBTYPE: which kind of server IMIP is; absent or empty is the plant's SQL Server.
    QString DBTYPE;
    // [DB_SETTING] ConnectTimeout and CommandTimeout, in seconds: opening the connection, and waiting for one
    // statement, give up after them. Absent, not a number or below one: the default.
    int ConnectTimeout = kDefaultDbTimeoutSeconds;
    int CommandTimeout = kDefaultDbTimeoutSeconds;

    // [UPDATE_SETTING] and [SHARE_SETTING]: set by the installation, never written by the terminal.
    QString UpdateUrl;
    QString SupportUrl;
    QString SharePath;
    QString ShareUser;
    QString SharePass;
};

// The kinds of server conf.ini's DBTYPE chooses between: absent or empty, or MSSQL, is the plant's SQL Server;
// POSTGRESQL a PostgreSQL server, reached over ODBC as well. Nothing for a value that names neither.
enum class ServerKind { SqlServer, PostgreSql };
std::optional<ServerKind> ServerKindOf(const TerminalConfig& config);

// The catalog every installation on the plant's SQL Server uses: written into conf.ini at every start.
inline const QString kInstallationDbName = QStringLiteral("MES_TORVANEL");

// Writes the values every installation shares (the catalog name and the FTP port) into conf.ini, over any
// edit of them. Write failures are ignored: the values read afterwards show what the file holds.
void WriteConfigDefaults();
// The configuration as a start leaves it after WriteConfigDefaults, for whoever reads conf.ini without writing it.
TerminalConfig WithConfigDefaults(TerminalConfig config);
// Whether a start writes kInstallationDbName over DBNAME: it does for the plant's SQL Server; a PostgreSQL
// installation names its database in conf.ini, so one server can hold the databases of several plants.
bool TakesInstallationDbName(const TerminalConfig& config);

// Reads conf.ini of the application folder into the process-wide configuration.
void LoadConfig();

// Notes in the error log, under `location`, that conf.ini holds the database password while others can read
// it. The file keeps its mode: who else needs it is the installation's business. The password is never logged.
void NoteReadablePassword(const QString& location);

// The settings as IT may read them: every value but the passwords, which show only whether they are set.
QStringList DescribeConfig(const TerminalConfig& config);

// The configuration of a conf.ini at any path; keys that are absent get their defaults.
TerminalConfig ReadConfig(const QString& iniPath);

const TerminalConfig& Config();
// Replaces the process-wide configuration (a check of the installation uses what it read, unwritten).
void SetConfig(const TerminalConfig& config);

// Tests: replaces the process-wide configuration.
void SetConfigForTests(const TerminalConfig& config);

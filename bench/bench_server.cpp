/*
 * Finds a running PostgreSQL server through a folder, registers its ODBC driver, and creates or
 * drops databases on it. ReadBenchServer yields the address and password that the connecting calls
 * need. Creating and dropping both check the name first, then pass one statement to
 * onMaintenanceDatabase, which connects with the settings built by ServerConfig. UseServerDriver
 * changes the environment of the whole process, so it belongs before the first connection that
 * should use the registration.
 */
#include "bench_server.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "database/db_transport.h"
#include "failure.h"

using namespace Qt::StringLiterals;

namespace {

// An unreadable file and an empty first line both give an empty string, so callers need one check
// for either.
QString firstLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

// Runs one statement of the server's own in its maintenance database, outside any transaction (CREATE and DROP
// DATABASE refuse to run inside one).
bool onMaintenanceDatabase(const BenchServer& server, const QString& statement, QString* error) {
    const QString name = u"bench_server_admin"_s;
    bool ran = false;
    {
        // The inner block ends the life of db and query before removeDatabase, because Qt requires
        // that nothing still refers to a connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, name);
        db.setDatabaseName(PostgresConnectionString(ServerConfig(server, u"postgres"_s)));
        if (!db.open()) {
            // The driver's text goes back to the caller, so the password is masked wherever it
            // occurs in it.
            Fail(error, u"the server does not answer: "_s + db.lastError().text().replace(server.password, u"***"_s));
        } else {
            QSqlQuery query(db);
            ran = query.exec(statement) || Fail(error, query.lastError().text());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ran;
}

}  // namespace

bool IsPlainName(const QString& name) {
    static const QRegularExpression plain(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    return plain.match(name).hasMatch();
}

std::optional<BenchServer> ReadBenchServer(const QString& folder, QString* error) {
    const QDir dir(folder);
    BenchServer server;
    server.folder = dir.absolutePath();
    bool ok = false;
    server.port = firstLine(dir.filePath(u"port"_s)).toInt(&ok);
    // A missing port file arrives as an empty string, for which toInt clears ok.
    if (!ok || server.port <= 0)
        return FailWith(error, u"no port in "_s + dir.filePath(u"port"_s) + u" (is the server started?)"_s);
    server.password = firstLine(dir.filePath(u"password"_s));
    if (server.password.isEmpty()) return FailWith(error, u"no password in "_s + dir.filePath(u"password"_s));
    return server;
}

void UseServerDriver(const BenchServer& server, const QString& scratchFolder) {
    if (qEnvironmentVariableIsSet("ODBCSYSINI")) return;
    const QDir folder(server.folder);
    if (QFile::exists(folder.filePath(u"odbcinst.ini"_s))) {
        qputenv("ODBCSYSINI", QFile::encodeName(folder.absolutePath()));
        return;
    }
#ifdef PANEL_PG_ODBC_DRIVER
    const QDir scratch(scratchFolder);
    QFile registration(scratch.filePath(u"odbcinst.ini"_s));
    if (!registration.open(QIODevice::WriteOnly)) return;
    registration.write("[" + kPostgresOdbcDriver.toUtf8() + "]\nDriver=" PANEL_PG_ODBC_DRIVER "\n");
    registration.close();
    // Opening for writing is enough to create an empty odbc.ini, so the folder holds both system
    // files the driver manager looks for there.
    QFile(scratch.filePath(u"odbc.ini"_s)).open(QIODevice::WriteOnly);
    qputenv("ODBCSYSINI", QFile::encodeName(scratch.absolutePath()));
#else
    Q_UNUSED(scratchFolder);
#endif
}

TerminalConfig ServerConfig(const BenchServer& server, const QString& database) {
    TerminalConfig config;
    config.DBTYPE = u"POSTGRESQL"_s;
    config.IMIP = u"127.0.0.1,"_s + QString::number(server.port);
    config.DBNAME = database;
    config.DBUSER = u"panel"_s;
    config.DBPWD = server.password;
    return config;
}

bool CreateServerDatabase(const BenchServer& server, const QString& database, QString* error) {
    if (!IsPlainName(database)) return Fail(error, u"not a database name: "_s + database);
    // PostgreSQL refuses this copy while another session is connected to the template.
    return onMaintenanceDatabase(server, u"CREATE DATABASE \""_s + database + u"\" TEMPLATE plant_template"_s, error);
}

bool DropServerDatabase(const BenchServer& server, const QString& database, QString* error) {
    if (!IsPlainName(database)) return Fail(error, u"not a database name: "_s + database);
    return onMaintenanceDatabase(server, u"DROP DATABASE IF EXISTS \""_s + database + u"\" WITH (FORCE)"_s, error);
}

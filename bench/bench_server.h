#pragma once

#include <QString>
#include <optional>

#include "platform/config.h"

// A PostgreSQL server the bench copies its plant into, as tests/support/test_server.sh leaves one: DIR/port and
// DIR/password, its superuser panel on 127.0.0.1, and the template database plant_template with the plant's
// empty tables (db/postgresql/schema.sql).
struct BenchServer {
    QString folder;
    int port = 0;
    QString password;
};

std::optional<BenchServer> ReadBenchServer(const QString& folder, QString* error);

// Points the ODBC driver manager (ODBCSYSINI) at a registration of the server's driver, unless the caller already
// did: the server folder's own odbcinst.ini when it has one (the suite writes one beside its server), or else one
// written into `scratchFolder` that names the driver the build found. The system's registration is the last
// resort: Debian's turns the driver's communication log on, and writing it would be timed with every statement.
void UseServerDriver(const BenchServer& server, const QString& scratchFolder);

// The terminal's settings for `database` of the server.
TerminalConfig ServerConfig(const BenchServer& server, const QString& database);

// A fresh database from plant_template, and its removal (connections to it are ended first). `database` is a
// name the bench made (letters, digits and '_').
bool CreateServerDatabase(const BenchServer& server, const QString& database, QString* error);
bool DropServerDatabase(const BenchServer& server, const QString& database, QString* error);

// A plain name, safe to write quoted into a statement where a name cannot be a bound value.
bool IsPlainName(const QString& name);

#pragma once

#include <QString>
#include <optional>

#include "plant_generator.h"

struct BenchServer;

// What went into the server: the rows of every table as the server counted them.
struct ServerCopy {
    PlantCounts rows;
    double seconds = 0;
};

// Copies every table and column of an SQLite plant into `database` of the server (made from plant_template, so
// with the same tables, still empty), in one transaction through psql's COPY, then vacuums and analyzes it as the
// server's own upkeep would. The two must hold the same tables with the same columns, and the server must take
// every row. The ledger's lot stock trigger is off while the rows go in: the lot stock is then counted from the
// ledger in one statement, as the trigger would have kept it. `scratchFolder` takes psql's password file.
std::optional<ServerCopy> CopyPlantToServer(const QString& sqliteFile, const BenchServer& server,
                                            const QString& database, const QString& scratchFolder, QString* error);

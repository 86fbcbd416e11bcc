#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <optional>

class SqliteFile;

// A made-up car-parts plant with years of shop-floor history, in an SQLite file with the terminal's tables, for
// measuring the terminal on a plant's amount of data. The same size and seed give the same file (for the same
// day). The history runs up to the day before `today`; `today` gets the day's work orders.
struct PlantSize {
    int years = 5;       // 1..5; the history grows linearly with them
    double scale = 1.0;  // fraction of the history's days (0 < scale <= 1), for small plants; the masters stay whole
    quint64 seed = 1;
    QDate today = QDate::currentDate();
    // SQLite keeps no statistics unless ANALYZE runs, and the terminal never runs it; off by default.
    bool analyze = false;
};

// The address of the bench terminal in every generated plant: its machines are a press line (products of one or
// two materials) and an assembly line (a product of 23 materials). Other terminals are 192.168.77.x as well.
inline const QString kBenchTerminalAddress = QStringLiteral("192.168.77.31");

// Rows written per table.
using PlantCounts = QMap<QString, qint64>;

// Creates the file anew (an existing one is replaced). Nothing on failure, with the reason in `error`.
std::optional<PlantCounts> GeneratePlant(const QString& sqliteFile, const PlantSize& size, QString* error);

// Adds the day's work orders when the plant has none dated that day (a plant generated on an earlier day):
// every machine's orders of the day shift, some finished or running; on the bench terminal's machines several
// not started, one running with its job and one finished. False on failure.
bool AddDayOrders(SqliteFile& db, const QDate& day, quint64 seed, QString* error);

/*
 * Prepares the database one run works on. The plant file is copied over the remains of the last
 * run, given the day's orders, and its bench machines are moved to the terminal's address. The
 * products of those machines are then read back by that same address, and two of them become the
 * press and the assembly line. Failures leave through FailWith with a text for the caller.
 */
#include "work_copy.h"

#include <QFile>

#include "failure.h"
#include "plant_generator.h"
#include "sqlite_file.h"

using namespace Qt::StringLiterals;

namespace {

// The products of the terminal's machines with the number of materials the job screen lists for them.
const QString kTerminalProducts =
    uR"(
SELECT T.equipment_code, T.process_code, T.product_code,
       (SELECT COUNT(DISTINCT B2.product_code) FROM B_BOM B1 INNER JOIN B_BOM B2 ON B2.high_bom_code = B1.bom_code
        WHERE B1.product_code = T.product_code) AS materials
FROM B_EQUIPMENT_TIME T INNER JOIN B_EQUIPMENT E ON E.equipment_code = T.equipment_code
WHERE E.ipaddress = ?
ORDER BY E.rowid, T.rowid)"_s;

}  // namespace

void RemoveDatabaseFiles(const QString& file) {
    // The empty suffix is the database file itself. A -wal left from an earlier run would be taken
    // by SQLite for the log of the new copy.
    for (const QString& suffix : {u""_s, u"-wal"_s, u"-shm"_s}) QFile::remove(file + suffix);
}

std::optional<WorkCopy> PrepareWorkCopy(const QString& plantFile, const QString& workFile, const QDate& today,
                                        const QString& terminalAddress, QString* error) {
    if (!QFile::exists(plantFile)) return FailWith(error, u"no plant file "_s + plantFile);
    RemoveDatabaseFiles(workFile);
    if (!QFile::copy(plantFile, workFile)) return FailWith(error, u"cannot copy the plant to "_s + workFile);
    // Committed changes may still be only in the WAL, so the main file alone could lack them.
    if (QFile::exists(plantFile + u"-wal"_s) && !QFile::copy(plantFile + u"-wal"_s, workFile + u"-wal"_s))
        return FailWith(error, u"cannot copy the plant's WAL file"_s);

    SqliteFile db(workFile);
    QString why;
    if (!db.ok() || !AddDayOrders(db, today, 1, &why)) return FailWith(error, why.isEmpty() ? db.error() : why);
    SqliteStatement repoint(db, u"UPDATE B_EQUIPMENT SET ipaddress = ? WHERE ipaddress = ?"_s);
    repoint.bindAll({terminalAddress, kBenchTerminalAddress});
    if (!repoint.ok() || !repoint.run()) return FailWith(error, db.error());

    WorkCopy copy;
    copy.file = workFile;
    SqliteStatement products(db, kTerminalProducts);
    products.bindAll({terminalAddress});
    while (products.next()) {
        const BenchLine line{QString(), products.text(0), products.text(1), products.text(2), int(products.integer(3))};
        if (line.materials == 0) continue;
        // Strict comparisons keep the earlier row on a tie: with material counts 3, 1, 5, 1 the
        // press ends at the first 1 and the assembly at the 5.
        if (copy.press.product.isEmpty() || line.materials < copy.press.materials) copy.press = line;
        if (copy.assembly.product.isEmpty() || line.materials > copy.assembly.materials) copy.assembly = line;
    }
    if (copy.press.product.isEmpty() || copy.press.equipment == copy.assembly.equipment)
        return FailWith(error, u"the plant has no bench terminal (machines of "_s + kBenchTerminalAddress + u")"_s);
    copy.press.label = u"press"_s;
    copy.assembly.label = u"assembly"_s;
    return copy;
}

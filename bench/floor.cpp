/*
 * Replays the statements of an action straight on SQLite to time them without the terminal around
 * them, and prints SQLite's plan for a statement. ReplayFloor compiles everything first, then
 * repeats the whole list, timing both the run and each statement. Runs that write are committed,
 * so each one works on the data the previous one left.
 */
#include "floor.h"

#include <QElapsedTimer>
#include <QHash>
#include <QUuid>
#include <memory>

#include "sqlite_file.h"

using namespace Qt::StringLiterals;

namespace {

// Whatever does not start with SELECT counts as a write, so a query opening with WITH also puts
// the runs in a transaction.
bool isRead(const QString& text) {
    return text.trimmed().startsWith(u"SELECT"_s, Qt::CaseInsensitive);
}

// A save's receipt takes a new id every time, as the terminal gives every save one; the id the terminal sent is
// already stored, and a second run of the same id fails on the receipt's key.
bool isReceipt(const QString& text) {
    return text.trimmed().startsWith(u"INSERT INTO PANEL_SAVE_RECEIPT"_s, Qt::CaseInsensitive);
}

// The result refers either to the statement's own list or to `fresh`, so `fresh` must live until
// the values are bound.
const QVariantList& valuesOfRun(const SentStatement& statement, QVariantList& fresh) {
    if (!isReceipt(statement.text) || statement.params.isEmpty()) return statement.params;
    fresh = statement.params;
    fresh[0] = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return fresh;
}

}  // namespace

Floor ReplayFloor(SqliteFile& db, const QList<SentStatement>& statements, int runs) {
    Floor floor;
    for (const SentStatement& statement : statements)
        if (!isRead(statement.text)) floor.writes = true;
    QHash<QString, std::shared_ptr<SqliteStatement>> prepared;
    for (const SentStatement& statement : statements) {
        if (prepared.contains(statement.text)) continue;
        auto compiled = std::make_shared<SqliteStatement>(db, statement.text);
        if (!compiled->ok()) {
            floor.error = db.error();
            return floor;
        }
        prepared.insert(statement.text, compiled);
    }
    QList<qint64> statementNs(statements.size(), 0);
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (floor.writes && !db.exec(u"BEGIN IMMEDIATE"_s)) break;
        for (int i = 0; i < statements.size(); ++i) {
            // The interval covers making a receipt's id, binding, running and resetting, but not
            // BEGIN and COMMIT, which show only in the run's total.
            const qint64 before = timer.nsecsElapsed();
            SqliteStatement& statement = *prepared.value(statements[i].text);
            QVariantList fresh;
            statement.bindAll(valuesOfRun(statements[i], fresh));
            if (!statement.run()) {
                floor.error = db.error();
                break;
            }
            statement.reset();
            statementNs[i] += timer.nsecsElapsed() - before;
        }
        // After a failed statement the run is rolled back, and it adds no entry to floor.ms.
        if (floor.writes && !db.exec(floor.error.isEmpty() ? u"COMMIT"_s : u"ROLLBACK"_s)) floor.error = db.error();
        if (!floor.error.isEmpty()) break;
        floor.ms.append(double(timer.nsecsElapsed()) / 1e6);
    }
    for (qint64 ns : statementNs) floor.statementMs.append(runs > 0 ? double(ns) / runs / 1e6 : 0);
    return floor;
}

QStringList QueryPlan(SqliteFile& db, const SentStatement& statement) {
    SqliteStatement explain(db, u"EXPLAIN QUERY PLAN "_s + statement.text);
    if (!explain.ok()) return {db.error()};
    explain.bindAll(statement.params);
    QHash<qint64, int> depth;
    QStringList lines;
    while (explain.next()) {
        // Columns 0 and 1 hold a step's id and its parent's. A top step's parent is not in the
        // hash, so -1 + 1 gives level 0; its child gets level 1 and two spaces.
        const int level = depth.value(explain.integer(1), -1) + 1;
        depth.insert(explain.integer(0), level);
        lines.append(QString(level * 2, u' ') + explain.text(3));
    }
    return lines;
}

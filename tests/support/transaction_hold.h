#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTest>

#include "support/test_support.h"

// Kill tests: a terminal process is stopped inside one of its write transactions, at a statement the test
// chooses (its last write catches a transaction split anywhere before it), and killed there. Its own connection
// gets a trigger on that statement that writes ballast and then waits:
// - on SQLite it writes more than the page cache holds, so the transaction's uncommitted pages spill into the
//   write-ahead log (the test process sees the log grow and knows the terminal got there), and then computes
//   without end;
// - on the server it waits for a lock the test holds (the test sees the terminal's session wait for it), and
//   once the terminal is killed the test lets it go, so the server finds the terminal gone and rolls back.
namespace TransactionHold {

inline constexpr qint64 kBallastBytes = 8 * 1024 * 1024;
// The server's lock the held terminal waits for; locks of this kind are apart in each database.
inline constexpr qint64 kServerHoldLock = 424242;

// Where a terminal leaves word that it got somewhere: beside the SQLite file, or in the temporary folder for a
// database of the server.
inline QString Marker(const QString& database) {
    const QString base = OnTestServer() ? QDir::temp().filePath(database) : database;
    return base + QStringLiteral(".marker");
}

namespace Detail {

inline QString runAll(QSqlDatabase db, const QStringList& statements) {
    for (const QString& statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(statement)) return statement + QStringLiteral(": ") + query.lastError().text();
    }
    return {};
}

// "AFTER INSERT ON main.T WHEN <condition>" as the server writes it.
inline QString serverHold(QSqlDatabase db, const QString& event) {
    using namespace Qt::StringLiterals;
    static const QRegularExpression shape(uR"(^(AFTER|BEFORE) (\w+) ON (?:main\.)?(\w+)(?: WHEN (.+))?$)"_s);
    const QRegularExpressionMatch m = shape.match(event);
    if (!m.hasMatch()) return u"no trigger event: "_s + event;
    const QString when = m.captured(4).isEmpty() ? QString() : u" WHEN ("_s + m.captured(4) + u")"_s;
    return runAll(db, {
                          u"CREATE TABLE IF NOT EXISTS hold_ballast (b BYTEA)"_s,
                          u"CREATE OR REPLACE FUNCTION hold_here() RETURNS TRIGGER AS $$ BEGIN "
                          "IF current_setting('panel.hold', true) = 'on' THEN "
                          "INSERT INTO hold_ballast VALUES ('\\x00'::BYTEA); "
                          "PERFORM pg_advisory_xact_lock("_s +
                              QString::number(kServerHoldLock) + u"); END IF; RETURN NULL; END $$ LANGUAGE plpgsql"_s,
                          u"CREATE TRIGGER hold_here "_s + m.captured(1) + u" "_s + m.captured(2) + u" ON "_s +
                              m.captured(3) + u" FOR EACH ROW"_s + when + u" EXECUTE FUNCTION hold_here()"_s,
                          // Only this terminal's session is held; the next terminal's passes.
                          u"SET panel.hold = 'on'"_s,
                      });
}

inline QString sqliteHold(QSqlDatabase db, const QString& event) {
    using namespace Qt::StringLiterals;
    return runAll(db, {
                          u"CREATE TABLE IF NOT EXISTS main.hold_ballast (b BLOB)"_s,
                          u"CREATE TEMP TABLE hold_spin (x INTEGER)"_s,
                          u"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000) "
                          "INSERT INTO hold_spin SELECT x FROM n"_s,
                          u"CREATE TEMP TRIGGER hold_here "_s + event +
                              u" BEGIN INSERT INTO hold_ballast VALUES (zeroblob("_s + QString::number(kBallastBytes) +
                              u")); SELECT COUNT(*) FROM hold_spin a, hold_spin b, hold_spin c, hold_spin d "
                              "WHERE a.x + b.x + c.x + d.x < 0; END"_s,
                      });
}

inline qint64 logSize(const QString& databaseFile) {
    return QFileInfo(databaseFile + QStringLiteral("-wal")).size();
}

// The server's session waiting for the test's lock, or 0.
inline qint64 waitingSession(SqlFile& gate) {
    return gate
        .scalar(QStringLiteral("SELECT pid FROM pg_locks WHERE locktype = 'advisory' AND NOT granted AND objid = ? "
                               "AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"),
                {kServerHoldLock})
        .toLongLong();
}

}  // namespace Detail

// Terminal side, before the transaction begins. `event` is a trigger event of the plant's tables, such as
// "AFTER INSERT ON main.P_SANGSAN_MASTER" with an optional "WHEN <condition on NEW>". The database's error when
// the trigger could not be made.
inline QString After(const QString& connectionName, const QString& event) {
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    return OnTestServer() ? Detail::serverHold(db, event) : Detail::sqliteHold(db, event);
}

// Test side: true once the terminal left `marker`; false when it ended or the time ran out first.
inline bool WaitForMarker(const QProcess& terminal, const QString& marker, int timeoutMs = 30000) {
    const auto left = [&] { return QFileInfo::exists(marker); };
    return QTest::qWaitFor([&] { return left() || terminal.state() == QProcess::NotRunning; }, timeoutMs) && left();
}

// This test program again as a terminal process, running only the tests of `filter`, with `environment` added.
inline bool StartTerminal(QProcess& process, const QString& filter, const QList<QPair<QString, QString>>& environment) {
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment) variables.insert(name, value);
    process.setProcessEnvironment(variables);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    return process.waitForStarted();
}

// Test side: starts the terminal and kills it (no rollback, no cleanup) once it holds its transaction, or with
// `committed` once it left Marker(database) after its commit. False when it never got there; what it printed is
// then left in `terminal`. On the server it returns once the server has ended the killed terminal's session.
inline bool KillWhenThere(QProcess& terminal, const QString& filter, const QList<QPair<QString, QString>>& environment,
                          const QString& database, bool committed) {
    const auto killed = [&] {
        terminal.kill();
        terminal.waitForFinished();
        QFile::remove(Marker(database));
    };
    if (!OnTestServer()) {
        const qint64 logBefore = Detail::logSize(database);
        if (!StartTerminal(terminal, filter, environment)) return false;
        const auto held = [&] { return Detail::logSize(database) >= logBefore + kBallastBytes / 2; };
        const bool there =
            committed
                ? WaitForMarker(terminal, Marker(database))
                : QTest::qWaitFor([&] { return held() || terminal.state() == QProcess::NotRunning; }, 30000) && held();
        killed();
        return there;
    }

    SqlFile gate(database);
    gate.exec(QStringLiteral("SELECT pg_advisory_lock(?)"), {kServerHoldLock});
    if (!StartTerminal(terminal, filter, environment)) return false;
    qint64 session = 0;
    const bool there = committed ? WaitForMarker(terminal, Marker(database))
                                 : QTest::qWaitFor(
                                       [&] {
                                           session = Detail::waitingSession(gate);
                                           return session != 0 || terminal.state() == QProcess::NotRunning;
                                       },
                                       30000) &&
                                       session != 0;
    killed();
    gate.exec(QStringLiteral("SELECT pg_advisory_unlock(?)"), {kServerHoldLock});
    // Let go, the killed terminal's session finds its client gone and the server rolls its transaction back.
    const bool ended = QTest::qWaitFor(
        [&] {
            return gate.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {session})
                       .toInt() == 0;
        },
        10000);
    return there && ended;
}

}  // namespace TransactionHold

#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTest>

// Kill tests: a terminal process is stopped inside one of its write transactions, at a statement the test
// chooses (its last write catches a transaction split anywhere before it), and killed there. Its own connection gets a
// trigger on that statement that writes more than the page cache holds, so the transaction's uncommitted pages spill
// into the write-ahead log (the test process sees the log grow and knows the terminal got there), and then computes
// without end.
namespace TransactionHold {

inline constexpr qint64 kBallastBytes = 8 * 1024 * 1024;

// Terminal side, before the transaction begins. `event` is a trigger event of the plant's tables, such as
// "AFTER INSERT ON main.P_SANGSAN_MASTER". The database's error when the trigger could not be made.
inline QString After(const QString& connectionName, const QString& event) {
    using namespace Qt::StringLiterals;
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    const QStringList statements = {
        u"CREATE TABLE IF NOT EXISTS main.hold_ballast (b BLOB)"_s,
        u"CREATE TEMP TABLE hold_spin (x INTEGER)"_s,
        u"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000) "
        "INSERT INTO hold_spin SELECT x FROM n"_s,
        u"CREATE TEMP TRIGGER hold_here "_s + event + u" BEGIN INSERT INTO hold_ballast VALUES (zeroblob("_s +
            QString::number(kBallastBytes) +
            u")); SELECT COUNT(*) FROM hold_spin a, hold_spin b, hold_spin c, hold_spin d "
            "WHERE a.x + b.x + c.x + d.x < 0; END"_s,
    };
    for (const QString& statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(statement)) return query.lastError().text();
    }
    return {};
}

inline qint64 LogSize(const QString& databaseFile) {
    return QFileInfo(databaseFile + QStringLiteral("-wal")).size();
}

// Test side: true once the terminal's held transaction has spilled into the log; false when the terminal ended
// or the time ran out first.
inline bool WaitUntilHeld(const QProcess& terminal, const QString& databaseFile, qint64 logSizeBefore,
                          int timeoutMs = 30000) {
    const auto held = [&] { return LogSize(databaseFile) >= logSizeBefore + kBallastBytes / 2; };
    return QTest::qWaitFor([&] { return held() || terminal.state() == QProcess::NotRunning; }, timeoutMs) && held();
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
// `committed` once it left databaseFile + ".marker" after its commit. False when it never got there; what it
// printed is then left in `terminal`.
inline bool KillWhenThere(QProcess& terminal, const QString& filter, const QList<QPair<QString, QString>>& environment,
                          const QString& databaseFile, bool committed) {
    const qint64 logBefore = LogSize(databaseFile);
    if (!StartTerminal(terminal, filter, environment)) return false;
    const bool there = committed ? WaitForMarker(terminal, databaseFile + QStringLiteral(".marker"))
                                 : WaitUntilHeld(terminal, databaseFile, logBefore);
    terminal.kill();
    terminal.waitForFinished();
    return there;
}

}  // namespace TransactionHold

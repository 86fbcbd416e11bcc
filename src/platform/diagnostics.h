#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

// What the terminal did, for a plant's IT: a time-stamped log beside the monthly error logs, written through
// Qt's logging categories. The error log "yyyymm.err" keeps its own entries; this log says what happened
// around them (the start, the database link, the update check, every save). No password, connection string or
// share credential is ever written to it.
Q_DECLARE_LOGGING_CATEGORY(lcStart)     // terminal.start: start, configuration, address and machines
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)  // terminal.database: open, close, reconnect, failed statements
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)    // terminal.update: the update check's outcome
Q_DECLARE_LOGGING_CATEGORY(lcSave)      // terminal.save: every save, its job and its outcome

inline const QString kDiagnosticsFileName = QStringLiteral("diagnostics.log");
// The log is moved aside when it would grow past this size; the newest kDiagnosticsFilesKept files are kept,
// diagnostics.log and diagnostics.1.log (the one before) up to diagnostics.4.log.
inline constexpr qint64 kDiagnosticsMaxBytes = 1024 * 1024;
inline constexpr int kDiagnosticsFilesKept = 5;

// Sends every message of the process to `folder`/diagnostics.log from now on (our categories from their
// information messages up, everything else from warnings up). Messages that were shown on standard error
// before still are.
void StartDiagnosticsLog(const QString& folder, qint64 maxBytes = kDiagnosticsMaxBytes,
                         int filesKept = kDiagnosticsFilesKept);
void StopDiagnosticsLog();

// The files of the log in `folder`, newest first.
QStringList DiagnosticsLogFiles(const QString& folder);

// One line per save: which action on which job, and whether it was written.
void LogSave(const QString& action, const QString& job, bool saved, const QString& detail = QString());

// `text` with the values of password keys (a connection string's PWD=, conf.ini's DBPWD=) and `passwords` standing
// as words of their own replaced by "****"; letters of a password inside other words stay.
QString MaskPasswords(QString text, const QStringList& passwords);

// `text` with the configuration's passwords masked as MaskPasswords does.
QString WithoutSecrets(QString text);

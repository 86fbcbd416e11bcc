#pragma once

#include <QDateTime>
#include <QString>

#include "runtime/db_types.h"

// Tidies the session, tells the operator (when there is a message) and appends an entry to the month's
// error log "yyyymm.err" in the application folder. Never fails: an entry that cannot be written is lost.
void WriteErrorLog(const DbError& error, const QString& message, const QString& location);

// Only appends the entry: for what the office should learn but the operator need not, noticed where the
// session must stay as it is (inside a transaction) or is not there yet (at start).
void AppendErrorLog(const DbError& error, const QString& message, const QString& location);

// The text of one entry, line breaks included.
QString ErrorLogEntry(const DbError& error, const QString& message, const QString& location, const QDateTime& at);
// The month's log file for a moment.
QString ErrorLogPath(const QDateTime& at);

#pragma once

#include <QDateTime>
#include <QString>

// The error an entry of the month's log records: its number (0 for none: the entry then holds only the location
// and the message) and its text.
struct LoggedError {
    int number = 0;
    QString text;
};

// Appends an entry to the month's error log "yyyymm.err" in the application folder. Never fails: an entry that
// cannot be written whole (a full disk) is lost, the entries before it are kept, and the diagnostics log (or
// standard error) says why.
void AppendErrorLog(const LoggedError& error, const QString& message, const QString& location);

// The text of one entry, line breaks included.
QString ErrorLogEntry(const LoggedError& error, const QString& message, const QString& location, const QDateTime& at);
// The month's log file for a moment.
QString ErrorLogPath(const QDateTime& at);

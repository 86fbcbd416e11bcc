#pragma once

#include <QString>

#include "database/db_types.h"

// Tidies the session, tells the operator (when there is a message) and appends an entry to the month's error log
// (AppendErrorLog). Never fails: an entry that cannot be written is lost.
void WriteErrorLog(const DbError& error, const QString& message, const QString& location);

/*
 * Reconnects a session that is not open, shows the message if there is one, ends the busy state
 * and last appends the log entry.
 */
#include "database/error_report.h"

#include "database/db_session.h"
#include "platform/error_log.h"
#include "platform/notifier.h"

void WriteErrorLog(const DbError& error, const QString& message, const QString& location) {
    DbSession& session = DbSession::instance();
    if (!session.isOpen()) session.reconnect();
    if (!message.isEmpty()) ShowMessage(BoxIcon::None, kAppTitle, message);
    Notify().setBusy(false);
    AppendErrorLog(error, message, location);
}

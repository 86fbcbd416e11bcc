/*
 * Formats error entries and appends them to a monthly text file in the application folder.
 * WriteErrorLog first puts the session in order, shows the message and ends the busy state, then
 * hands over to AppendErrorLog, which takes the time once and derives both the file name and the
 * entry's stamp from it.
 */
#include "runtime/error_log.h"

#include <QFile>

#include "runtime/app_folder.h"
#include "runtime/clock.h"
#include "runtime/db_session.h"
#include "runtime/local_text.h"
#include "runtime/notifier.h"

using namespace Qt::StringLiterals;

namespace {
const QString kLineBreak = u"\r\n"_s;
}

// The time stamp belongs to the error-number part, so an entry with number 0 carries none:
// location "X" and message "Y" then give "ERR LOCATION : X / Y" followed by three line breaks. A
// blank location drops the message too.
QString ErrorLogEntry(const DbError& error, const QString& message, const QString& location, const QDateTime& at) {
    QString text;
    if (error.number != 0) {
        text = u"["_s + at.toString(u"yyyy년MM월dd일 HH시mm분ss초"_s) + u"]"_s + kLineBreak + u"ERR NO("_s +
               QString::number(error.number) + u") : "_s + error.text + u"     "_s;
    }
    if (!location.trimmed().isEmpty()) {
        if (!text.trimmed().isEmpty()) text += kLineBreak;
        text += u"ERR LOCATION : "_s + location + u" / "_s + message + kLineBreak + kLineBreak;
    }
    return text + kLineBreak;
}

QString ErrorLogPath(const QDateTime& at) {
    return AppFilePath(at.toString(u"yyyyMM"_s) + u".err"_s);
}

void WriteErrorLog(const DbError& error, const QString& message, const QString& location) {
    DbSession& session = DbSession::instance();
    session.closeResult();
    if (!session.isOpen()) session.reconnect();
    if (!message.isEmpty()) ShowMessage(BoxIcon::None, kAppTitle, message);
    Notify().setBusy(false);
    AppendErrorLog(error, message, location);
}

void AppendErrorLog(const DbError& error, const QString& message, const QString& location) {
    const QDateTime now = TerminalClock::now();
    QFile file(ErrorLogPath(now));
    // One open-append-close per entry, so no handle stays open; a folder that cannot be written loses it.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(ToLocalText(ErrorLogEntry(error, message, location, now)));
        file.close();
    }
}

#include "platform/error_log.h"

#include <QDebug>

#include "platform/app_folder.h"
#include "platform/clock.h"
#include "platform/durable_file.h"
#include "platform/local_text.h"

using namespace Qt::StringLiterals;

namespace {
const QString kLineBreak = u"\r\n"_s;
}

QString ErrorLogEntry(const LoggedError& error, const QString& message, const QString& location, const QDateTime& at) {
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

void AppendErrorLog(const LoggedError& error, const QString& message, const QString& location) {
    const QDateTime now = TerminalClock::now();
    // One open-append-close per entry, so no handle stays open. An entry the disk cannot take whole is taken back,
    // so the entries before it stay as they were and no half entry runs into the next one.
    QString why;
    if (!AppendToFile(ErrorLogPath(now), ToLocalText(ErrorLogEntry(error, message, location, now)), &why))
        qWarning().noquote() << "an entry of the error log is lost:" << why;
}

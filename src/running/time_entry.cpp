/*
 * Works on the entry's text alone: its length decides what the next key does, so nothing is
 * remembered between key presses.
 */
#include "running/time_entry.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace TimeEntry {

namespace {

constexpr qsizetype kFullLength = 5;  // "hh:mm"

}  // namespace

QString PressDigit(const QString& entry, int digit) {
    const QString d = QString::number(digit);
    switch (entry.size()) {
        case 0:
            return d;
        case 2:
            return entry + u":"_s + d;
        case 1:
        // Length 3 is "hh:", left by a delete from "12:3"; the next digit then goes straight after
        // the colon.
        case 3:
        case 4:
            return entry + d;
        default:
            return entry;
    }
}

QString PressDelete(const QString& entry) {
    if (entry.size() <= 1) return QString();
    if (entry.size() > kFullLength) return entry;
    return entry.chopped(1);
}

bool IsValidTime(const QString& entry) {
    static const QRegularExpression time(u"^([01][0-9]|2[0-3]):[0-5][0-9]$"_s);
    return time.match(entry).hasMatch();
}

}  // namespace TimeEntry

/*
 * Tells the time from one shared moment while that is valid, and from the system clock otherwise;
 * today follows now.
 */
#include "platform/clock.h"

namespace {
QDateTime& fixedMoment() {
    static QDateTime moment;
    return moment;
}
}  // namespace

namespace TerminalClock {
QDateTime now() {
    return fixedMoment().isValid() ? fixedMoment() : QDateTime::currentDateTime();
}
QDate today() {
    return now().date();
}
void setFixed(const QDateTime& moment) {
    fixedMoment() = moment;
}
void setReal() {
    fixedMoment() = QDateTime();
}
}  // namespace TerminalClock

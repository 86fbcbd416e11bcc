#pragma once

#include <QDate>
#include <QDateTime>

// The terminal's local clock. Every date and time stamp the terminal writes comes from here, so tests
// can stand the clock at any moment (08:59:59, the last second of a month, ...).
namespace TerminalClock {
QDateTime now();
QDate today();
void setFixed(const QDateTime& moment);  // tests: the clock stands at this moment
void setReal();                          // tests: back to the system clock
}  // namespace TerminalClock

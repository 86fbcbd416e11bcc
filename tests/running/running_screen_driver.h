#pragma once

#include <QLabel>
#include <QTimer>

#include "support/screen_driver.h"

// The running screen's fields and timers, reached by the names the plant gives them.

// The text a label of a screen shows (or, for a hidden job carrier, holds).
inline QString FieldText(const QObject* screen, const QString& name) {
    return Control<QLabel>(screen, name)->text();
}

// Lets a second pass on the running screen's clock (Timer1).
inline void TickClock(const QObject* screen) {
    QMetaObject::invokeMethod(Control<QTimer>(screen, QStringLiteral("Timer1")), "timeout");
}

// Whether the work order totals refresh (Timer2).
inline bool TotalsRefreshing(const QObject* screen) {
    return Control<QTimer>(screen, QStringLiteral("Timer2"))->isActive();
}

/*
 * Creates the date and time labels as children of the given screen, which owns them, and fills
 * both on each show(). The caller positions them through date() and time().
 */
#include "touch/screen_clock.h"

#include <QLabel>

#include "touch/colours.h"

using namespace Qt::StringLiterals;

namespace {

QLabel* clockLabel(const QString& name, QWidget* screen, const QString& style) {
    auto* label = new QLabel(screen);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    return label;
}

// Both looks share the text colour; OnHighlight takes its background from the widget's palette,
// OnScreen a fixed one.
QString styleOf(ScreenClock::Look look) {
    if (look == ScreenClock::Look::OnHighlight)
        return u"color: %1; background-color: palette(highlight);"_s.arg(StyleColor(kClockText));
    return u"color: %1; background-color: %2; font-weight: bold;"_s.arg(StyleColor(kClockText),
                                                                        StyleColor(kDialogBackground));
}

}  // namespace

ScreenClock::ScreenClock(QWidget* screen, Look look)
    : date_(clockLabel(u"lblDate"_s, screen, styleOf(look))), time_(clockLabel(u"lblTime"_s, screen, styleOf(look))) {}

void ScreenClock::show(const QString& dateText, const QDateTime& now) {
    date_->setText(dateText);
    // Zero-padded 24-hour time, so five past nine reads 09:05:00.
    time_->setText(now.time().toString(u"HH:mm:ss"_s));
}

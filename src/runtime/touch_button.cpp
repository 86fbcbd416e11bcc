/*
 * Builds the push button and rewrites its whole style sheet at each colour change, so the stored
 * colour and the painted one agree.
 */
#include "runtime/touch_button.h"

using namespace Qt::StringLiterals;

TouchButton::TouchButton(const QString& name, const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setObjectName(name);
    // A touch leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setColor(ButtonColor::Unselected);
}

void TouchButton::setColor(QRgb color) {
    color_ = color;
    setStyleSheet(
        u"QPushButton { background-color: %1; color: black; border: 1px solid #7F7F8F; border-radius: 4px; "
        "font-weight: bold; } QPushButton:pressed { border: 3px solid #273FC5; }"_s.arg(QColor(color).name()));
}

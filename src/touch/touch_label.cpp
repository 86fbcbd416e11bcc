/*
 * Turns a label into a touch target: a left press sets the pressed state, which paintEvent() shows
 * as a border over the label's normal content, and the release clears it.
 */
#include "touch/touch_label.h"

#include <QMouseEvent>
#include <QPainter>

#include "touch/colours.h"

namespace {

constexpr int kPressedBorderPixels = 3;

}  // namespace

TouchLabel::TouchLabel(const QString& name, QWidget* parent) : QLabel(parent) {
    setObjectName(name);
}

void TouchLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) setPressed(true);
}

void TouchLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    setPressed(false);
    // A finger that slid off before lifting does not click. The pressed state is already cleared
    // when the slots run.
    if (rect().contains(event->position().toPoint())) emit clicked();
}

void TouchLabel::setPressed(bool pressed) {
    if (pressed_ == pressed) return;
    pressed_ = pressed;
    update();
}

void TouchLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!pressed_) return;
    QPainter painter(this);
    const int half = kPressedBorderPixels / 2;
    painter.setPen(QPen(QColor(kPressedBorder), kPressedBorderPixels));
    // The pen is centred on the rectangle's edge, so 3 pixels need an inset of 1; the extra -1 is
    // there because drawRect() reaches one pixel past the width and height.
    painter.drawRect(rect().adjusted(half, half, -half - 1, -half - 1));
}

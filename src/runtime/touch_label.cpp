/*
 * Turns a left-button release inside the label into clicked(); a finger that slides off before
 * lifting triggers nothing.
 */
#include "runtime/touch_label.h"

#include <QMouseEvent>

TouchLabel::TouchLabel(const QString& name, QWidget* parent) : QLabel(parent) {
    setObjectName(name);
}

void TouchLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

/*
 * Remembers each placed control with its design rectangle and always computes from those
 * originals, so rounding does not build up over repeated resizes. The layout is a child of its
 * window and filters that window's events; a resize runs apply() over the whole list. The list
 * holds plain pointers, so a placed control must live as long as the layout is in use.
 */
#include "runtime/design_layout.h"

#include <QEvent>
#include <QWidget>
#include <cmath>

DesignLayout::DesignLayout(QWidget* window, QSize designSize)
    : QObject(window), window_(window), designSize_(designSize) {
    window_->installEventFilter(this);
}

void DesignLayout::place(QWidget* control, QRect designRect, int designFontPixels) {
    placements_.append({control, designRect, designFontPixels});
    apply();
}

void DesignLayout::placeTwips(QWidget* control, int left, int top, int width, int height, int designFontPixels) {
    place(control, QRect(Twips(left), Twips(top), Twips(width), Twips(height)), designFontPixels);
}

double DesignLayout::scaleX() const {
    return double(window_->width()) / designSize_.width();
}

double DesignLayout::scaleY() const {
    return double(window_->height()) / designSize_.height();
}

void DesignLayout::apply() {
    const double sx = scaleX();
    const double sy = scaleY();
    // Fonts follow the smaller scale, so text still fits its control when the screen is wider than tall.
    const double fontScale = std::min(sx, sy);
    for (const Placement& p : placements_) {
        const QRect& r = p.designRect;
        const int left = int(std::lround(r.left() * sx));
        const int top = int(std::lround(r.top() * sy));
        // The edges are rounded, not the width, so neighbours stay flush: at scale 1.5, a control
        // from 0 to 5 ends at 8, where one starting at 5 begins.
        const int right = int(std::lround((r.left() + r.width()) * sx));
        const int bottom = int(std::lround((r.top() + r.height()) * sy));
        p.control->setGeometry(left, top, right - left, bottom - top);
        if (p.designFontPixels > 0) {
            QFont font = p.control->font();
            font.setPixelSize(std::max(1, int(std::lround(p.designFontPixels * fontScale))));
            p.control->setFont(font);
        }
    }
}

bool DesignLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) apply();
    return QObject::eventFilter(watched, event);
}

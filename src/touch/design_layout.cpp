#include "touch/design_layout.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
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

QRect ScreenArea(const QWidget* window) {
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : window;
    const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kDesignScreen);
}

double ScreenScale(const QWidget* window) {
    const QRect area = ScreenArea(window);
    return std::min(double(area.width()) / kDesignScreen.width(), double(area.height()) / kDesignScreen.height());
}

void FitToScreen(QWidget* window, QSize designSize, std::optional<QPoint> designOrigin) {
    const QRect area = ScreenArea(window);
    const double scale = ScreenScale(window);
    const QSize size(std::min(area.width(), int(std::lround(designSize.width() * scale))),
                     std::min(area.height(), int(std::lround(designSize.height() * scale))));
    QRect place(QPoint(), size);
    if (designOrigin)
        place.moveTopLeft(area.topLeft() + QPoint(int(std::lround(designOrigin->x() * scale)),
                                                  int(std::lround(designOrigin->y() * scale))));
    else
        place.moveCenter(area.center());
    place.moveRight(std::min(place.right(), area.right()));
    place.moveBottom(std::min(place.bottom(), area.bottom()));
    place.moveLeft(std::max(place.left(), area.left()));
    place.moveTop(std::max(place.top(), area.top()));
    window->setGeometry(place);
}

void FillScreen(QWidget* window) {
    window->setGeometry(ScreenArea(window));
}

void ShrinkToFit(QLabel* label) {
    QFont font = label->font();
    if (font.pixelSize() <= 0) font.setPixelSize(QFontInfo(font).pixelSize());
    const QRect area = label->contentsRect();
    while (font.pixelSize() > 8) {
        const QRect needed =
            QFontMetrics(font).boundingRect(area, label->alignment() | Qt::TextWordWrap, label->text());
        if (needed.height() <= area.height() && needed.width() <= area.width()) break;
        font.setPixelSize(font.pixelSize() - 1);
    }
    label->setFont(font);
}

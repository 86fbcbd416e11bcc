#include "touch/design_layout.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cmath>

#include "touch/terminal_look.h"
#include "touch/touch_label.h"

DesignLayout::DesignLayout(QWidget* window, QSize designSize)
    : QObject(window), window_(window), designSize_(designSize) {
    window_->installEventFilter(this);
}

void DesignLayout::place(QWidget* control, QRect designRect, int designFontPixels) {
    placements_.append({control, designRect, designFontPixels});
    if (!bands_.isEmpty()) control->installEventFilter(this);
    apply();
}

void DesignLayout::setBands(const QList<int>& cuts, int flexibleTop) {
    bands_.clear();
    for (int i = 0; i + 1 < cuts.size(); ++i)
        bands_.append({.top = cuts[i], .bottom = cuts[i + 1], .flexible = cuts[i] == flexibleTop});
    for (const Placement& p : placements_) p.control->installEventFilter(this);
    apply();
}

// Each band gets its design height at the window's scale, or what its touch controls need to be a finger high;
// on a screen lower than the design, a band of hidden controls gets nothing. The flexible band gives up the difference,
// down to a third of its own; past that the others give up what they took beyond the scale.
void DesignLayout::layBands(double sy) {
    double taken = 0;
    double beyondScale = 0;
    Band* flexible = nullptr;
    for (Band& band : bands_) {
        const int height = band.bottom - band.top;
        bool hasControls = false;
        bool shown = false;
        double least = 0;
        for (const Placement& p : placements_) {
            const QRect& r = p.designRect;
            if (r.top() < band.top || r.top() >= band.bottom) continue;
            hasControls = true;
            shown = shown || p.control->isVisibleTo(window_);
            if (IsTouchTarget(p.control) && r.height() > 0)
                least = std::max(least, double(kSmallestTouchPixels) * height / r.height());
        }
        // Only a screen lower than the design needs the room of hidden controls.
        const bool folded = hasControls && !shown && sy < 1;
        const double pixels = folded ? 0 : std::max(height * sy, least);
        band.scale = height > 0 ? pixels / height : 0;
        if (band.flexible) {
            flexible = &band;
            continue;
        }
        taken += pixels;
        beyondScale += std::max(0.0, pixels - height * sy);
    }
    if (flexible) {
        const int height = flexible->bottom - flexible->top;
        const double least = height * sy / 3;
        double left = window_->height() - taken;
        if (left < least && beyondScale > 0) {
            const double giveBack = std::min(least - left, beyondScale);
            for (Band& band : bands_) {
                const int h = band.bottom - band.top;
                const double beyond = band.scale * h - h * sy;
                if (!band.flexible && beyond > 0 && h > 0) band.scale -= beyond * giveBack / beyondScale / h;
            }
            left += giveBack;
        }
        flexible->scale = height > 0 ? std::max(0.0, left) / height : 0;
    }
    double top = 0;
    for (Band& band : bands_) {
        band.pixelTop = top;
        top += band.scale * (band.bottom - band.top);
    }
}

const DesignLayout::Band& DesignLayout::bandOf(int designY) const {
    for (const Band& band : bands_)
        if (designY < band.bottom) return band;
    return bands_.last();
}

int DesignLayout::mapY(int designY) const {
    const Band& band = bandOf(designY);
    return int(std::lround(band.pixelTop + (designY - band.top) * band.scale));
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

double DesignLayout::touchScale() const {
    double scale = 0;
    for (const Placement& p : placements_) {
        if (IsTouchTarget(p.control) && p.designRect.height() > 0)
            scale = std::max(scale, double(kSmallestTouchPixels) / p.designRect.height());
    }
    return scale;
}

void DesignLayout::apply() {
    const double sx = scaleX();
    const double sy = scaleY();
    // Fonts follow the smaller scale, so text still fits its control when the screen is wider than tall.
    const double fontScale = std::min(sx, sy);
    if (!bands_.isEmpty()) layBands(sy);
    for (Placement& p : placements_) {
        const QRect& r = p.designRect;
        const int left = int(std::lround(r.left() * sx));
        const int right = int(std::lround((r.left() + r.width()) * sx));
        int top = int(std::lround(r.top() * sy));
        int bottom = int(std::lround((r.top() + r.height()) * sy));
        if (!bands_.isEmpty()) {
            // The control moves and grows with the band it starts in; inside it, it keeps its exact scaled height,
            // so that a key scaled to a finger's height is not a pixel short of it.
            const Band& band = bandOf(r.top());
            top = mapY(r.top());
            bottom = r.top() + r.height() <= band.bottom ? top + int(std::lround(r.height() * band.scale))
                                                         : mapY(r.top() + r.height());
        }
        p.control->setGeometry(left, top, right - left, bottom - top);
        // Fonts change with the window's size only; a control shown or hidden moves the others, not their fonts.
        if (p.designFontPixels > 0 && fontScale != p.fontScale) {
            QFont font = p.control->font();
            font.setPixelSize(std::max(1, int(std::lround(p.designFontPixels * fontScale))));
            p.control->setFont(font);
            p.fontScale = fontScale;
        }
    }
}

bool DesignLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) apply();
    // A band folds away when its controls are hidden, and opens when one of them shows again.
    if (watched != window_ && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) apply();
    return QObject::eventFilter(watched, event);
}

bool IsTouchTarget(const QWidget* control) {
    if (qobject_cast<const QAbstractButton*>(control) || qobject_cast<const TouchLabel*>(control)) return true;
    const auto* field = qobject_cast<const QLineEdit*>(control);
    return field && !field->isReadOnly();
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

void FitToScreen(QWidget* window, QSize designSize, std::optional<QPoint> designOrigin, double leastScale) {
    const QRect area = ScreenArea(window);
    const double scale = std::max(ScreenScale(window), leastScale);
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

void FitForFingers(QWidget* dialog, DesignLayout& layout, QSize designSize, std::optional<QPoint> designOrigin) {
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    FitToScreen(dialog, designSize, designOrigin, layout.touchScale());
    dialog->setFixedSize(dialog->size());
    // A hidden dialog hears of its new size only when it shows: its controls and fonts take it now.
    layout.apply();
}

void FillScreen(QWidget* window) {
    window->setGeometry(ScreenArea(window));
}

void ShrinkToFit(QLabel* label) {
    QFont font = label->font();
    if (font.pixelSize() <= 0) font.setPixelSize(QFontInfo(font).pixelSize());
    const QRect area = label->contentsRect();
    while (font.pixelSize() > kSmallestTextPixels) {
        const QRect needed =
            QFontMetrics(font).boundingRect(area, label->alignment() | Qt::TextWordWrap, label->text());
        if (needed.height() <= area.height() && needed.width() <= area.width()) break;
        font.setPixelSize(font.pixelSize() - 1);
    }
    label->setFont(font);
}

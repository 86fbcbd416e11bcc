/*
 * Draws a push button in two steps: the style paints face and border from the style sheet that
 * setColor() builds, then paintEvent() draws the caption itself. captionFont() shrinks the font
 * until captionFits() accepts it and caches the result.
 */
#include "touch/touch_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "touch/terminal_look.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kSmallestCaptionPixels = kSmallestTextPixels;

bool captionFits(const QFont& font, const QRect& area, const QString& text) {
    const QFontMetrics metrics(font);
    const QRect needed = metrics.boundingRect(area, TouchButton::kCaptionFlags, text);
    // A text of n lines has only n - 1 leadings, so one is added before dividing. With height 20
    // and leading 2, three lines measure 64: (64 + 2) / 22 gives 3, where 64 / 22 would pass as 2.
    const int lines = (needed.height() + metrics.leading()) / metrics.lineSpacing();
    return lines <= 2 && needed.width() <= area.width() && needed.height() <= area.height();
}

}  // namespace

TouchButton::TouchButton(const QString& name, const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
    setColor(ButtonColor::Unselected);
}

void TouchButton::setColor(QRgb color) {
    color_ = color;
    setStyleSheet(
        u"QPushButton { background-color: %1; color: black; border: 1px solid %2; border-radius: 4px; "
        "font-weight: bold; } QPushButton:pressed { border: 3px solid %3; }"_s.arg(
            QColor(color).name(), StyleColor(kButtonBorder), StyleColor(kPressedBorder)));
}

QRect TouchButton::captionRect() const {
    // Clear of the border, also of the thicker one of a pressed button.
    return rect().adjusted(4, 3, -4, -3);
}

QFont TouchButton::captionFont() const {
    // A change of size, caption or base font makes the cached fit stale.
    if (fitted_ && fitted_->size == size() && fitted_->text == text() && fitted_->base == this->font())
        return fitted_->font;
    QFont font = this->font();
    // A font set in points reports a pixel size of -1; the loop below needs the resolved one.
    if (font.pixelSize() <= 0) font.setPixelSize(QFontInfo(font).pixelSize());
    const QRect area = captionRect();
    // Stops at the smallest size even if the caption still does not fit.
    while (font.pixelSize() > kSmallestCaptionPixels && !captionFits(font, area, text()))
        font.setPixelSize(font.pixelSize() - 1);
    fitted_ = FittedCaption{size(), text(), this->font(), font};
    return font;
}

void TouchButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the face and border; the caption is drawn here, where it may wrap.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setFont(captionFont());
    painter.setPen(isEnabled() ? QColor(Qt::black) : palette().color(QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(captionRect(), kCaptionFlags, text());
}

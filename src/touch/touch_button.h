#pragma once

#include <QFont>
#include <QPushButton>
#include <QRgb>
#include <optional>

#include "touch/colours.h"

// The large touch button of every screen: a caption, a background colour that carries meaning (a button
// counts as selected when it has the selected colour) and a tag holding the code it stands for.
// A long caption (a plant's process or machine name) wraps to a second line and gives way in size, so that its
// end, which tells "... 공정 5" from "... 공정 15", stays on the button.
class TouchButton : public QPushButton {
    Q_OBJECT
  public:
    explicit TouchButton(const QString& name, const QString& caption = QString(), QWidget* parent = nullptr);

    QRgb color() const { return color_; }
    void setColor(QRgb color);
    QString tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    // Where the caption is drawn, and the font it is drawn in: the button's own, or smaller where the caption
    // would not fit in two lines.
    QRect captionRect() const;
    QFont captionFont() const;
    static constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextWordWrap;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRgb color_ = kUnselectedButton;
    QString tag_;
    // The fitted font of the last paint, for the size, caption and font it was fitted to: a screen repaints its
    // buttons far more often than their captions change.
    struct FittedCaption {
        QSize size;
        QString text;
        QFont base;
        QFont font;
    };
    mutable std::optional<FittedCaption> fitted_;
};

namespace ButtonColor {
constexpr QRgb Selected = kSelectedButton;
constexpr QRgb Unselected = kUnselectedButton;
}  // namespace ButtonColor

#pragma once

#include <QPushButton>
#include <QRgb>

// The large touch button of every screen: a caption, a background colour that carries meaning (a button
// counts as selected when it has the selected colour) and a tag holding the code it stands for.
class TouchButton : public QPushButton {
    Q_OBJECT
  public:
    explicit TouchButton(const QString& name, const QString& caption = QString(), QWidget* parent = nullptr);

    QRgb color() const { return color_; }
    void setColor(QRgb color);
    QString tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

  private:
    QRgb color_ = 0xFAFAFC;
    QString tag_;
};

namespace ButtonColor {
constexpr QRgb Selected = 0xFF8000;
constexpr QRgb Unselected = 0xFAFAFC;
}  // namespace ButtonColor

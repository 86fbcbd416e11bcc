#pragma once

#include <QLabel>

// A value box of a screen that reacts to a touch (opens a keypad or a dialog). While a finger is on it, it
// shows the press as the touch buttons do, with a thick blue border.
class TouchLabel : public QLabel {
    Q_OBJECT
  public:
    explicit TouchLabel(const QString& name, QWidget* parent = nullptr);

    bool isPressed() const { return pressed_; }

  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void setPressed(bool pressed);
    bool pressed_ = false;
};

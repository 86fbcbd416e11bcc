#pragma once

#include <QLabel>

// A value box of a screen that reacts to a touch (opens a keypad or a dialog).
class TouchLabel : public QLabel {
    Q_OBJECT
  public:
    explicit TouchLabel(const QString& name, QWidget* parent = nullptr);

  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

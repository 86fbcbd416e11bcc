#pragma once

#include <QDateTime>
#include <QString>

class QLabel;
class QWidget;

// The date and the time a full screen shows in its top bar (the plant's lblDate and lblTime).
class ScreenClock {
  public:
    // Where it stands: on the highlight colour (the work order list) or bold on the screen's own background.
    enum class Look { OnHighlight, OnScreen };

    ScreenClock(QWidget* screen, Look look);

    QLabel* date() const { return date_; }
    QLabel* time() const { return time_; }
    // `dateText`: the day as the plant writes it.
    void show(const QString& dateText, const QDateTime& now);

  private:
    QLabel* date_;
    QLabel* time_;
};

#pragma once

#include <QDateTime>
#include <QString>

#include "touch/screen_clock.h"

class DesignLayout;
class QWidget;
class TouchButton;

// The bar at the top of the two full screens, the work order list and the running job: the way to each of them
// (btnJakupJisi, btnDayReport), the date and time, and the exit (btnExit). The screen it stands on is selected.
class ScreenTopBar {
  public:
    enum class Screen { WorkOrderList, RunningJob };

    ScreenTopBar(QWidget* screen, DesignLayout* layout, Screen current);

    TouchButton* workOrderList() const { return workOrderList_; }
    TouchButton* runningJob() const { return runningJob_; }
    TouchButton* exit() const { return exit_; }
    // `dateText`: the day as the plant writes it.
    void showTime(const QString& dateText, const QDateTime& now) { clock_.show(dateText, now); }

  private:
    TouchButton* workOrderList_;
    TouchButton* runningJob_;
    TouchButton* exit_;
    ScreenClock clock_;
};

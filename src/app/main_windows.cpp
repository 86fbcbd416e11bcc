/*
 * Switches between the work order list and the running job screen, each of which asks for the
 * other by a signal.
 */
#include "app/main_windows.h"

#include "running/running_job_screen.h"
#include "workorders/work_order_list_screen.h"

MainWindows::MainWindows(JobDialogs& dialogs) : dialogs_(dialogs), list_(std::make_unique<WorkOrderListScreen>()) {
    connect(list_.get(), &WorkOrderListScreen::runningJobRequested, this,
            [this](const QString& equipment, const QString& seq, const QString& process, const QString& job) {
                running()->openJob(equipment, seq, process, job);
                // One screen in front at a time: the one behind is hidden and keeps no picture of itself.
                if (running_->isVisible()) list_->hide();
            });
}

MainWindows::~MainWindows() = default;

RunningJobScreen* MainWindows::running() {
    if (!running_) {
        running_ = std::make_unique<RunningJobScreen>(&dialogs_);
        connect(running_.get(), &RunningJobScreen::workOrderListRequested, this, [this] {
            list_->showFullScreen();
            list_->raise();
            list_->activateWindow();
            // Hidden only after the list is up, so that one of the two windows is visible
            // throughout.
            running_->hide();
            list_->refreshWholeList();
        });
    }
    // Full screen is taken over from the list. When the list is not full screen, this call leaves
    // the running screen's visibility as it is.
    if (list_->isFullScreen()) running_->showFullScreen();
    return running_.get();
}

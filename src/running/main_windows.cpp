/*
 * Wires the two windows by signals: a job requested in the list opens on the running screen, whose
 * own request brings the list forward and triggers its find button.
 */
#include "running/main_windows.h"

#include "running/running_job_screen.h"
#include "workorders/work_order_list_screen.h"

MainWindows::MainWindows() : list_(std::make_unique<frm_S_jakupjisi_list>()) {
    connect(list_.get(), &frm_S_jakupjisi_list::runningJobRequested, this,
            [this](const QString& equipment, const QString& seq, const QString& process, const QString& job) {
                running()->openJob(equipment, seq, process, job);
            });
}

// Defined here because unique_ptr needs the complete window types to delete them.
MainWindows::~MainWindows() = default;

frm_S_dayReport* MainWindows::running() {
    if (!running_) {
        running_ = std::make_unique<frm_S_dayReport>();
        connect(running_.get(), &frm_S_dayReport::workOrderListRequested, this, [this] {
            list_->showFullScreen();
            list_->raise();
            list_->activateWindow();
            list_->btnFind_Click();
        });
    }
    if (list_->isFullScreen()) running_->showFullScreen();
    return running_.get();
}

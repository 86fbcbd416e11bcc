#pragma once

#include <QObject>
#include <memory>

class WorkOrderListScreen;
class RunningJobScreen;
class JobDialogs;

// The two full-screen windows that stay loaded for the whole run and bring each other to the front: the
// work order list (the main window) and the running job screen, made when first needed.
class MainWindows : public QObject {
    Q_OBJECT
  public:
    // `dialogs`: what the running screen opens for its job (defects, downtime, the inspection).
    explicit MainWindows(JobDialogs& dialogs);
    ~MainWindows() override;

    WorkOrderListScreen* list() const { return list_.get(); }
    RunningJobScreen* running();

  private:
    JobDialogs& dialogs_;
    std::unique_ptr<WorkOrderListScreen> list_;
    std::unique_ptr<RunningJobScreen> running_;
};

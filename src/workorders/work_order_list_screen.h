#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>

#include "database/tables.h"
#include "grid/grid_binding.h"
#include "touch/screen_top_bar.h"
#include "touch/touch_button.h"
#include "workorders/work_order_queries.h"

class DesignLayout;
class WorkOrderEntryScreen;

// The terminal's main window: this terminal's work orders of the day, narrowed by process and machine
// buttons, and the way to job start, work order entry and cancel, and the running job.
class WorkOrderListScreen : public QWidget {
    Q_OBJECT
  public:
    explicit WorkOrderListScreen(QWidget* parent = nullptr);
    ~WorkOrderListScreen() override;

    // The full refresh every screen runs when it returns to the list.
    void refreshWholeList();

    // The process buttons are btnEquipment(0) ... btnEquipment(34), the machine buttons btnEquipment2(0) ...
    // btnEquipment2(13).
    static constexpr int kProcessButtons = 35;
    static constexpr int kMachineButtons = 14;

  signals:
    // A running order was chosen for the running job screen.
    void runningJobRequested(const QString& equipmentCode, const QString& workOrderSeq, const QString& processCode,
                             const QString& jobNumber);

  protected:
    // The grid's fonts, widths and heights follow the window like every other control.
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildControls();
    void setupGrid();
    void fillProcessButtons();
    void showMachineButtons(const QList<MachineButton>& machines);
    void refreshList(ListVariant variant);
    void colorRows();
    void showMachineCount();
    void chooseProcess(int index);
    void chooseMachine(int index);
    void chooseRow(int row);
    void openRunningJob();
    void startJob();
    void cancelWorkOrder();
    void openWorkOrderEntry();
    void confirmExit();
    void showClock();
    void selectProcessButtons(const QString& processCode);
    void selectMachineButtons(const QString& equipmentCode);
    TouchButton* selectedProcessButton() const;
    TouchButton* selectedMachineButton() const;
    // The active row when the list has one; 0 otherwise.
    int chosenRow() const;
    std::optional<WorkOrderStatus> rowStatus(int row) const;

    DesignLayout* layout_;
    std::optional<ScreenTopBar> topBar_;
    TouchButton* showAllButton_;
    TouchButton* entryButton_;
    TouchButton* cancelButton_;
    TouchButton* startButton_;
    // What the list shows: all orders, a process, or a process and machine.
    QLabel* titleLabel_;
    // Over the list when no equipment carries the terminal's address.
    QLabel* noEquipmentLabel_;
    std::array<TouchButton*, kProcessButtons> processButtons_{};
    std::array<TouchButton*, kMachineButtons> machineButtons_{};
    GridWidget* gridWidget_;
    GridBinding grid_;
    QTimer* clockTimer_;

    // The narrowing of the list, and the process and machine buttons last pressed (kept for work order entry;
    // a row click lights buttons up without changing them).
    ListFilter filter_;
    ProcessButton pressedProcess_;
    MachineButton pressedMachine_;

    WorkOrderEntryScreen* entryScreen_ = nullptr;
    QString address_;
    QString loggedAddress_;
    int loggedMachines_ = -1;
};

// What the list says when no equipment carries the terminal's address (empty: the address was not found).
QString NoEquipmentText(const QString& address);

#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <array>

#include "grid/grid_binding.h"
#include "touch/touch_button.h"
#include "workorders/work_order_queries.h"

class DesignLayout;

// The terminal's main window: this terminal's work orders of the day, narrowed by process and equipment
// buttons, and the way to job start, work order entry and cancel, and the running job.
class WorkOrderListScreen : public QWidget {
    Q_OBJECT
  public:
    explicit WorkOrderListScreen(QWidget* parent = nullptr);
    ~WorkOrderListScreen() override;

    // The full refresh every screen runs when it returns to the list.
    void refreshWholeList();
    void CancelWorkOrder();
    void OpenWorkOrderEntry();
    // The work order entry screen once opened (it stays loaded).
    class WorkOrderEntryScreen* entryScreen() const {
        return entryScreen_;
    }

    static constexpr int kProcessButtons = 35;
    static constexpr int kEquipmentButtons = 14;

    TouchButton* btnJakupJisi;
    TouchButton* btnDayReport;
    TouchButton* btnExit;
    TouchButton* btnFind;
    TouchButton* btnJakup;
    TouchButton* btnCancel;
    TouchButton* btnStart;
    QLabel* lblDate;
    QLabel* lblTime;
    QLabel* lblWC_name;
    // Over the list when no equipment carries the terminal's address.
    QLabel* lblNoEquipment;
    std::array<TouchButton*, kProcessButtons> btnEquipment{};
    std::array<TouchButton*, kEquipmentButtons> btnEquipment2{};
    GridWidget* ss;
    GridBinding Spread;
    QTimer* Timer1;

    // The narrowing of the list, and the process and equipment last pressed (kept for work order entry).
    ListFilter lvFilter;
    QString lvJakup_procode;
    QString lvJakup_proname;
    QString lvJakup_equipcode;
    QString lvJakup_equipname;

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
    void fillEquipmentButtons(const DbStatement& query);
    void refreshList(ListVariant variant);
    void colorRows();
    void showMachineCount();
    void btnEquipment_Click(int index);
    void btnEquipment2_Click(int index);
    void ss_Click(int col, int row);
    void btnDayReport_Click();
    void btnStart_Click();
    TouchButton* selectedEquipmentButton() const;
    void btnExit_Click();
    void tick();
    void selectProcessButtons(const QString& processCode);
    void selectEquipmentButtons(const QString& equipmentCode);
    TouchButton* selectedProcessButton() const;

    DesignLayout* layout_;
    class WorkOrderEntryScreen* entryScreen_ = nullptr;
    QString loggedAddress_;
    int loggedMachines_ = -1;
};

// What the list says when no equipment carries the terminal's address (empty: the address was not found).
QString NoEquipmentText(const QString& address);

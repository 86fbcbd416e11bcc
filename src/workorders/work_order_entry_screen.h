#pragma once

#include <QLineEdit>
#include <QWidget>

#include "grid/grid_binding.h"
#include "workorders/work_order_queries.h"

// Enters a work order for today at the terminal: one of the products assigned to the chosen process and
// equipment, with an order quantity of 1.
class WorkOrderEntryScreen : public QWidget {
    Q_OBJECT
  public:
    explicit WorkOrderEntryScreen(QWidget* parent = nullptr);

    // Takes the process and machine the list's buttons chose and lists their products.
    void showProductsOf(const ProcessButton& process, const MachineButton& machine);

  protected:
    // The grid's fonts, widths and heights follow the window like every other control.
    void resizeEvent(QResizeEvent* event) override;

  private:
    void setupGrid();
    void listProducts();
    void saveWorkOrder();

    ProcessButton process_;
    MachineButton machine_;
    QLineEdit* processName_;
    QLineEdit* machineName_;
    // Hidden, as the plant's screen has them: the codes of the names shown.
    QLineEdit* processCode_;
    QLineEdit* machineCode_;
    GridWidget* gridWidget_;
    GridBinding grid_;
};

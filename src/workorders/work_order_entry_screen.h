#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "grid/grid_binding.h"

// Enters a work order for today at the terminal: one of the products assigned to the chosen process and
// equipment, with an order quantity of 1.
class WorkOrderEntryScreen : public QWidget {
    Q_OBJECT
  public:
    explicit WorkOrderEntryScreen(QWidget* parent = nullptr);

    // Takes the process and equipment and lists their products.
    void setProcessAndEquipment(const QString& processCode, const QString& processName, const QString& equipmentCode,
                                const QString& equipmentName);
    void lsQuery();

    QLabel* lblProcess;
    QLabel* lblEquipment;
    QLineEdit* txtprocess_name;
    QLineEdit* txtequipment_name;
    QLineEdit* txtprocess_code;
    QLineEdit* txtequipment_code;
    QPushButton* cmd_query0;
    GridWidget* ss;
    GridBinding Spread;
    QPushButton* cmdSave;
    QPushButton* Command14;

  protected:
    // The grid's fonts, widths and heights follow the window like every other control.
    void resizeEvent(QResizeEvent* event) override;

  private:
    void setupGrid();
    void cmdSave_Click();
};

#pragma once

#include <QDialog>

#include "grid/grid_binding.h"

class TouchButton;
class InspectionScreen;

// Chooses the inspector of an inspection from all employees: the chosen name and number go into the
// inspection screen's lbl_employee and lblemployee_no; closing changes nothing.
class InspectorDialog : public QDialog {
    Q_OBJECT
  public:
    explicit InspectorDialog(InspectionScreen* inspection);

    GridWidget* ss;
    GridBinding Spread;
    TouchButton* cmdSave;
    TouchButton* Command14;

  private:
    void lsGridInit();
    void cmdSave_Click();

    InspectionScreen* inspection_;
};

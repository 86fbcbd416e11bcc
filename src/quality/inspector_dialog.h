#pragma once

#include <QDialog>

#include "grid/cls_spread.h"

class TouchButton;
class frm_S_jajutest;

// Chooses the inspector of an inspection from all employees: the chosen name and number go into the
// inspection screen's lbl_employee and lblemployee_no; closing changes nothing.
class frm_S_jaju_employee : public QDialog {
    Q_OBJECT
  public:
    explicit frm_S_jaju_employee(frm_S_jajutest* inspection);

    GridWidget* ss;
    clsSpread Spread;
    TouchButton* cmdSave;
    TouchButton* Command14;

  private:
    void lsGridInit();
    void cmdSave_Click();

    frm_S_jajutest* inspection_;
};

#pragma once

#include <QDialog>

#include "grid/grid_binding.h"
#include "quality/inspection_saving.h"

// Chooses the inspector of an inspection from all employees. 등록 accepts with the chosen one (nobody when the
// list is empty); closing changes nothing. Built once per inspection screen and refilled at every opening.
class InspectorDialog : public QDialog {
    Q_OBJECT
  public:
    explicit InspectorDialog(QWidget* parent);

    // Lists the employees (as InspectorListQuery gives them), the first one chosen.
    void refill(const DbResult& employees);

    // The employee chosen when 등록 was touched.
    const Inspection::Inspector& chosen() const { return chosen_; }

  private:
    void setUpColumns();
    void choose();

    GridBinding spread_;
    Inspection::Inspector chosen_;
};

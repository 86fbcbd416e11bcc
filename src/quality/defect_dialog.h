#pragma once

#include <QDialog>

#include "grid/grid_binding.h"
#include "quality/defect_entry.h"
#include "running/running_job.h"

class TouchButton;

// The defect quantities of the running job, one row per defect code of its process. Saving writes the rows and
// the job's defect total, and reports the total for the running screen; closing changes nothing.
class DefectDialog : public QDialog {
    Q_OBJECT
  public:
    // `job`: the running screen's job as the dialog opens; none while the screen shows none.
    explicit DefectDialog(const std::optional<RunningJob::Job>& job, QWidget* parent = nullptr);

    // The job's defect total the last save wrote; nothing before a save.
    std::optional<qint64> savedTotal() const { return savedTotal_; }

    GridWidget* ss;
    GridBinding Spread;
    TouchButton* cmdSave;
    TouchButton* Command14;

  private:
    void buildControls();
    void lsGridInit();
    void lsQuery();
    void ss_Click(int col, int row);
    void cmdSave_Click();
    QList<DefectEntry::Row> gridRows() const;

    // The running screen's job as the dialog opened; empty when the screen showed none.
    RunningJob::Job shown_;
    // The job the rows were loaded for; empty when the running screen showed none.
    QString jobNumber_;
    std::optional<qint64> savedTotal_;
};

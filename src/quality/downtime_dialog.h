#pragma once

#include <QDialog>

#include "grid/grid_binding.h"
#include "quality/downtime_entry.h"
#include "running/running_job.h"

class QLabel;
class TouchButton;

// The downtime minutes of the running job, one row per downtime code. Saving writes the rows; the running
// screen is not changed either way.
class DowntimeDialog : public QDialog {
    Q_OBJECT
  public:
    // `job`: the running screen's job as the dialog opens; none while the screen shows none.
    explicit DowntimeDialog(const std::optional<RunningJob::Job>& job, QWidget* parent = nullptr);

    GridWidget* ss;
    GridBinding Spread;
    TouchButton* cmdSave;
    TouchButton* Command14;

    // The running screen's job as it was when the dialog opened, shown; the save uses the copy itself.
    QLabel* lblProduct_code;
    QLabel* lblOp_seq_sub;
    QLabel* lblprocess_code;
    QLabel* lblEquipment_code;
    QLabel* lblEmployee_su;

  private:
    void buildControls();
    void copyJob();
    void lsGridInit();
    void lsQuery();
    void ss_Click(int col, int row);
    void cmdSave_Click();
    QList<DowntimeEntry::Row> gridRows() const;

    // The running screen's job as the dialog opened; nothing when the screen showed none.
    std::optional<RunningJob::Job> shown_;
};

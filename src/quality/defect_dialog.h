#pragma once

#include <QDialog>

#include "grid/cls_spread.h"
#include "quality/defect_entry.h"
#include "running/running_job.h"

class TouchButton;
class frm_S_dayReport;

// The defect quantities of the running job, one row per defect code of its process. Saving writes the rows,
// the job's defect total and the running screen's defect count; closing changes nothing.
class frm_S_badqty : public QDialog {
    Q_OBJECT
  public:
    explicit frm_S_badqty(frm_S_dayReport* job, QWidget* parent = nullptr);

    GridWidget* ss;
    clsSpread Spread;
    TouchButton* cmdSave;
    TouchButton* Command14;

  private:
    void buildControls();
    void lsGridInit();
    void lsQuery();
    void ss_Click(int col, int row);
    void cmdSave_Click();
    QList<DefectEntry::Row> gridRows() const;

    frm_S_dayReport* job_;
    // The running screen's job as the dialog opened; empty when the screen showed none.
    RunningJob::Job shown_;
    // The job the rows were loaded for; empty when the running screen showed none.
    QString jobNumber_;
};

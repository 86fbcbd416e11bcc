#pragma once

#include "quality/entry_dialog.h"

// The defect quantities of the running job, one row per defect code of its process. Saving writes the rows and
// the job's defect total, and reports the total for the running screen; closing changes nothing.
class DefectDialog : public EntryDialog {
    Q_OBJECT
  public:
    // `job`: the running screen's job as the dialog opens; none while the screen shows none.
    explicit DefectDialog(const std::optional<RunningJob::Job>& job, QWidget* parent = nullptr);

    // The job's defect total the last save of this opening wrote; nothing before a save.
    std::optional<qint64> savedTotal() const { return savedTotal_; }

  private:
    void setUpColumns();
    void fill() override;
    void save() override;

    std::optional<qint64> savedTotal_;
};

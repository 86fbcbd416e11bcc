#pragma once

#include <QLabel>
#include <QList>

#include "quality/entry_dialog.h"

// The downtime minutes of the running job, one row per downtime code. Saving writes the rows; the running
// screen is not changed either way.
class DowntimeDialog : public EntryDialog {
    Q_OBJECT
  public:
    // `job`: the running screen's job as the dialog opens; none while the screen shows none.
    explicit DowntimeDialog(const std::optional<RunningJob::Job>& job, QWidget* parent = nullptr);

  private:
    void fill() override;
    void showJobFields();
    void setUpColumns();
    void save() override;

    QList<QLabel*> jobFields_;  // in the order showJobFields() fills them
};

#pragma once

#include <QtGlobal>
#include <optional>

#include "running/running_job.h"

class QWidget;

// The dialogs the running screen opens for its job that belong to the folders built on it (defects, downtime,
// the inspection). The program hands them to the screen. Each takes a copy of the job as the screen shows it
// (none while no job is shown) and reports what its save changed; the screen shows that itself.
class JobDialogs {
  public:
    virtual ~JobDialogs() = default;
    // Modal over `parent`: returns once the operator closed it, with the job's new defect total when a save set it.
    virtual std::optional<qint64> openDefects(const std::optional<RunningJob::Job>& job, QWidget* parent) = 0;
    // Modal over `parent`: the downtime minutes change nothing the running screen shows.
    virtual void openDowntime(const std::optional<RunningJob::Job>& job, QWidget* parent) = 0;
    // The inspection screen stays open beside the running screen (`parent`), which owns it.
    virtual void openInspection(const RunningJob::Job& job, QWidget* parent) = 0;
};

#pragma once

#include "running/running_job.h"

class QWidget;

// The running job screen's "초중종검사 등록" (btnProcess_test): looks up the product's active standard and the
// stored inspection of the work order, fills the inspection screen from the running screen's job, presets
// the overall verdict, loads the items and shows the screen (built on first use, filled anew at every opening).
// Without a work order nothing happens; without an active standard the operator is told and nothing opens.
// `owner` is the running screen the inspection screen belongs to.
void OpenInspection(const RunningJob::Job& job, QWidget* owner);

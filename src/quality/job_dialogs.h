#pragma once

#include "running/job_dialogs.h"

// The defect, downtime and inspection dialogs of this folder as the running screen opens them.
JobDialogs& QualityJobDialogs();

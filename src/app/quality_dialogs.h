#pragma once

#include "running/job_dialogs.h"

// The quality folder's defect, downtime and inspection screens as the running screen opens them.
JobDialogs& QualityJobDialogs();

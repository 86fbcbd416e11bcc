// Compiled as part of the work order library: a header of the running folder above it.
#include "running/running_job_screen.h"

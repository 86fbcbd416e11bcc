/*
 * Holds one program-wide JobDialogs pointer, not owned, null until set.
 */
#include "running/job_dialogs.h"

namespace {

JobDialogs* installed = nullptr;

}  // namespace

void SetJobDialogs(JobDialogs* dialogs) {
    installed = dialogs;
}

JobDialogs* InstalledJobDialogs() {
    return installed;
}

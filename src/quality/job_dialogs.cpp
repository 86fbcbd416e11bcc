/*
 * Connects the running screen to this folder's dialogs. Defects and downtime run modally through
 * exec, so those calls return once the dialog closes; inspection goes to OpenInspection.
 */
#include "quality/job_dialogs.h"

#include "quality/defect_dialog.h"
#include "quality/downtime_dialog.h"
#include "quality/inspection_handover.h"
#include "running/running_job_screen.h"

namespace {

class Dialogs final : public JobDialogs {
  public:
    void openDefects(frm_S_dayReport& screen) override {
        frm_S_badqty dialog(&screen, &screen);
        dialog.exec();
    }
    void openDowntime(frm_S_dayReport& screen) override {
        frm_S_bigadong2 dialog(&screen, &screen);
        dialog.exec();
    }
    void openInspection(frm_S_dayReport& screen) override { OpenInspection(&screen); }
};

}  // namespace

JobDialogs& QualityJobDialogs() {
    // Built on the first call; later calls return the same object.
    static Dialogs dialogs;
    return dialogs;
}

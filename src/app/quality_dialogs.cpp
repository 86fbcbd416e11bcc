/*
 * Opens the defect, downtime and inspection windows on behalf of the running screen, reusing a
 * dialog where there is a parent window to keep it.
 */
#include "app/quality_dialogs.h"

#include <memory>

#include "quality/defect_dialog.h"
#include "quality/downtime_dialog.h"
#include "quality/inspection_handover.h"
#include "touch/kept_dialog.h"

namespace {

// Each window keeps its own defect and downtime dialog, built on its first opening and refilled with the job at
// every later one.
template <typename Dialog>
Dialog* KeptFor(const std::optional<RunningJob::Job>& job, QWidget* parent, std::unique_ptr<Dialog>& unkept) {
    bool built = false;
    Dialog* dialog = KeptDialog<Dialog>(parent, [&] {
        built = true;
        return new Dialog(job, parent);
    });
    // Without a parent, the caller's unique_ptr owns the dialog and deletes it when the open call
    // returns.
    if (!parent) unkept.reset(dialog);
    // A dialog built just now got the job through its constructor; only a reused one still shows
    // the previous job.
    if (!built) dialog->refill(job);
    return dialog;
}

class Dialogs final : public JobDialogs {
  public:
    std::optional<qint64> openDefects(const std::optional<RunningJob::Job>& job, QWidget* parent) override {
        std::unique_ptr<DefectDialog> unkept;
        DefectDialog* dialog = KeptFor(job, parent, unkept);
        dialog->exec();
        // Read before unkept goes out of scope and deletes a dialog that has no parent.
        return dialog->savedTotal();
    }
    void openDowntime(const std::optional<RunningJob::Job>& job, QWidget* parent) override {
        std::unique_ptr<DowntimeDialog> unkept;
        KeptFor(job, parent, unkept)->exec();
    }
    void openInspection(const RunningJob::Job& job, QWidget* parent) override { OpenInspection(job, parent); }
};

}  // namespace

JobDialogs& QualityJobDialogs() {
    static Dialogs dialogs;
    return dialogs;
}

#include "app/quality_dialogs.h"

#include "quality/defect_dialog.h"
#include "quality/downtime_dialog.h"
#include "quality/inspection_handover.h"

namespace {

class Dialogs final : public JobDialogs {
  public:
    std::optional<qint64> openDefects(const std::optional<RunningJob::Job>& job, QWidget* parent) override {
        DefectDialog dialog(job, parent);
        dialog.exec();
        return dialog.savedTotal();
    }
    void openDowntime(const std::optional<RunningJob::Job>& job, QWidget* parent) override {
        DowntimeDialog dialog(job, parent);
        dialog.exec();
    }
    void openInspection(const RunningJob::Job& job, QWidget* parent) override { OpenInspection(job, parent); }
};

}  // namespace

JobDialogs& QualityJobDialogs() {
    static Dialogs dialogs;
    return dialogs;
}

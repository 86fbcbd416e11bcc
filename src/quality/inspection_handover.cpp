#include "quality/inspection_handover.h"

#include "quality/inspection_saving.h"
#include "quality/inspection_screen.h"
#include "running/running_job.h"
#include "touch/message_dialogs.h"

using namespace Qt::StringLiterals;

namespace {

// The running screen's one inspection screen, built on its first opening; shown or hidden, it is filled anew.
InspectionScreen* inspectionScreen(QWidget* owner) {
    if (auto* screen = owner->findChild<InspectionScreen*>(QString(), Qt::FindDirectChildrenOnly)) return screen;
    return new InspectionScreen(owner);
}

InspectionScreen::Subject SubjectOf(const RunningJob::Job& job, const QString& standard, const QString& number) {
    return {.productCode = job.productCode,
            .seq = job.workOrderSeq,
            .standardNumber = standard,
            .number = number,
            .inspectorNo = job.workerNo,
            .inspectorName = job.workerName,
            .inspectedQty = RunningJob::InspectedQuantity(job),
            .shift = job.shift};
}

}  // namespace

void OpenInspection(const RunningJob::Job& shown, QWidget* owner) {
    if (!owner || shown.workOrderSeq.isEmpty()) return;
    // A failed look-up has been shown and logged; opening on a guess could number a stored inspection anew.
    const std::optional<Inspection::Opening> opening = Inspection::ReadOpening(
        shown.productCode, Inspection::ShiftCode(shown.shift), shown.workOrderSeq, owner->windowTitle());
    if (!opening) return;
    if (opening->activeStandard.isEmpty()) {
        MessageDialog::showMessage(u"기준서 등록이 되어있지 않는 품번입니다."_s, owner);
        return;
    }
    // The shift's stored inspection goes on under the standard it was first saved against, also after the
    // product's standard was replaced; only an inspection begun now takes the active one.
    InspectionScreen* screen = inspectionScreen(owner);
    screen->setSubject(SubjectOf(shown, opening->standard(), opening->stored.number));
    screen->showJobFields(shown);
    screen->presetVerdict(opening->stored.passes);
    screen->showItems(opening->items, opening->inspectors);
    screen->show();
    screen->raise();
    screen->activateWindow();
}

#include "quality/inspection_handover.h"

#include "quality/inspection_saving.h"
#include "quality/inspection_screen.h"
#include "running/running_job.h"
#include "touch/message_dialogs.h"

using namespace Qt::StringLiterals;

namespace {

// The open screen is filled anew; a closed one is on its way out (it is destroyed on closing).
InspectionScreen* inspectionScreen(QWidget* owner) {
    for (auto* screen : owner->findChildren<InspectionScreen*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (screen->isVisible()) return screen;
    }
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
    const QString location = owner->windowTitle();
    const QString product = shown.productCode;
    const QString seq = shown.workOrderSeq;

    // A failed look-up has been shown and logged; opening on a guess could number a stored inspection anew.
    const std::optional<QString> standard = Inspection::ActiveStandard(product, location);
    if (!standard) return;
    if (standard->isEmpty()) {
        MessageDialog::showMessage(u"기준서 등록이 되어있지 않는 품번입니다."_s, owner);
        return;
    }
    // The shift's stored inspection goes on under the standard it was first saved against, also after the
    // product's standard was replaced; only an inspection begun now takes the active one.
    const std::optional<QString> storedStandard =
        Inspection::StoredStandard(product, Inspection::ShiftCode(shown.shift), seq, location);
    if (!storedStandard) return;
    const std::optional<Inspection::StoredInspection> stored = Inspection::LoadStoredInspection(product, seq, location);
    if (!stored) return;

    InspectionScreen* screen = inspectionScreen(owner);
    screen->setSubject(SubjectOf(shown, storedStandard->isEmpty() ? *standard : *storedStandard, stored->number));
    screen->showJobFields(shown);
    screen->presetVerdict(stored->passes);
    screen->reload();
    screen->show();
    screen->raise();
    screen->activateWindow();
}

#include "quality/inspection_handover.h"

#include <QRadioButton>

#include "quality/inspection_saving.h"
#include "quality/inspection_screen.h"
#include "running/running_job.h"
#include "database/db_session.h"
#include "touch/touch_label.h"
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

// The job's query names no car or standard: the inspection shows them empty.
void fillFields(InspectionScreen* screen, const RunningJob::Job& job, const QString& standard, const QString& number) {
    screen->setSubject({.productCode = job.productCode,
                        .seq = job.workOrderSeq,
                        .standardNumber = standard,
                        .number = number,
                        .inspectorNo = job.workerNo,
                        .inspectorName = job.workerName,
                        .inspectedQty = RunningJob::InspectedQuantity(job),
                        .shift = job.shift});
    screen->lblpumbun->setText(job.partNumber);
    screen->lblcar_name->clear();
    screen->lblproduct_name->setText(job.productName);
    screen->lblstandard->clear();
    screen->lblJisi_Cnt->setText(QString::number(job.remaining));
}

}  // namespace

void OpenInspection(const RunningJob::Job& shown, QWidget* owner) {
    if (!owner || shown.workOrderSeq.isEmpty()) return;
    const QString location = owner->windowTitle();
    const QString product = shown.productCode;
    const QString seq = shown.workOrderSeq;

    // A failed look-up has been shown and logged; opening on a guess could number a stored inspection anew.
    const std::optional<QString> standard = DbQueryValue(Inspection::StandardQuery(product), location);
    if (!standard) return;
    if (standard->isEmpty()) {
        MessageDialog::showMessage(u"기준서 등록이 되어있지 않는 품번입니다."_s, owner);
        return;
    }
    // The shift's stored inspection goes on under the standard it was first saved against, also after the
    // product's standard was replaced; only an inspection begun now takes the active one.
    const std::optional<QString> storedStandard =
        DbQueryValue(Inspection::StoredStandardQuery(product, Inspection::ShiftCode(shown.shift), seq), location);
    if (!storedStandard) return;
    const std::optional<QVariantList> stored = DbQueryRow(Inspection::StoredRecordQuery(product, seq), location);
    if (!stored) return;
    // No stored inspection comes back as a single empty value.
    const bool found = stored->size() > 1;
    const QString number = found ? stored->value(0).toString() : QString();

    InspectionScreen* screen = inspectionScreen(owner);
    fillFields(screen, shown, storedStandard->isEmpty() ? *standard : *storedStandard, number);
    const bool pass = number.isEmpty() || Inspection::StoredResultPasses(stored->value(1).toString());
    (pass ? screen->optPass : screen->optNotpass)->setChecked(true);
    screen->lsQuery();
    screen->show();
    screen->raise();
    screen->activateWindow();
}

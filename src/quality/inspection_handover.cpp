#include "quality/inspection_handover.h"

#include <QRadioButton>

#include "quality/inspection_saving.h"
#include "quality/inspection_screen.h"
#include "running/running_job.h"
#include "running/running_job_screen.h"
#include "runtime/db_session.h"
#include "runtime/touch_label.h"
#include "workorders/message_dialogs.h"

using namespace Qt::StringLiterals;

namespace {

// The open screen is filled anew; a closed one is on its way out (it is destroyed on closing).
frm_S_jajutest* inspectionScreen(frm_S_dayReport* job) {
    for (auto* screen : job->findChildren<frm_S_jajutest*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (screen->isVisible()) return screen;
    }
    return new frm_S_jajutest(job);
}

qint64 inspectedQuantity(const frm_S_dayReport* job) {
    using RunningJob::CountOf;
    return qint64(CountOf(job->lbl_badcnt2->text())) + CountOf(job->lblJisi_Cnt->text()) +
           CountOf(job->lbl_okcnt2->text());
}

void fillFields(frm_S_jajutest* screen, const frm_S_dayReport* job, const QString& standard, const QString& number) {
    screen->lbl_seq->setText(job->lblseq->text());
    screen->lblipha_su->setText(QString::number(inspectedQuantity(job)));
    screen->lbltest_num->setText(standard);
    screen->lblproduct_code->setText(job->lblProduct_code->text());
    screen->lblpumbun->setText(job->lblPumbun->text());
    screen->lblcar_name->setText(job->lblCar_name->text());
    screen->lblproduct_name->setText(job->lblProduct_name->text());
    screen->lblstandard->setText(job->lblStandard->text());
    screen->lbl_employee->setText(job->lblEmployee_name->text());
    screen->lblemployee_no->setText(job->lblemployee_no->text());
    screen->lblJisi_Cnt->setText(job->lblJisi_Cnt->text());
    screen->lbljuya->setText(job->lbl_juya->text());
    screen->lbl_jaju_num->setText(number);
}

}  // namespace

void OpenInspection(frm_S_dayReport* job) {
    if (!job || job->lblseq->text().isEmpty()) return;
    const QString location = job->windowTitle();
    const QString product = job->lblProduct_code->text();
    const QString seq = job->lblseq->text();

    // A failed look-up has been shown and logged; opening on a guess could number a stored inspection anew.
    const std::optional<QString> standard = DbQueryValue(Inspection::StandardQuery(product), location);
    if (!standard) return;
    if (standard->isEmpty()) {
        frm_MSG_001::showMessage(u"기준서 등록이 되어있지 않는 품번입니다."_s, job);
        return;
    }
    // The shift's stored inspection goes on under the standard it was first saved against, also after the
    // product's standard was replaced; only an inspection begun now takes the active one.
    const std::optional<QString> storedStandard = DbQueryValue(
        Inspection::StoredStandardQuery(product, Inspection::ShiftCode(job->lbl_juya->text()), seq), location);
    if (!storedStandard) return;
    const std::optional<QVariantList> stored = DbQueryRow(Inspection::StoredRecordQuery(product, seq), location);
    if (!stored) return;
    // No stored inspection comes back as a single empty value.
    const bool found = stored->size() > 1;
    const QString number = found ? stored->value(0).toString() : QString();

    frm_S_jajutest* screen = inspectionScreen(job);
    fillFields(screen, job, storedStandard->isEmpty() ? *standard : *storedStandard, number);
    const bool pass = number.isEmpty() || Inspection::StoredResultPasses(stored->value(1).toString());
    (pass ? screen->optPass : screen->optNotpass)->setChecked(true);
    screen->lsQuery();
    screen->show();
    screen->raise();
    screen->activateWindow();
}

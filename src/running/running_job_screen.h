#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>

#include "grid/grid_binding.h"
#include "running/material_lots.h"
#include "running/running_job.h"
#include "touch/touch_button.h"
#include "touch/touch_label.h"

class DesignLayout;
class JobDialogs;

// The screen of the job in progress: the job's fields, its counts, and the way to defects, downtime,
// inspections, corrections and the job end. The job is a value filled once from the job query; the labels
// show it and are never read back. The dialogs opened from here take the job from the screen and change it
// through the screen's setters, which re-show the labels concerned.
class RunningJobScreen : public QWidget {
    Q_OBJECT
  public:
    // `dialogs` opens the defect, downtime and inspection screens; without them those touches open nothing.
    explicit RunningJobScreen(JobDialogs* dialogs = nullptr, QWidget* parent = nullptr);

    // How the work order list hands over a job: equipment, work order and process, and the job number
    // when it knows one (empty keeps the one shown).
    void openJob(const QString& equipmentCode, const QString& workOrderSeq, const QString& processCode,
                 const QString& jobNumber);

    void lsQuery();
    void lsEquipmentButton();
    // The material grid of the job's bill of materials and its proposed lots.
    void lsGridInit();
    void lsBottomQuery();
    void proposeLots();
    // The clock, the elapsed minutes and the production count (Timer1's tick).
    void tick();
    // The work order totals (Timer2's tick).
    void refreshOrderTotals();
    bool jobShown() const { return job_ && !job_->jobNumber.isEmpty(); }
    // The job shown; nothing when there is none.
    const std::optional<RunningJob::Job>& job() const { return job_; }
    // The shown job's number (Op_seq_sub); empty without a job.
    QString jobNumber() const { return job_ ? job_->jobNumber : QString(); }

    // The changes the dialogs make to the shown job; without a job they change nothing.
    void setDefectTotal(qint64 total);
    void setWorker(const QString& name, const QString& number);
    void setStartTime(const QTime& time);
    void setEndTime(const QTime& time);

    static constexpr int kEquipmentButtons = 14;

    QString lvEquipment_code;

    TouchButton* btnJakupJisi;
    TouchButton* btnDayReport;
    TouchButton* btnExit;
    QLabel* lblDate;
    QLabel* lblTime;
    QLabel* lblWC_name;
    QLabel* Shape0;
    TouchButton* btnProcess_test;
    TouchButton* btnBigadong;
    TouchButton* btnEnd;
    std::array<TouchButton*, kEquipmentButtons> btnEquipment2{};

    // Visible job fields.
    QLabel* lblJakupdate;
    QLabel* lbl_juya;
    TouchLabel* lblEmployee_name;
    TouchLabel* lblJakupsu;
    QLabel* lblStDate;
    TouchLabel* lblStTime;
    TouchLabel* lblEdTime;
    QLabel* lbl_jakupjisi_num;
    QLabel* lblJisi_Cnt;
    QLabel* lblMin;
    QLabel* lblPumbun;
    QLabel* lblProduct_name;
    QLabel* lblJakup_Cnt;
    TouchLabel* lblOk_Cnt;
    TouchLabel* lblBad_Cnt;

    // Job carriers, never shown.
    QLabel* lblseq;
    QLabel* lblOp_seq_sub;
    QLabel* lblProcess_code;
    QLabel* lblWC_code;
    QLabel* lblEquipment_code;
    QLabel* lblProduct_code;
    QLabel* lblProduct_Gubun;
    QLabel* lblemployee_no;
    QLabel* lblOk_Cnt2;
    QLabel* lblBad_Cnt2;
    QLabel* lbl_okcnt2;
    QLabel* lbl_badcnt2;
    QLabel* lblLotno;
    QLabel* lblProduct_type_code;
    QLabel* lblCar_name;
    QLabel* lblStandard;
    QLabel* lblCar_code;

    GridWidget* ss;
    GridBinding Spread;
    QTimer* Timer1;
    QTimer* Timer2;

  signals:
    // The operator went back to the work order list.
    void workOrderListRequested();

  private:
    void buildControls();
    QLabel* addField(const QString& caption, QLabel* value, QRect area, int valueFontPixels, bool touch);
    QLabel* hiddenCarrier(const QString& name);
    void clearJob();
    void showJob(const RunningJob::Job& job);
    void btnEquipment2_Click(int index);
    void btnExit_Click();
    void lblOk_Cnt_Click();
    void lblBad_Cnt_Click();
    void lblJakupsu_Click();
    void btnBigadong_Click();
    void updateProductionCount();
    QList<MaterialRow> materialRows();
    void showProposal(const QList<MaterialRow>& proposal);
    void btnEnd_Click();
    void clearAfterJobEnd();
    // The worker and time dialogs correct the shown job; they open only while one is shown.
    template <typename Dialog>
    void openJobDialog() {
        if (!jobShown()) return;
        Dialog dialog(this, this);
        dialog.exec();
    }

    DesignLayout* layout_;
    JobDialogs* dialogs_;
    std::optional<RunningJob::Job> job_;
    // The job number the next query looks for: the one handed over, then the one shown.
    QString wantedJob_;
    // A job end has cleared the screen: nothing is proposed until the screen is queried again.
    bool jobEnded_ = false;
    // Why the last lot proposal was refused; empty when it was made. The job end books nothing while set.
    QString proposalRefusal_;
};

#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>

#include "grid/grid_binding.h"
#include "running/job_journal.h"
#include "running/material_lots.h"
#include "running/running_job.h"
#include "touch/screen_top_bar.h"
#include "touch/touch_button.h"
#include "touch/touch_label.h"

class DesignLayout;
class EndTimeDialog;
class JobDialogs;
class StartTimeDialog;
class WorkerDialog;

// The screen of the job in progress: the job's fields, its counts, and the way to defects, downtime,
// inspections, corrections and the job end. The job is a value filled once from the job query; the labels
// show it and are never read back. The dialogs opened from here take a copy of the job and report what they
// saved or chose; the screen applies it and re-shows the labels concerned.
class RunningJobScreen : public QWidget {
    Q_OBJECT
  public:
    // `dialogs` opens the defect, downtime and inspection screens; without them those touches open nothing.
    explicit RunningJobScreen(JobDialogs* dialogs = nullptr, QWidget* parent = nullptr);

    // How the work order list hands over a job: equipment, work order and process, and the job number
    // when it knows one (empty keeps the one shown).
    void openJob(const QString& equipmentCode, const QString& workOrderSeq, const QString& processCode,
                 const QString& jobNumber);

    bool jobShown() const { return job_ && !job_->jobNumber.isEmpty(); }
    // The job shown; nothing when there is none.
    const std::optional<RunningJob::Job>& job() const { return job_; }
    // The shown job's number (Op_seq_sub); empty without a job.
    QString jobNumber() const { return job_ ? job_->jobNumber : QString(); }

    // Fills the material grid again from the bill of materials the job's load read and proposes the lots for the
    // counts shown, as every count change does: the lots are read anew, the bill is not.
    void refreshMaterialLots();

    static constexpr int kMachineButtons = 14;

  signals:
    // The operator went back to the work order list.
    void workOrderListRequested();

  private:
    void buildControls();
    QLabel* addField(const QString& caption, QLabel* value, QRect area, int valueFontPixels, bool touch);
    QLabel* hiddenCarrier(const QString& name);
    void reloadJob();
    void showMachineButtons(const QList<RunningJob::MachineButton>& machines);
    void chooseMachine(int index);
    void clearJob();
    void showJob(const RunningJob::Job& job);
    // The clock, the elapsed minutes and the production count (each second).
    void tick();
    // The work order totals (every five seconds while a job is shown).
    void refreshOrderTotals();
    void showOrderTotals();
    void setOrderTotals(const RunningJob::OrderTotals& totals);
    void updateProductionCount();
    void confirmExit();
    void enterGoodCount();
    void enterWorkerCount();
    void openDefects();
    void openDowntime();
    void openInspection();
    template <typename Dialog>
    Dialog* dialogForJob(Dialog*& kept);
    void chooseWorker();
    void enterStartTime();
    void enterEndTime();
    void setDefectTotal(qint64 total);
    void setWorker(const QString& name, const QString& number);
    void setStartTime(const QTime& time);
    void setEndTime(const QTime& time);
    // Keeps what the operator entered and the end has not booked in the job's journal (or removes the journal
    // when nothing is left), synced before the value is shown.
    void keepEntries();
    void showRestored(bool restored);

    // The material grid and its lots (running_job_end.cpp).
    void setUpMaterialGrid();
    // Reads the shown job's bill of materials (none without a job) and proposes its lots.
    void loadMaterials(bool tempRealLot, bool lotStockKept);
    void fillMaterialGrid();
    // Fills the material grid again and proposes its lots; with `withTotals` the work order's totals are read
    // in the same request as the lots, as a count change needs both.
    void refreshLots(bool withTotals);
    QList<MaterialRow> materialRows();
    void showProposal(const QList<MaterialRow>& proposal);
    void endJob();
    void clearAfterJobEnd();

    DesignLayout* layout_;
    JobDialogs* dialogs_;
    std::optional<RunningJob::Job> job_;
    QString equipmentCode_;
    // The job number the next query looks for: the one handed over, then the one shown.
    QString wantedJob_;
    // A job end has cleared the screen: nothing is proposed until the screen is queried again.
    bool jobEnded_ = false;
    // Why the last lot proposal was refused; empty when it was made. The job end books nothing while set.
    QString proposalRefusal_;
    // What the operator entered on the shown job that its end has not booked yet, as its journal holds it.
    JobJournal::Entries entries_;
    // The shown job's bill of materials as its load read it, the rows of the material grid before any proposal.
    QList<QVariantList> bill_;
    // Whether the database kept each lot's stock when the job was loaded: the proposals read the lots that way.
    bool lotStockKept_ = false;
    // Built at their first touch and refilled at every later one.
    WorkerDialog* workerDialog_ = nullptr;
    StartTimeDialog* startTimeDialog_ = nullptr;
    EndTimeDialog* endTimeDialog_ = nullptr;

    // The controls, named as the plant names them (their objectNames).
    std::optional<ScreenTopBar> topBar_;
    QLabel* lblWC_name;
    QLabel* Shape0;
    TouchButton* btnProcess_test;
    TouchButton* btnBigadong;
    TouchButton* btnEnd;
    // The machines of this terminal that run a work order (btnEquipment2(0) ... (13)).
    std::array<TouchButton*, kMachineButtons> machineButtons_{};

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
    // Shown while the job carries entries restored from its journal, which no end has booked yet.
    QLabel* lblRestored;

    // Job carriers, never shown; support and the plant's checks read them by name.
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

    // The material grid (ss) works behind the fields and is never shown.
    GridWidget* materialView_;
    GridBinding materialGrid_;
    QTimer* clockTimer_;   // Timer1
    QTimer* totalsTimer_;  // Timer2
};

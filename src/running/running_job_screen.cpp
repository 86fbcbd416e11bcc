/*
 * Shows the job running on one machine and takes the operator's corrections to it. A job arrives
 * through openJob or a machine button; both lead to reloadJob, which loads the machine's job, lays
 * any journalled entries over it and fills the labels. From then on job_ is the state that counts:
 * each accepted correction changes job_ and then its label, while entries_ records what the
 * journal must still hold. The clock timer refreshes time, minutes and production count, and a
 * second timer refreshes the work order totals. Handlers return early when no job is there.
 */
#include "running/running_job_screen.h"

#include <QApplication>

#include "database/db_session.h"
#include "database/tables.h"
#include "database/terminal_identity.h"
#include "keypads/numeric_keypad.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/error_log.h"
#include "platform/notifier.h"
#include "running/job_dialogs.h"
#include "running/running_job.h"
#include "running/worker_dialogs.h"
#include "touch/colours.h"
#include "touch/design_layout.h"
#include "touch/message_dialogs.h"

using namespace Qt::StringLiterals;
using namespace RunningJob;

namespace {

const QString kCaption = u"작업지시목록"_s;

// Design of the 1280 x 1024 terminal.
constexpr int kFieldWidth = 318;
constexpr int kCaptionHeight = 40;
constexpr int kValueHeight = 66;
// Comes to 40 + 66 + 8 = 114. The 8 is the gap between rows, which fieldArea takes off again, so a
// field itself is 106 high.
constexpr int kFieldRowHeight = kCaptionHeight + kValueHeight + 8;
constexpr int kFieldsTop = 122;
constexpr int kButtonBarTop = 812;
constexpr int kEquipmentTop = 912;
constexpr int kButtonColumns = 7;
// The counts' boxes end above the restored entries' notice, which ends above the button bar.
constexpr int kCountsExtraHeight = 76;
// Works out as 122 + 5 * 114 - 8 + 76 + 4 = 764. The counts' boxes end at 760, and the notice gets
// 812 - 764 - 4 = 44 of height, ending at 808. Changing any row height moves this value, so check
// that it still stays above kButtonBarTop.
constexpr int kRestoredTop = kFieldsTop + 5 * kFieldRowHeight - 8 + kCountsExtraHeight + 4;

// Turns a place in the four-column field grid into design coordinates, leaving 6 between columns
// and 8 between rows. For example, column 2, row 2 over 2 columns gives x = 4 + 636 = 640, y = 122
// + 228 = 350, width 636 - 6 = 630 and height 106.
QRect fieldArea(int column, int row, int columns = 1) {
    return QRect(4 + column * kFieldWidth, kFieldsTop + row * kFieldRowHeight, columns * kFieldWidth - 6,
                 kFieldRowHeight - 8);
}

}  // namespace

// The order of the steps matters: buildControls creates the grid view, the machine buttons and the
// labels that the later calls use, and both timers must exist before clearJob, which stops the
// totals timer. No job is loaded here; that waits for openJob or a machine button.
RunningJobScreen::RunningJobScreen(JobDialogs* dialogs, QWidget* parent) : QWidget(parent), dialogs_(dialogs) {
    setObjectName(u"frm_S_dayReport"_s);
    setWindowTitle(kAppTitle + u" - 작업일보"_s);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"frm_S_dayReport { background-color: %1; }"_s.arg(StyleColor(kScreenBackground)));
    layout_ = new DesignLayout(this, kDesignScreen);
    FillScreen(this);
    buildControls();

    materialGrid_.attach(materialView_);
    setUpMaterialGrid();
    showMachineButtons(LoadMachineButtons(GetTerminalIp(), kCaption));
    // Runs before any job is loaded, and so before reloadJob can restore entries from the same
    // folder.
    JobJournal::DropEndedJobs(JobJournal::Folder(), kCaption);

    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(u"Timer1"_s);
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, &RunningJobScreen::tick);
    clockTimer_->start();
    // Created but not started: without a job there are no order totals to read. reloadJob starts
    // it once a job is shown.
    totalsTimer_ = new QTimer(this);
    totalsTimer_->setObjectName(u"Timer2"_s);
    totalsTimer_->setInterval(5000);
    connect(totalsTimer_, &QTimer::timeout, this, &RunningJobScreen::refreshOrderTotals);
    clearJob();
    // Called once by hand so that the top bar shows the time at once instead of after the timer's
    // first second.
    tick();
}

// Puts a caption 40 high at the top of the area and gives the value the rest: 66 in an ordinary
// field, 142 in a counts box of 182. The touch flag only picks the background colour; the reaction
// to a touch is connected in buildControls. The value is returned as a plain QLabel, so touch
// labels are assigned to their members before the call.
QLabel* RunningJobScreen::addField(const QString& caption, QLabel* value, QRect area, int valueFontPixels, bool touch) {
    auto* captionBox = new QLabel(caption, this);
    captionBox->setObjectName(u"cap_"_s + value->objectName());
    captionBox->setAlignment(Qt::AlignCenter);
    captionBox->setStyleSheet(u"background-color: %1; color: %2; font-weight: bold;"_s.arg(StyleColor(kCaptionBack),
                                                                                           StyleColor(kCaptionText)));
    value->setAlignment(Qt::AlignCenter);
    value->setStyleSheet(u"background-color: %1; color: black; font-weight: bold; border: 1px solid %2;"_s.arg(
        StyleColor(touch ? kEditableCell : kValueBack), StyleColor(kValueBorder)));
    layout_->place(captionBox, QRect(area.left(), area.top(), area.width(), kCaptionHeight), 24);
    layout_->place(value, QRect(area.left(), area.top() + kCaptionHeight, area.width(), area.height() - kCaptionHeight),
                   valueFontPixels);
    return value;
}

// Makes a label that holds text without ever getting a place in the layout. Being a child of the
// screen, it can still be found by its object name.
QLabel* RunningJobScreen::hiddenCarrier(const QString& name) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->hide();
    return label;
}

void RunningJobScreen::buildControls() {
    topBar_.emplace(this, layout_, ScreenTopBar::Screen::RunningJob);

    // The band is created before the title because both fill the same rectangle and Qt stacks
    // later siblings on top. The title's transparent background lets the band's colour show
    // through.
    Shape0 = new QLabel(this);
    Shape0->setObjectName(u"Shape(0)"_s);
    Shape0->setStyleSheet(u"background-color: %1;"_s.arg(StyleColor(kTitleBand)));
    lblWC_name = new QLabel(this);
    lblWC_name->setObjectName(u"lblWC_name"_s);
    lblWC_name->setAlignment(Qt::AlignCenter);
    lblWC_name->setStyleSheet(u"color: %1; background: transparent; font-weight: bold;"_s.arg(StyleColor(kTitleText)));
    layout_->place(Shape0, QRect(4, 64, 1272, 52));
    layout_->place(lblWC_name, QRect(4, 64, 1272, 52), 35);

    lblJakupdate = addField(u"지시 일자"_s, new QLabel(this), fieldArea(0, 0), 24, false);
    lblJakupdate->setObjectName(u"lblJakupdate"_s);
    const auto value = [this](const QString& name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        return label;
    };
    const auto touch = [this](const QString& name) { return new TouchLabel(name, this); };
    lbl_juya = addField(u"주간 / 야간"_s, value(u"lbl_juya"_s), fieldArea(1, 0), 24, false);
    lblEmployee_name = touch(u"lblEmployee_name"_s);
    addField(u"작업자"_s, lblEmployee_name, fieldArea(2, 0), 24, true);
    lblJakupsu = touch(u"lblJakupsu"_s);
    addField(u"작업 인원"_s, lblJakupsu, fieldArea(3, 0), 24, true);
    lblStDate = addField(u"시작일자"_s, value(u"lblStDate"_s), fieldArea(0, 1), 24, false);
    lblStTime = touch(u"lblStTime"_s);
    addField(u"시작시간"_s, lblStTime, fieldArea(1, 1), 24, true);
    lblEdTime = touch(u"lblEdTime"_s);
    addField(u"종료시간"_s, lblEdTime, fieldArea(2, 1), 24, true);
    lblMin = addField(u"경과시간"_s, value(u"lblMin"_s), fieldArea(3, 1), 24, false);
    lbl_jakupjisi_num = addField(u"작업번호"_s, value(u"lbl_jakupjisi_num"_s), fieldArea(0, 2), 24, false);
    lblJisi_Cnt = addField(u"지시 수량"_s, value(u"lblJisi_Cnt"_s), fieldArea(1, 2), 24, false);
    lblPumbun = addField(u"품번"_s, value(u"lblPumbun"_s), fieldArea(2, 2, 2), 24, false);
    lblProduct_name = addField(u"품명"_s, value(u"lblProduct_name"_s), fieldArea(0, 3, 4), 24, false);
    lblJakup_Cnt = addField(u"생산 수량"_s, value(u"lblJakup_Cnt"_s),
                            fieldArea(0, 4, 1).adjusted(0, 0, 0, kCountsExtraHeight), 48, false);
    // The two touch counts share three columns, each taking one and a half. The good count runs
    // from x = 322 for 312 + 159 = 471 and ends at 793; the bad count starts at 640 + 159 = 799
    // and ends at 1270, in line with the fields above.
    lblOk_Cnt = touch(u"lblOk_Cnt"_s);
    addField(u"양품 수량"_s, lblOk_Cnt, fieldArea(1, 4, 1).adjusted(0, 0, kFieldWidth / 2, kCountsExtraHeight), 48,
             true);
    lblBad_Cnt = touch(u"lblBad_Cnt"_s);
    addField(u"불량 수량"_s, lblBad_Cnt,
             fieldArea(2, 4, 1).adjusted(kFieldWidth / 2, 0, kFieldWidth, kCountsExtraHeight), 48, true);
    lblRestored = value(u"lblRestored"_s);
    lblRestored->setText(u"복원된 입력: 아직 저장되지 않았습니다. 작업종료로 저장됩니다."_s);
    lblRestored->setAlignment(Qt::AlignCenter);
    lblRestored->setStyleSheet(u"background-color: %1; color: %2; font-weight: bold;"_s.arg(StyleColor(kCaptionBack),
                                                                                            StyleColor(kCaptionText)));
    // Placed even though it starts hidden, so showRestored only has to switch its visibility.
    layout_->place(lblRestored, QRect(4, kRestoredTop, 1272, kButtonBarTop - kRestoredTop - 4), 26);
    lblRestored->hide();

    btnProcess_test = new TouchButton(u"btnProcess_test"_s, u"초중종검사 등록"_s, this);
    btnBigadong = new TouchButton(u"btnBigadong"_s, u"비가동 등록"_s, this);
    btnEnd = new TouchButton(u"btnEnd"_s, u"작업종료"_s, this);
    // Gives 424 for each of the three buttons. They start at 4, 428 and 852, are 418 wide and end
    // at 1270.
    const int barWidth = 1272 / 3;
    const QList<TouchButton*> bar = {btnProcess_test, btnBigadong, btnEnd};
    for (int i = 0; i < bar.size(); ++i)
        layout_->place(bar[i], QRect(4 + i * barWidth, kButtonBarTop, barWidth - 6, 92), 30);

    // Integer division gives 182, so seven buttons take 1274 of the 1280. Fourteen buttons make
    // two rows, at 912 and 966; button 9, for instance, is column 2 of the second row.
    const int buttonWidth = 1280 / kButtonColumns;
    for (int i = 0; i < kMachineButtons; ++i) {
        auto* button = new TouchButton(u"btnEquipment2(%1)"_s.arg(i), QString(), this);
        layout_->place(button,
                       QRect((i % kButtonColumns) * buttonWidth + 2, kEquipmentTop + (i / kButtonColumns) * 54,
                             buttonWidth - 4, 50),
                       19);
        // Captures the index and not a machine code, because showMachineButtons can give the
        // button another machine at each load. chooseMachine reads the tag at the moment of the
        // touch.
        connect(button, &QPushButton::clicked, this, [this, i] { chooseMachine(i); });
        machineButtons_[i] = button;
    }

    // On a low screen the touch fields and buttons stay a finger high and the counts give way; the row of the
    // restored note and an empty second row of machines fold.
    QList<int> bands = {0, 62, kFieldsTop - 2};
    // Adds the upper edges of field rows 1 to 4: 234, 348, 462 and 576. Each edge lies 2 above the
    // controls of its band, so a control never straddles two bands.
    for (int row = 1; row <= 4; ++row) bands.append(kFieldsTop - 2 + row * kFieldRowHeight);
    // Must be read before the lower edges are appended. At this point the last edge is 576, where
    // the counts' row begins, and setBands gets it as the band that gives way.
    const int countsTop = bands.last();
    bands.append({kRestoredTop - 2, kButtonBarTop - 2, kEquipmentTop - 2, kEquipmentTop + 52, kDesignScreen.height()});
    layout_->setBands(bands, countsTop);

    lblseq = hiddenCarrier(u"lblseq"_s);
    lblOp_seq_sub = hiddenCarrier(u"lblOp_seq_sub"_s);
    lblProcess_code = hiddenCarrier(u"lblProcess_code"_s);
    lblWC_code = hiddenCarrier(u"lblWC_code"_s);
    lblEquipment_code = hiddenCarrier(u"lblEquipment_code"_s);
    lblProduct_code = hiddenCarrier(u"lblProduct_code"_s);
    lblProduct_Gubun = hiddenCarrier(u"lblProduct_Gubun"_s);
    lblemployee_no = hiddenCarrier(u"lblemployee_no"_s);
    lblOk_Cnt2 = hiddenCarrier(u"lblOk_Cnt2"_s);
    lblBad_Cnt2 = hiddenCarrier(u"lblBad_Cnt2"_s);
    lbl_okcnt2 = hiddenCarrier(u"lbl_okcnt2"_s);
    lbl_badcnt2 = hiddenCarrier(u"lbl_badcnt2"_s);
    lblLotno = hiddenCarrier(u"lblLotno"_s);
    lblProduct_type_code = hiddenCarrier(u"lblProduct_type_code"_s);
    lblCar_name = hiddenCarrier(u"lblCar_name"_s);
    lblStandard = hiddenCarrier(u"lblStandard"_s);
    lblCar_code = hiddenCarrier(u"lblCar_code"_s);

    // The material grid works behind the fields: it is never shown.
    materialView_ = new GridWidget(this);
    materialView_->setObjectName(u"ss"_s);
    materialView_->hide();

    connect(topBar_->workOrderList(), &QPushButton::clicked, this, &RunningJobScreen::workOrderListRequested);
    connect(topBar_->exit(), &QPushButton::clicked, this, &RunningJobScreen::confirmExit);
    connect(btnBigadong, &QPushButton::clicked, this, &RunningJobScreen::openDowntime);
    connect(btnEnd, &QPushButton::clicked, this, &RunningJobScreen::endJob);
    connect(btnProcess_test, &QPushButton::clicked, this, &RunningJobScreen::openInspection);
    // These six labels are the ones drawn as touch fields above. A new touch field needs both the
    // touch flag in addField and a connection here.
    connect(lblOk_Cnt, &TouchLabel::clicked, this, &RunningJobScreen::enterGoodCount);
    connect(lblBad_Cnt, &TouchLabel::clicked, this, &RunningJobScreen::openDefects);
    connect(lblJakupsu, &TouchLabel::clicked, this, &RunningJobScreen::enterWorkerCount);
    connect(lblEmployee_name, &TouchLabel::clicked, this, &RunningJobScreen::chooseWorker);
    connect(lblStTime, &TouchLabel::clicked, this, &RunningJobScreen::enterStartTime);
    connect(lblEdTime, &TouchLabel::clicked, this, &RunningJobScreen::enterEndTime);
}

// The window is brought to the front before loading. The load itself uses equipmentCode_ and
// wantedJob_; the texts set here only serve until reloadJob fills or clears the labels.
void RunningJobScreen::openJob(const QString& equipmentCode, const QString& workOrderSeq, const QString& processCode,
                               const QString& jobNumber) {
    show();
    raise();
    activateWindow();
    equipmentCode_ = equipmentCode;
    lblseq->setText(workOrderSeq);
    lblProcess_code->setText(processCode);
    // An empty number leaves wantedJob_ as it was, so the load looks again for the job shown
    // before.
    if (!jobNumber.isEmpty()) {
        lblOp_seq_sub->setText(jobNumber);
        wantedJob_ = jobNumber;
    }
    reloadJob();
}

// Walks over the buttons and not over the machines, so a button without a machine is hidden and
// the list is never read past its end. With 3 machines, buttons 3 to 13 disappear. Hidden buttons
// keep their old text and tag, which reloadJob allows for when it looks for the chosen one.
void RunningJobScreen::showMachineButtons(const QList<MachineButton>& machines) {
    for (int i = 0; i < kMachineButtons; ++i) {
        TouchButton* button = machineButtons_[i];
        if (i >= machines.size()) {
            button->hide();
            continue;
        }
        button->setText(machines[i].equipmentName);
        button->setTag(machines[i].equipmentCode);
        button->show();
    }
}

// Brings the whole screen in line with equipmentCode_ and wantedJob_. The buttons are refilled
// first because the search for the chosen machine compares their tags; the materials come after
// job_ has been set or reset.
void RunningJobScreen::reloadJob() {
    // Everything the screen shows of the machine and its job in one go; the bill of materials and the lots follow,
    // as they depend on the job's product and on how the database keeps lots.
    const ScreenLoad load = LoadScreen(GetTerminalIp(), equipmentCode_, wantedJob_, kCaption);
    showMachineButtons(load.machines);
    QString equipmentName;
    for (TouchButton* button : machineButtons_) {
        // The visibility test rules out a hidden button that still carries this machine's tag from
        // an earlier load. isVisibleTo also gives the right answer while the screen itself is not
        // on display.
        const bool chosen = button->tag() == equipmentCode_ && button->isVisibleTo(this);
        button->setColor(chosen ? ButtonColor::Selected : ButtonColor::Unselected);
        if (chosen) equipmentName = button->text();
    }

    if (load.job) {
        // What was keyed in on this job and not booked, kept on this terminal through a restart or a power cut.
        const std::optional<JobJournal::Entries> restored = JobJournal::Restore(JobJournal::Folder(), *load.job);
        // Shows the loaded job with the restored entries laid over it, so job_ and the labels hold
        // the operator's values from the start.
        showJob(restored ? JobJournal::Applied(*load.job, *restored) : *load.job);
        // Assigned even when nothing was restored, which empties the entries of the job shown
        // before. Otherwise the next keepEntries would write them into this job's journal.
        entries_ = restored.value_or(JobJournal::Entries());
        showRestored(restored && !restored->isEmpty());
        // The minutes shown are this job's from the first moment, never the last job's.
        lblMin->clear();
        tick();
        showOrderTotals();
        // Starting a running timer begins its interval anew, so the next totals reading comes a
        // full five seconds after this load.
        totalsTimer_->start();
    } else {
        clearJob();
    }
    loadMaterials(load.tempRealLot, load.lotStockKept);

    // Has to come last: showJob writes the process name into the same label, and this replaces it
    // with the title and the chosen machine's name. The brackets stay empty when no visible button
    // matches.
    lblWC_name->setText(load.title + u" "_s + u"("_s + equipmentName + u")"_s);
}

// Makes the given job the current one and writes it to the labels. Remembering its number in
// wantedJob_ makes a later reload ask for this same job. It leaves entries_ alone; reloadJob sets
// those right after.
void RunningJobScreen::showJob(const Job& job) {
    job_ = job;
    wantedJob_ = job.jobNumber;
    jobEnded_ = false;
    lbl_jakupjisi_num->setText(job.workOrderSeq);
    lblseq->setText(job.workOrderSeq);
    lblJakupdate->setText(DateShown(job.orderDate));
    lblOp_seq_sub->setText(job.jobNumber);
    lbl_juya->setText(job.shift);
    lblWC_code->setText(job.processCode);
    lblWC_name->setText(job.processName);
    lblEquipment_code->setText(job.equipmentCode);
    lblProduct_code->setText(job.productCode);
    lblPumbun->setText(job.partNumber);
    lblProduct_name->setText(job.productName);
    lblJisi_Cnt->setText(QString::number(job.remaining));
    lblOk_Cnt->setText(QString::number(job.good));
    lblOk_Cnt2->setText(QString::number(job.goodBooked));
    lblBad_Cnt->setText(QString::number(job.bad));
    lblBad_Cnt2->setText(QString::number(job.badBooked));
    lblJakupsu->setText(WorkersShown(job.workers));
    lblEmployee_name->setText(job.workerName);
    lblemployee_no->setText(job.workerNo);
    lblStDate->setText(DateShown(job.startDate));
    lblStTime->setText(TimeShown(job.startTime));
    lblEdTime->setText(EndTimeShown(job.endTime));
    lblProduct_Gubun->setText(job.productKind);
    updateProductionCount();
}

// Returns the screen to the state without a job: counts show 0, other job fields go blank and the
// totals timer stops. equipmentCode_ stays, so the machine remains chosen, while the empty
// wantedJob_ means the next load asks for no particular job. The journal on disk is not touched.
void RunningJobScreen::clearJob() {
    job_.reset();
    wantedJob_.clear();
    jobEnded_ = false;
    entries_ = {};
    showRestored(false);
    // The casts give the braced list a single element type; a mix of QLabel and TouchLabel
    // pointers would not compile in a range-based for.
    for (QLabel* count : {lblJisi_Cnt, lblJakup_Cnt, static_cast<QLabel*>(lblOk_Cnt), static_cast<QLabel*>(lblBad_Cnt),
                          lblOk_Cnt2, lblBad_Cnt2, lbl_okcnt2, lbl_badcnt2})
        count->setText(u"0"_s);
    for (QLabel* field :
         {lblJakupdate, lbl_juya, static_cast<QLabel*>(lblEmployee_name), static_cast<QLabel*>(lblJakupsu), lblStDate,
          static_cast<QLabel*>(lblStTime), static_cast<QLabel*>(lblEdTime), lbl_jakupjisi_num, lblMin, lblPumbun,
          lblProduct_name, lblseq, lblOp_seq_sub, lblWC_code, lblProduct_code, lblProduct_Gubun, lblLotno})
        field->clear();
    totalsTimer_->stop();
}

void RunningJobScreen::updateProductionCount() {
    lblJakup_Cnt->setText(QString::number(job_ ? ProductionCount(*job_) : 0));
}

// Updates only the job and its label. The total does not go into entries_, and the production
// count is left to the caller, openDefects.
void RunningJobScreen::setDefectTotal(qint64 total) {
    if (!job_) return;
    job_->bad = total;
    lblBad_Cnt->setText(QString::number(total));
}

// Brings the journal in line with entries_, so callers change entries_ first and then call this.
// With nothing left to keep, the journal is removed instead of being written empty. A failure is
// logged but not reported to the caller, which carries on and shows the value.
void RunningJobScreen::keepEntries() {
    if (!job_) return;
    const QString folder = JobJournal::Folder();
    QString error;
    const bool kept =
        entries_.isEmpty()
            ? JobJournal::Remove(folder, job_->jobNumber)
            : JobJournal::Write(folder, JobJournal::JournalOf(*job_, entries_, TerminalClock::now()), &error);
    if (kept) return;
    // The entry stays on the screen and the end still books it; only a power cut before then would lose it.
    qCWarning(lcJournal).noquote() << "journal of job" << job_->jobNumber << "not written:" << error;
    AppendErrorLog({0, error}, u"입력 기록을 저장할 수 없습니다: "_s + JobJournal::FileOf(folder, job_->jobNumber),
                   objectName());
}

void RunningJobScreen::showRestored(bool restored) {
    lblRestored->setVisible(restored);
}

// Does not touch the journal, because only chooseWorker knows whether the dialog has already saved
// the worker.
void RunningJobScreen::setWorker(const QString& name, const QString& number) {
    if (!job_) return;
    job_->workerName = name;
    job_->workerNo = number;
    lblEmployee_name->setText(name);
    lblemployee_no->setText(number);
}

// The time goes into job_ for display and calculation and into entries_ for the journal. The
// elapsed minutes are not refreshed here; they follow at the next tick.
void RunningJobScreen::setStartTime(const QTime& time) {
    if (!job_) return;
    job_->startTime = time;
    entries_.startTime = time;
    keepEntries();
    lblStTime->setText(TimeShown(time));
}

void RunningJobScreen::setEndTime(const QTime& time) {
    if (!job_) return;
    job_->endTime = time;
    entries_.endTime = time;
    keepEntries();
    lblEdTime->setText(EndTimeShown(job_->endTime));
}

// Clears every button's colour before marking the touched one, so the choice is visible before the
// load begins. wantedJob_ is not cleared, so LoadScreen gets the new machine together with the
// number of the job shown until now.
void RunningJobScreen::chooseMachine(int index) {
    for (TouchButton* button : machineButtons_) button->setColor(ButtonColor::Unselected);
    machineButtons_[index]->setColor(ButtonColor::Selected);
    equipmentCode_ = machineButtons_[index]->tag();
    reloadJob();
}

void RunningJobScreen::confirmExit() {
    if (ExitConfirmDialog::confirmExit(this)) QApplication::exit(0);
}

void RunningJobScreen::tick() {
    const QDateTime now = TerminalClock::now();
    topBar_->showTime(DateText(now.date()), now);
    // The clock above runs without a job, but minutes and production count need one with a valid
    // start date.
    if (!job_ || !job_->startDate.isValid()) return;
    // When no minutes can be worked out the label keeps its text, which is why reloadJob clears it
    // before the first tick of a new job.
    if (const auto minutes = ElapsedMinutes(*job_, now)) lblMin->setText(QString::number(*minutes) + u"분"_s);
    updateProductionCount();
}

void RunningJobScreen::refreshOrderTotals() {
    // The timer and a cancelled good count both end up here, so the check avoids a database
    // request when there is no work order to ask for.
    if (!job_ || job_->workOrderSeq.isEmpty()) return;
    setOrderTotals(LoadOrderTotals(job_->workOrderSeq, kCaption));
}

void RunningJobScreen::setOrderTotals(const OrderTotals& totals) {
    if (!job_) return;
    job_->orderGood = totals.good;
    job_->orderBad = totals.bad;
    showOrderTotals();
}

void RunningJobScreen::showOrderTotals() {
    lbl_okcnt2->setText(QString::number(job_ ? job_->orderGood : 0));
    lbl_badcnt2->setText(QString::number(job_ ? job_->orderBad : 0));
}

void RunningJobScreen::enterGoodCount() {
    // A job can be loaded without a job number. It is then displayed but takes no entries, as the
    // journal and the saves go by that number.
    if (!jobShown()) return;
    const std::optional<qint32> count = NumericKeypad::askCount(this);
    // job_ is tested again after the keypad because the lines below dereference it. Without a
    // count nothing is changed, but the totals are read at once and the timer runs again.
    if (!count || !job_) {
        refreshOrderTotals();
        totalsTimer_->start();
        return;
    }
    job_->good = *count;
    entries_.good = *count;
    keepEntries();
    lblOk_Cnt->setText(QString::number(*count));
    updateProductionCount();
    // Comes after job_ holds the new count, since the lots are proposed for the counts shown. The
    // same request also brings the order totals.
    refreshLots(true);
    // After an accepted count the periodic reading rests until a defects touch, a cancelled good
    // count or a reload that finds a job starts it again.
    totalsTimer_->stop();
}

void RunningJobScreen::openDefects() {
    if (!jobShown()) return;
    if (dialogs_) {
        // A copy, so that the number compared below is the one the dialog was opened with, even if
        // job_ changes before it returns.
        const std::optional<RunningJob::Job> opened = job_;
        const std::optional<qint64> total = dialogs_->openDefects(opened, this);
        // The total belongs to the job the dialog saved for.
        if (total && job_ && job_->jobNumber == opened->jobNumber) setDefectTotal(*total);
    }
    // These steps run whether or not the dialog reported a total, so the lots and order totals are
    // read afresh after every defects touch.
    totalsTimer_->start();
    updateProductionCount();
    refreshLots(true);
}

void RunningJobScreen::enterWorkerCount() {
    if (!jobShown()) return;
    // Refused here when the job end could not read it back.
    const std::optional<qint32> count = NumericKeypad::askCount(this, kLargestWorkerCount);
    if (!count || !job_) return;
    job_->workers = *count;
    lblJakupsu->setText(QString::number(*count));
    // The count is saved at once, unlike the good count and the times, which wait in the journal
    // for the job end. The screen shows the new number even if the save fails.
    const bool saved = DbExecute(SaveWorkerCount(jobNumber(), *count), kCaption);
    LogSave(u"worker count"_s, jobNumber(), saved, u"workers "_s + QString::number(*count));
    // Saved, the row holds it; refused, only the screen does until the end writes it.
    entries_.workers = saved ? std::nullopt : std::optional<qint64>(*count);
    keepEntries();
    if (!saved) MessageDialog::showMessage(u"저장 실패"_s, this);
}

void RunningJobScreen::openDowntime() {
    if (!jobShown()) return;
    if (dialogs_) dialogs_->openDowntime(job_, this);
}

void RunningJobScreen::openInspection() {
    // Asks for a work order and not for a job number, so an inspection can be opened for a job
    // that jobShown would turn away.
    if (dialogs_ && job_ && !job_->workOrderSeq.isEmpty()) dialogs_->openInspection(*job_, this);
}

// A worker or time dialog for the shown job: built at the first touch, refilled at every later one.
template <typename Dialog>
Dialog* RunningJobScreen::dialogForJob(Dialog*& kept) {
    // The parameter is a reference to the member pointer, so the dialog built here is stored in
    // the member and found again at the next touch. Refilling gives a kept dialog the present job
    // in place of the one it last showed.
    if (kept)
        kept->refill(job_);
    else
        kept = new Dialog(job_, this);
    return kept;
}

// The worker and time dialogs correct the shown job; they open only while one is shown, and what they report
// belongs to the job they opened for.
void RunningJobScreen::chooseWorker() {
    if (!jobShown()) return;
    dialogForJob(workerDialog_)->exec();
    if (const std::optional<WorkerEntry::Worker> worker = workerDialog_->chosenWorker()) {
        setWorker(worker->name, worker->number);
        // A worker the dialog has saved needs no journal entry, and an older unsaved one is
        // dropped with it. An unsaved worker is kept for the job end. Either way keepEntries must
        // follow to bring the file in line.
        if (workerDialog_->saved())
            entries_.worker.reset();
        else
            entries_.worker = JobJournal::Worker{worker->name, worker->number};
        keepEntries();
    }
}

void RunningJobScreen::enterStartTime() {
    if (!jobShown()) return;
    dialogForJob(startTimeDialog_)->exec();
    // A dialog closed without a choice returns nothing, and the job, the journal and the label
    // stay as they were.
    if (const std::optional<QTime> time = startTimeDialog_->chosenTime()) setStartTime(*time);
}

void RunningJobScreen::enterEndTime() {
    if (!jobShown()) return;
    dialogForJob(endTimeDialog_)->exec();
    if (const std::optional<QTime> time = endTimeDialog_->chosenTime()) setEndTime(*time);
}

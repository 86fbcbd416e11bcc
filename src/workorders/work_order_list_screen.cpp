/*
 * Builds the work order window and turns touches into queries, status changes and a signal that
 * asks for the running job. A process or machine button sets filter_, and refreshList then queries
 * with filter_ and address_ and colours the rows by status. A row click only lights the matching
 * buttons and leaves the listed rows alone. Start, cancel and entry read the operator's choice
 * back from the button colours and the grid's active row. refreshWholeList looks up address_,
 * which the other queries depend on, so the constructor runs it before any touch can arrive.
 */
#include "workorders/work_order_list_screen.h"

#include <QApplication>

#include "database/db_session.h"
#include "database/tables.h"
#include "database/terminal_identity.h"
#include "grid/grid_presets.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/notifier.h"
#include "touch/colours.h"
#include "touch/design_layout.h"
#include "touch/message_dialogs.h"
#include "touch/terminal_look.h"
#include "workorders/job_start.h"
#include "workorders/work_order_entry.h"
#include "workorders/work_order_entry_screen.h"

using namespace Qt::StringLiterals;

namespace {

// Serves both as the window's object name and as the screen name passed along with the list query
// and the cancel batch.
const QString kScreenName = u"frm_S_jakupjisi_list"_s;
const QString kEquipmentBusy = u"이미 가동중인 설비입니다."_s;

// Design of the 1280 x 1024 terminal: top bar, title band, five rows of process buttons, the list, two rows of
// equipment buttons, bottom bar.
constexpr int kDesignWidth = 1280;
constexpr int kDesignHeight = 1024;
// The bands are stacked by hand: the title ends at 116, the five process rows fill 120 to 370, the
// list 376 to 796, the equipment rows 800 to 900 and the bottom bar 904 to 1020. Moving or growing
// one means shifting those below it.
constexpr int kTitleTop = 68, kTitleHeight = 48;
constexpr int kProcessTop = 120, kButtonRowHeight = 50;
constexpr int kGridTop = 376, kGridHeight = 420;
constexpr int kEquipmentTop = 800;
constexpr int kBottomTop = 904, kBottomHeight = 116;
// buildControls counts button rows by integer division (35 / 7 = 5 and 14 / 7 = 2), so both button
// counts must stay multiples of this number or the last, partly filled row gets no band of its
// own.
constexpr int kButtonColumns = 7;
// Integer division: 1280 / 7 gives 182, so seven columns take 1274 and 6 units stay free at the
// right edge.
constexpr int kButtonWidth = 1280 / kButtonColumns;

// Built on the first call and shared afterwards. Several hidden columns carry the codes and the
// order date that a row click, a start or a cancel reads from the row by id, so a hidden column
// cannot be dropped just because nobody sees it.
const QList<GridColumn>& listColumns() {
    using namespace ListColumn;
    static const QList<GridColumn> columns = {
        {.header = u"작업지시번호"_s, .id = kProdNo, .width = 13, .align = GridAlign::Centre, .hidden = true},
        // Wider than the office list had it, so the 14-digit sequence is shown whole.
        {.header = u"작업번호"_s, .id = kSeq, .width = 17},
        {.header = u"구분"_s, .id = kShift, .width = 8, .align = GridAlign::Centre},
        {.header = u"공정코드"_s, .id = kProcessCode, .width = 6, .hidden = true},
        {.header = u"공정명"_s, .id = kProcessName, .width = 14, .align = GridAlign::Centre, .wraps = true},
        {.header = u"제품코드"_s, .id = kProductCode, .width = 6, .hidden = true},
        {.header = u"설비명"_s, .id = kEquipmentName, .width = 22, .wraps = true},
        {.header = u"차종코드"_s, .id = kCarCode, .width = 8, .hidden = true},
        {.header = u"차종명"_s, .id = kCarName, .width = 15, .hidden = true},
        {.header = u"품번"_s, .id = kPartNumber, .width = 32},
        {.header = u"Rev.No"_s, .id = kRevision, .width = 8, .hidden = true},
        {.header = u"품명"_s, .id = kProductName, .width = 34, .wraps = true},
        {.header = u"규격"_s, .id = kStandard, .width = 14, .hidden = true},
        CountColumn(u"지시\n수량"_s, 7, 9, false, kOrderQty),
        CountColumn(u"생산\n수량"_s, 7, 9, false, kProducedQty),
        {.header = u"작업인원"_s,
         .id = kWorkers,
         .width = 5,
         .type = CellType::Number,
         .maxLength = 9,
         .separator = true,
         .align = GridAlign::Centre},
        {.header = u"작업자"_s, .id = kWorkerName, .width = 10, .wraps = true},
        {.header = u"작업자코드"_s, .id = kWorkerCode, .width = 10, .hidden = true},
        {.header = u"완료\n여부"_s, .id = kStatus, .width = 8, .align = GridAlign::Centre},
        {.header = u"지시일자"_s, .id = kOrderDate, .width = 10, .hidden = true},
        {.header = u"설비코드"_s, .id = kEquipmentCode, .width = 10, .hidden = true},
    };
    return columns;
}

// The label belongs to its parent widget, so callers keep a plain pointer and never delete it.
QLabel* makeLabel(const QString& name, QWidget* parent, const QString& style) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    return label;
}

}  // namespace

WorkOrderListScreen::WorkOrderListScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(kScreenName);
    // The task switcher and support tell the list from the running screen by their titles.
    setWindowTitle(kAppTitle + u" - "_s + kWorkOrderListCaption);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setStyleSheet(u"frm_S_jakupjisi_list { background-color: %1; }"_s.arg(StyleColor(kDialogBackground)));
    setAttribute(Qt::WA_StyledBackground);
    layout_ = new DesignLayout(this, kDesignScreen);
    FillScreen(this);

    // The order matters from here on: buildControls places everything in layout_, the binding
    // needs the grid widget that buildControls creates, and the first refresh needs both the
    // columns and the buttons.
    buildControls();
    grid_.attach(gridWidget_);
    setupGrid();
    refreshWholeList();

    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(u"Timer1"_s);
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, &WorkOrderListScreen::showClock);
    // The timer first fires after a full second; this call fills the clock at once.
    showClock();
    clockTimer_->start();
}

// The members are destroyed first and the child widgets after them, in QWidget's destructor, so
// grid_ goes while its grid widget still exists.
WorkOrderListScreen::~WorkOrderListScreen() = default;

void WorkOrderListScreen::buildControls() {
    // The top bar is held in an optional because it can only be constructed once layout_ exists,
    // which is after the member initialisers have run.
    topBar_.emplace(this, layout_, ScreenTopBar::Screen::WorkOrderList);
    titleLabel_ = makeLabel(
        u"lblWC_name"_s, this,
        u"color: %1; background-color: %2; font-weight: bold;"_s.arg(StyleColor(kTitleText), StyleColor(kTitleBand)));
    layout_->place(titleLabel_, QRect(4, kTitleTop, 1272, kTitleHeight), 28);

    for (int i = 0; i < kProcessButtons; ++i) {
        auto* button = new TouchButton(u"btnEquipment(%1)"_s.arg(i), QString(), this);
        // Buttons run left to right, then down, with a gap of 4 between neighbours. Button 8 is
        // column 1 of row 1: x = 182 + 2 = 184, y = 120 + 50 = 170, size 178 x 46.
        const QRect cell((i % kButtonColumns) * kButtonWidth + 2, kProcessTop + (i / kButtonColumns) * kButtonRowHeight,
                         kButtonWidth - 4, kButtonRowHeight - 4);
        layout_->place(button, cell, 19);
        // The index is captured by value; a reference to the loop variable would dangle by the
        // time the button is pressed.
        connect(button, &QPushButton::clicked, this, [this, i] { chooseProcess(i); });
        processButtons_[i] = button;
    }
    gridWidget_ = new GridWidget(this);
    gridWidget_->setObjectName(u"ss"_s);
    layout_->place(gridWidget_, QRect(4, kGridTop, 1272, kGridHeight));
    // Created after the grid widget on purpose: later siblings are stacked above earlier ones, so
    // the message lies over the list.
    noEquipmentLabel_ = makeLabel(u"lblNoEquipment"_s, this,
                                  u"color: %1; background-color: %2; font-weight: bold; border: 2px solid %1;"_s.arg(
                                      StyleColor(kWarningText), StyleColor(kValueBack)));
    noEquipmentLabel_->setWordWrap(true);
    layout_->place(noEquipmentLabel_, QRect(140, kGridTop + 110, 1000, 200), 26);
    noEquipmentLabel_->hide();
    for (int i = 0; i < kMachineButtons; ++i) {
        auto* button = new TouchButton(u"btnEquipment2(%1)"_s.arg(i), QString(), this);
        const QRect cell((i % kButtonColumns) * kButtonWidth + 2,
                         kEquipmentTop + (i / kButtonColumns) * kButtonRowHeight, kButtonWidth - 4,
                         kButtonRowHeight - 4);
        layout_->place(button, cell, 19);
        connect(button, &QPushButton::clicked, this, [this, i] { chooseMachine(i); });
        machineButtons_[i] = button;
    }

    showAllButton_ = new TouchButton(u"btnFind"_s, u"작업 전체조회"_s, this);
    entryButton_ = new TouchButton(u"btnJakup"_s, u"작업등록"_s, this);
    cancelButton_ = new TouchButton(u"btnCancel"_s, u"작업취소"_s, this);
    startButton_ = new TouchButton(u"btnStart"_s, u"작업시작"_s, this);
    // Four equal shares of 318 put the buttons at x = 4, 322, 640 and 958, each 312 wide.
    const int bottomWidth = 1272 / 4;
    const QList<TouchButton*> bottom = {showAllButton_, entryButton_, cancelButton_, startButton_};
    for (int i = 0; i < bottom.size(); ++i)
        layout_->place(bottom[i], QRect(4 + i * bottomWidth, kBottomTop, bottomWidth - 6, kBottomHeight - 8), 30);

    // On a low screen the button rows stay a finger high and the list gives way; rows of hidden buttons fold.
    QList<int> bands = {0, kTitleTop - 4, kProcessTop - 2};
    for (int row = 1; row <= kProcessButtons / kButtonColumns; ++row)
        bands.append(kProcessTop - 2 + row * kButtonRowHeight);
    bands.append(kEquipmentTop - 2);
    for (int row = 1; row <= kMachineButtons / kButtonColumns; ++row)
        bands.append(kEquipmentTop - 2 + row * kButtonRowHeight);
    bands.append({kDesignHeight});
    // The edges come out as 0, 64, 118, then 168 to 368 in steps of 50, then 798, 848, 898 and
    // 1024. The second argument, 118 + 5 * 50 = 368, has to equal the edge where the list's band
    // starts; it is worked out from the same constants so that the two move together.
    layout_->setBands(bands, kProcessTop - 2 + kProcessButtons / kButtonColumns * kButtonRowHeight);

    connect(showAllButton_, &QPushButton::clicked, this, &WorkOrderListScreen::refreshWholeList);
    connect(topBar_->runningJob(), &QPushButton::clicked, this, &WorkOrderListScreen::openRunningJob);
    connect(topBar_->exit(), &QPushButton::clicked, this, &WorkOrderListScreen::confirmExit);
    connect(startButton_, &QPushButton::clicked, this, &WorkOrderListScreen::startJob);
    connect(cancelButton_, &QPushButton::clicked, this, &WorkOrderListScreen::cancelWorkOrder);
    connect(entryButton_, &QPushButton::clicked, this, &WorkOrderListScreen::openWorkOrderEntry);
    connect(topBar_->workOrderList(), &QPushButton::clicked, this, [this] {
        // Only brings the window to the front; the list is not loaded again and the current choice
        // stays.
        show();
        raise();
        activateWindow();
    });
    connect(gridWidget_, &GridWidget::Click, this, [this](int, int row) { chooseRow(row); });
}

void WorkOrderListScreen::setupGrid() {
    grid_.setUp(ListGrid(21));
    grid_.setColumns(listColumns());
    // Comes after setColumns because the shift column is looked up by its id. The two
    // tab-separated choices are the same words the list query writes into that column.
    grid_.setComboList(grid_.column(ListColumn::kShift), GridAddress::All, u"주간\t야간"_s, 0);
}

// A failed query is treated like an empty result and hides all the buttons. Buttons beyond the
// result are only hidden: they keep their old text and tag.
void WorkOrderListScreen::fillProcessButtons() {
    const QList<ProcessButton> processes = LoadProcessButtons(address_).value_or(QList<ProcessButton>());
    // More processes than buttons cannot be shown; the first 35 are.
    const int shown = std::min(int(processes.size()), kProcessButtons);
    for (int i = 0; i < shown; ++i) {
        processButtons_[i]->setText(processes[i].name);
        processButtons_[i]->setTag(processes[i].code);
        processButtons_[i]->setVisible(true);
    }
    for (int i = shown; i < kProcessButtons; ++i) processButtons_[i]->setVisible(false);
}

// Machines past the fourteenth are left out. Only the buttons that get a machine are unlit here;
// the hidden ones keep their text, tag and colour, so callers must deal with the colours of the
// whole row themselves.
void WorkOrderListScreen::showMachineButtons(const QList<MachineButton>& machines) {
    const int shown = std::min(int(machines.size()), kMachineButtons);
    for (int i = 0; i < shown; ++i) {
        machineButtons_[i]->setText(machines[i].name);
        machineButtons_[i]->setTag(machines[i].code);
        machineButtons_[i]->setColor(ButtonColor::Unselected);
        machineButtons_[i]->setVisible(true);
    }
    for (int i = shown; i < kMachineButtons; ++i) machineButtons_[i]->setVisible(false);
}

// Variant A lists today's orders and variant B yesterday's as well; both add the orders still
// running from other days. On the 15th, A covers the 15th and B the 14th and 15th. B also takes
// the worker count from the order's jobs where there are any. filter_ and address_ must be set
// before the call, and the colouring must follow the binding because it reads the new rows.
void WorkOrderListScreen::refreshList(ListVariant variant) {
    grid_.bindRows(WorkOrderListQuery(variant, filter_, TerminalClock::today(), address_), kScreenName);
    colorRows();
}

// The grid holds the status as the caption the query wrote, so it is translated back here.
// Changing a caption in the query without changing the translation would break the colours and the
// checks before start and cancel.
std::optional<WorkOrderStatus> WorkOrderListScreen::rowStatus(int row) const {
    return StatusFromCaption(grid_.text(ListColumn::kStatus, row));
}

// Grid rows count from 1, which leaves 0 free to mean that there is no row.
int WorkOrderListScreen::chosenRow() const {
    return grid_.rowCount() > 0 ? grid_.activeRow() : 0;
}

// Orders not yet started get no colour of their own. A row without a recognised status is also
// passed over, since an empty optional equals neither status.
void WorkOrderListScreen::colorRows() {
    const int columns = grid_.columnCount();
    for (int row = 1; row <= grid_.rowCount(); ++row) {
        const std::optional<WorkOrderStatus> state = rowStatus(row);
        if (state == WorkOrderStatus::Finished)
            grid_.setBackColor(1, columns, row, row, kFinishedRow);
        else if (state == WorkOrderStatus::Running)
            grid_.setBackColor(1, columns, row, row, kRunningRow);
    }
}

// The terminal lists only the work orders of the equipment that carries its address; with none, the list would
// stay empty without a word, so it says why instead, and the diagnostics log records it.
void WorkOrderListScreen::showMachineCount() {
    const QString& address = address_;
    const std::optional<int> machines = CountTerminalMachines(address);
    // A count that failed is not a count of zero: the message is taken away rather than blaming
    // the equipment setup for a database error.
    if (!machines) {
        noEquipmentLabel_->hide();
        return;
    }
    const int count = *machines;
    noEquipmentLabel_->setText(NoEquipmentText(address));
    noEquipmentLabel_->setVisible(count == 0);
    // The label above is updated on every refresh, but the log gets a line only when the address
    // or the count changes. loggedMachines_ starts at -1, which no count can equal, so the first
    // successful count is logged, even a zero.
    if (loggedAddress_ == address && loggedMachines_ == count) return;
    loggedAddress_ = address;
    loggedMachines_ = count;
    if (count == 0)
        qCWarning(lcStart).noquote() << "no equipment carries the terminal address"
                                     << (address.isEmpty() ? u"(none)"_s : address) << "- the work order list is empty";
    else
        qCInfo(lcStart).noquote() << "terminal address" << address << "-" << count << "machines";
}

QString NoEquipmentText(const QString& address) {
    if (address.isEmpty()) return u"이 단말기의 IP 주소를 찾지 못했습니다.\n네트워크 설정을 확인하여 주십시요."_s;
    return u"이 단말기의 IP 주소 "_s + address + u" 에 연결된 설비가 없습니다.\n"_s +
           u"설비 등록(B_EQUIPMENT)의 IP 주소를 확인하여 주십시요."_s;
}

// The terminal's address is looked up once per whole refresh (it may change with the network's settings); the
// touches in between use the same one.
void WorkOrderListScreen::refreshWholeList() {
    // Must come first: the list, the machine count and the process buttons below are all queried
    // with this address.
    address_ = GetTerminalIp();
    filter_ = ListFilter();
    refreshList(ListVariant::B);
    showMachineCount();
    showAllButton_->setColor(ButtonColor::Selected);
    fillProcessButtons();
    // With every button unlit, openWorkOrderEntry asks for a process and a machine again after
    // each whole refresh.
    for (TouchButton* button : processButtons_) button->setColor(ButtonColor::Unselected);
    for (TouchButton* button : machineButtons_) {
        button->setColor(ButtonColor::Unselected);
        button->setVisible(false);
    }
    titleLabel_->setText(showAllButton_->text());
}

// Narrows the list to one process and offers that process's machines. The pressed process is also
// remembered for work order entry.
void WorkOrderListScreen::chooseProcess(int index) {
    TouchButton* pressed = processButtons_[index];
    for (TouchButton* button : processButtons_) button->setColor(ButtonColor::Unselected);
    showAllButton_->setColor(ButtonColor::Unselected);
    pressed->setColor(ButtonColor::Selected);

    titleLabel_->setText(pressed->text());
    filter_ = {ListFilter::Process, pressed->tag(), QString()};
    pressedProcess_ = {pressed->tag(), pressed->text()};
    // showMachineButtons unlights only the buttons it fills, so all are cleared first. Otherwise,
    // if button 5 was lit and the new process has three machines, button 5 would be hidden but
    // still lit, and selectedMachineButton would return it.
    for (TouchButton* button : machineButtons_) button->setColor(ButtonColor::Unselected);
    showMachineButtons(LoadProcessMachines(address_, pressed->tag()).value_or(QList<MachineButton>()));
    refreshList(ListVariant::A);
}

// The button colour itself is the record of the chosen process; no index is stored. The search
// runs from the end, so if more than one button is lit the one with the highest index counts.
TouchButton* WorkOrderListScreen::selectedProcessButton() const {
    for (int i = kProcessButtons - 1; i >= 0; --i) {
        if (processButtons_[i]->color() == ButtonColor::Selected) return processButtons_[i];
    }
    return nullptr;
}

// Narrows the list to one machine within the lit process; the query demands that both match. The
// process is taken from the button colours, so one lit by a row click counts as well as a pressed
// one.
void WorkOrderListScreen::chooseMachine(int index) {
    TouchButton* pressed = machineButtons_[index];
    for (TouchButton* button : machineButtons_) button->setColor(ButtonColor::Unselected);
    showAllButton_->setColor(ButtonColor::Unselected);
    pressed->setColor(ButtonColor::Selected);

    const TouchButton* process = selectedProcessButton();
    const QString processCode = process ? process->tag() : QString();
    const QString processName = process ? process->text() : QString();
    filter_ = {ListFilter::EquipmentAndProcess, processCode, pressed->tag()};
    titleLabel_->setText(processName + u" "_s + u"("_s + pressed->text() + u")"_s);
    pressedMachine_ = {pressed->tag(), pressed->text()};
    refreshList(ListVariant::A);
}

// Sets the colour of every button, lit or not, so the previous choice disappears in the same pass.
// If no tag equals the code, none stays lit.
void WorkOrderListScreen::selectProcessButtons(const QString& processCode) {
    for (TouchButton* button : processButtons_)
        button->setColor(button->tag() == processCode ? ButtonColor::Selected : ButtonColor::Unselected);
}

// Has to run after showMachineButtons, which gives the buttons their new tags and unlights those
// it fills.
void WorkOrderListScreen::selectMachineButtons(const QString& equipmentCode) {
    for (TouchButton* button : machineButtons_)
        button->setColor(button->tag() == equipmentCode ? ButtonColor::Selected : ButtonColor::Unselected);
}

// The clicked row becomes the operator's choice: its process and equipment buttons light up, while the list
// and the remembered buttons stay as they were.
void WorkOrderListScreen::chooseRow(int row) {
    // Clicks outside the data rows, which run from 1 to rowCount, change nothing.
    if (row < 1 || row > grid_.rowCount()) return;
    const QString processCode = grid_.text(ListColumn::kProcessCode, row);
    const QString equipmentCode = grid_.text(ListColumn::kEquipmentCode, row);
    selectProcessButtons(processCode);
    const TouchButton* process = selectedProcessButton();
    const QString processName = process ? process->text() : QString();

    // This query is limited to the order's own equipment, so the machine buttons shrink to that
    // machine instead of showing all machines of the process. A failed query hides them all.
    showMachineButtons(LoadOrderMachines(address_, processCode, equipmentCode, grid_.text(ListColumn::kOrderDate, row))
                           .value_or(QList<MachineButton>()));
    selectMachineButtons(equipmentCode);
    QString equipmentName;
    for (const TouchButton* button : machineButtons_) {
        // A hidden button may still carry the tag of an earlier list, so it must not supply the
        // name. isVisibleTo asks whether the button would show within this window, which holds
        // even while the window itself is not on screen; isVisible would be false then.
        if (button->tag() == equipmentCode && button->isVisibleTo(this)) equipmentName = button->text();
    }
    titleLabel_->setText(processName + u" "_s + u"("_s + equipmentName + u")"_s);
    showAllButton_->setColor(ButtonColor::Unselected);
}

// Turns away only orders that are not started or already finished. A running order goes on to the
// signal, and so does an empty list, with empty equipment, order and process texts.
void WorkOrderListScreen::openRunningJob() {
    const int row = chosenRow();
    const std::optional<WorkOrderStatus> state = row > 0 ? rowStatus(row) : std::nullopt;
    if (state == WorkOrderStatus::NotStarted) {
        MessageDialog::showMessage(u"미완료인 품번은 작업시작을 눌러주세요."_s, this);
        return;
    }
    if (state == WorkOrderStatus::Finished) {
        MessageDialog::showMessage(u"완료된 품번입니다."_s, this);
        return;
    }
    const QString processCode = row > 0 ? grid_.text(ListColumn::kProcessCode, row) : QString();
    const QString equipmentCode = row > 0 ? grid_.text(ListColumn::kEquipmentCode, row) : QString();
    const QString seq = row > 0 ? grid_.text(ListColumn::kSeq, row) : QString();
    // A failed lookup and an order without a job both end as an empty job number, so the receiver
    // of the signal cannot tell them apart.
    const QString job = LoadJobOfOrder(seq).value_or(QString());
    emit runningJobRequested(equipmentCode, seq, processCode, job);
}

TouchButton* WorkOrderListScreen::selectedMachineButton() const {
    for (TouchButton* button : machineButtons_) {
        if (button->color() == ButtonColor::Selected) return button;
    }
    return nullptr;
}

void WorkOrderListScreen::startJob() {
    // Without an active row there is no order to start, as with an empty list.
    const int row = chosenRow();
    // The status is read only when there is a row, since 0 is not a grid row.
    const std::optional<WorkOrderStatus> status = row > 0 ? rowStatus(row) : std::nullopt;
    // All reasons not to start are decided in one function; an empty text means the start may go
    // ahead.
    const QString refusal = JobStartRefusal(selectedProcessButton(), row > 0, status, selectedMachineButton());
    if (!refusal.isEmpty()) {
        MessageDialog::showMessage(refusal, this);
        return;
    }
    // The order is filled from the active row, including its hidden columns. The lit buttons only
    // take part in the check above and do not decide which process or equipment is started.
    JobStartOrder order;
    order.status = status;
    order.prodNo = grid_.text(ListColumn::kProdNo, row);
    order.seq = grid_.text(ListColumn::kSeq, row);
    order.processCode = grid_.text(ListColumn::kProcessCode, row);
    order.equipmentCode = grid_.text(ListColumn::kEquipmentCode, row);
    order.productCode = grid_.text(ListColumn::kProductCode, row);
    // toLongLong gives 0 for a cell that holds no number, so a blank quantity or worker count goes
    // on as 0 and raises no error here.
    order.orderQty = grid_.value(ListColumn::kOrderQty, row).toLongLong();
    order.orderDate = grid_.text(ListColumn::kOrderDate, row);
    order.employeeNo = grid_.text(ListColumn::kWorkerCode, row);
    order.workers = grid_.value(ListColumn::kWorkers, row).toLongLong();

    // The start checks the equipment inside its transaction, under the lock, and says so the same way.
    const JobStart start = StartJob(DbSession::instance(), order, TerminalClock::now());
    const QString what = u"work order "_s + order.seq + u", equipment "_s + order.equipmentCode;
    // Every outcome is logged before a dialog can hold things up. A busy machine counts as not
    // saved, with the reason added to the text.
    LogSave(u"job start"_s, start.jobNumber, start.outcome == JobStartOutcome::Started,
            start.outcome == JobStartOutcome::EquipmentBusy ? what + u": the equipment runs another order"_s : what);
    // None of the outcomes reloads the list here, so the row keeps its old status until something
    // calls for a refresh.
    switch (start.outcome) {
        case JobStartOutcome::Started:
            emit runningJobRequested(order.equipmentCode, order.seq, order.processCode, start.jobNumber);
            return;
        case JobStartOutcome::EquipmentBusy:
            MessageDialog::showMessage(kEquipmentBusy, this);
            return;
        case JobStartOutcome::Failed:
            ShowMessage(BoxIcon::Critical, u"오류"_s, u"저장실패"_s);
            return;
    }
}

void WorkOrderListScreen::cancelWorkOrder() {
    const int row = chosenRow();
    // Testing for row 0 first keeps rowStatus away from a row that does not exist. Anything other
    // than a clear not-started status is refused, and an empty list gets the same message.
    if (row == 0 || rowStatus(row) != WorkOrderStatus::NotStarted) {
        MessageDialog::showMessage(u"이미 진행,완료 된 품번입니다."_s, this);
        return;
    }
    const QString seq = grid_.text(ListColumn::kSeq, row);
    const DbStatement cancel = CancelWorkOrderStatement(grid_.text(ListColumn::kProdNo, row), seq);
    const bool cancelled = DbExecuteBatchExpect({cancel}, kScreenName, 1);
    // Both success and failure are logged, before the operator sees a message.
    LogSave(u"work order cancel"_s, QString(), cancelled, u"work order "_s + seq);
    if (!cancelled) {
        MessageDialog::showMessage(u"취소 실패"_s, this);
        return;
    }
    MessageDialog::showMessage(u"작업취소가 완료되었습니다."_s, this);
    // The whole refresh also drops the narrowing and unlights the process and machine buttons.
    // After a failed cancel the list and the choice stay as they were.
    refreshWholeList();
}

void WorkOrderListScreen::openWorkOrderEntry() {
    if (!selectedProcessButton()) {
        MessageDialog::showMessage(u"공정을 먼저 선택하십시오."_s, this);
        return;
    }
    if (!selectedMachineButton()) {
        MessageDialog::showMessage(u"설비를 선택해주십시오."_s, this);
        return;
    }
    // Created on first use, then kept and shown again. Because the same screen is reused,
    // showProductsOf must run on every opening, or it would still list the products of the earlier
    // choice.
    if (!entryScreen_) entryScreen_ = new WorkOrderEntryScreen(this);
    entryScreen_->show();
    entryScreen_->raise();
    entryScreen_->activateWindow();
    entryScreen_->showProductsOf(pressedProcess_, pressedMachine_);
}

void WorkOrderListScreen::confirmExit() {
    // exit(0) ends the event loop and returns here; the program itself finishes once control is
    // back in the caller of exec.
    if (ExitConfirmDialog::confirmExit(this)) QApplication::exit(0);
}

void WorkOrderListScreen::showClock() {
    // The time is read once for both the date and the clock, so they cannot fall on different days
    // when a tick lands at midnight.
    const QDateTime now = TerminalClock::now();
    topBar_->showTime(DateText(now.date()), now);
}

void WorkOrderListScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The smaller ratio wins, so the grid's contents fit in both directions. A 1920 x 1080 window
    // gives 1.5 and about 1.05, and the zoom becomes 1.05. The division is done in double; with
    // integers a window below the design size would give 0.
    gridWidget_->setZoom(std::min(double(width()) / kDesignWidth, double(height()) / kDesignHeight));
}

#include "workorders/work_order_list_screen.h"

#include <QApplication>

#include "grid/grid_presets.h"
#include "platform/clock.h"
#include "touch/colours.h"
#include "database/db_session.h"
#include "touch/design_layout.h"
#include "platform/diagnostics.h"
#include "platform/notifier.h"
#include "database/tables.h"
#include "database/terminal_identity.h"
#include "touch/terminal_look.h"
#include "workorders/job_start.h"
#include "touch/message_dialogs.h"
#include "workorders/work_order_entry.h"
#include "workorders/work_order_entry_screen.h"

using namespace Qt::StringLiterals;

namespace {

const QString kCaption = u"작업지시목록"_s;
const QString kScreenName = u"frm_S_jakupjisi_list"_s;
const QString kEquipmentBusy = u"이미 가동중인 설비입니다."_s;

// Design of the 1280 x 1024 terminal: top bar, title band, five rows of process buttons, the list, two rows of
// equipment buttons, bottom bar.
constexpr int kDesignWidth = 1280;
constexpr int kDesignHeight = 1024;
constexpr int kTopBarHeight = 64;
constexpr int kTitleTop = 68, kTitleHeight = 48;
constexpr int kProcessTop = 120, kButtonRowHeight = 50;
constexpr int kGridTop = 376, kGridHeight = 420;
constexpr int kEquipmentTop = 800;
constexpr int kBottomTop = 904, kBottomHeight = 116;
constexpr int kButtonColumns = 7;
constexpr int kButtonWidth = 1280 / kButtonColumns;

// The order's state as its row shows it; none where the row shows no state.
std::optional<WorkOrderStatus> rowStatus(const GridBinding& spread, int row) {
    return StatusFromCaption(spread.TextWithColID(u"완료여부"_s, row));
}

const QList<GridColumn>& listColumns() {
    static const QList<GridColumn> columns = {
        {.header = u"작업지시번호"_s, .width = 13, .align = GridAlign::Centre, .hidden = true},
        // Wider than the office list had it, so the 14-digit sequence is shown whole.
        {.header = u"작업번호"_s, .id = ColumnId(u"지시순번"), .width = 17},
        {.header = u"구분"_s, .width = 8, .align = GridAlign::Centre},
        {.header = u"공정코드"_s, .width = 6, .hidden = true},
        {.header = u"공정명"_s, .width = 14, .align = GridAlign::Centre},
        {.header = u"제품코드"_s, .width = 6, .hidden = true},
        {.header = u"설비명"_s, .width = 22},
        {.header = u"차종코드"_s, .width = 8, .hidden = true},
        {.header = u"차종명"_s, .width = 15, .hidden = true},
        {.header = u"품번"_s, .width = 32},
        {.header = u"Rev.No"_s, .width = 8, .hidden = true},
        {.header = u"품명"_s, .id = ColumnId(u"제품명"), .width = 34},
        {.header = u"규격"_s, .width = 14, .hidden = true},
        CountColumn(u"지시\n수량"_s, 7, 9, false, ColumnId(u"작업지시수량")),
        CountColumn(u"생산\n수량"_s, 7, 9, false, ColumnId(u"생산수량")),
        {.header = u"작업인원"_s,
         .width = 5,
         .type = CellType::Number,
         .maxLength = 9,
         .separator = true,
         .align = GridAlign::Centre},
        {.header = u"작업자"_s, .width = 10},
        {.header = u"작업자코드"_s, .width = 10, .hidden = true},
        {.header = u"완료\n여부"_s, .id = ColumnId(u"완료여부"), .width = 8, .align = GridAlign::Centre},
        {.header = u"지시일자"_s, .width = 10, .hidden = true},
        {.header = u"설비코드"_s, .width = 10, .hidden = true},
    };
    return columns;
}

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
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setStyleSheet(u"frm_S_jakupjisi_list { background-color: %1; }"_s.arg(StyleColor(kDialogBackground)));
    setAttribute(Qt::WA_StyledBackground);
    layout_ = new DesignLayout(this, kDesignScreen);
    FillScreen(this);

    buildControls();
    Spread.attach(ss);
    setupGrid();
    fillProcessButtons();
    refreshWholeList();
    btnJakupJisi->setColor(ButtonColor::Selected);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &WorkOrderListScreen::tick);
    tick();
    Timer1->start();
}

WorkOrderListScreen::~WorkOrderListScreen() = default;

void WorkOrderListScreen::buildControls() {
    btnJakupJisi = new TouchButton(u"btnJakupJisi"_s, u"작업지시목록"_s, this);
    btnDayReport = new TouchButton(u"btnDayReport"_s, u"생산작업현황"_s, this);
    btnExit = new TouchButton(u"btnExit"_s, u"종료"_s, this);
    const QString clockStyle = u"color: %1; background-color: palette(highlight);"_s.arg(StyleColor(kClockText));
    lblDate = makeLabel(u"lblDate"_s, this, clockStyle);
    lblTime = makeLabel(u"lblTime"_s, this, clockStyle);
    lblWC_name = makeLabel(
        u"lblWC_name"_s, this,
        u"color: %1; background-color: %2; font-weight: bold;"_s.arg(StyleColor(kTitleText), StyleColor(kTitleBand)));
    layout_->place(btnJakupJisi, QRect(4, 4, 210, kTopBarHeight - 8), 22);
    layout_->place(btnDayReport, QRect(218, 4, 210, kTopBarHeight - 8), 22);
    layout_->place(lblDate, QRect(760, 4, 200, kTopBarHeight - 8), 24);
    layout_->place(lblTime, QRect(964, 4, 160, kTopBarHeight - 8), 24);
    layout_->place(btnExit, QRect(1128, 4, 148, kTopBarHeight - 8), 22);
    layout_->place(lblWC_name, QRect(4, kTitleTop, 1272, kTitleHeight), 28);

    for (int i = 0; i < kProcessButtons; ++i) {
        auto* button = new TouchButton(u"btnEquipment(%1)"_s.arg(i), QString(), this);
        const QRect cell((i % kButtonColumns) * kButtonWidth + 2, kProcessTop + (i / kButtonColumns) * kButtonRowHeight,
                         kButtonWidth - 4, kButtonRowHeight - 4);
        layout_->place(button, cell, 19);
        connect(button, &QPushButton::clicked, this, [this, i] { btnEquipment_Click(i); });
        btnEquipment[i] = button;
    }
    ss = new GridWidget(this);
    ss->setObjectName(u"ss"_s);
    layout_->place(ss, QRect(4, kGridTop, 1272, kGridHeight));
    lblNoEquipment = makeLabel(u"lblNoEquipment"_s, this,
                               u"color: %1; background-color: %2; font-weight: bold; border: 2px solid %1;"_s.arg(
                                   StyleColor(kWarningText), StyleColor(kValueBack)));
    lblNoEquipment->setWordWrap(true);
    layout_->place(lblNoEquipment, QRect(140, kGridTop + 110, 1000, 200), 26);
    lblNoEquipment->hide();
    for (int i = 0; i < kEquipmentButtons; ++i) {
        auto* button = new TouchButton(u"btnEquipment2(%1)"_s.arg(i), QString(), this);
        const QRect cell((i % kButtonColumns) * kButtonWidth + 2,
                         kEquipmentTop + (i / kButtonColumns) * kButtonRowHeight, kButtonWidth - 4,
                         kButtonRowHeight - 4);
        layout_->place(button, cell, 19);
        connect(button, &QPushButton::clicked, this, [this, i] { btnEquipment2_Click(i); });
        btnEquipment2[i] = button;
    }

    btnFind = new TouchButton(u"btnFind"_s, u"작업 전체조회"_s, this);
    btnJakup = new TouchButton(u"btnJakup"_s, u"작업등록"_s, this);
    btnCancel = new TouchButton(u"btnCancel"_s, u"작업취소"_s, this);
    btnStart = new TouchButton(u"btnStart"_s, u"작업시작"_s, this);
    const int bottomWidth = 1272 / 4;
    const QList<TouchButton*> bottom = {btnFind, btnJakup, btnCancel, btnStart};
    for (int i = 0; i < bottom.size(); ++i)
        layout_->place(bottom[i], QRect(4 + i * bottomWidth, kBottomTop, bottomWidth - 6, kBottomHeight - 8), 30);

    connect(btnFind, &QPushButton::clicked, this, &WorkOrderListScreen::refreshWholeList);
    connect(btnDayReport, &QPushButton::clicked, this, &WorkOrderListScreen::btnDayReport_Click);
    connect(btnExit, &QPushButton::clicked, this, &WorkOrderListScreen::btnExit_Click);
    connect(btnStart, &QPushButton::clicked, this, &WorkOrderListScreen::btnStart_Click);
    connect(btnCancel, &QPushButton::clicked, this, &WorkOrderListScreen::CancelWorkOrder);
    connect(btnJakup, &QPushButton::clicked, this, &WorkOrderListScreen::OpenWorkOrderEntry);
    connect(btnJakupJisi, &QPushButton::clicked, this, [this] {
        show();
        raise();
        activateWindow();
    });
    connect(ss, &GridWidget::Click, this, &WorkOrderListScreen::ss_Click);
}

void WorkOrderListScreen::setupGrid() {
    Spread.setUp(ListGrid(21));
    Spread.setColumns(listColumns());
    Spread.setComboList(Spread.columnOf(u"구분"_s), GridAddress::All, u"주간\t야간"_s, 0);
}

void WorkOrderListScreen::fillProcessButtons() {
    int filled = 0;
    if (DbExists(ProcessButtonsQuery(GetTerminalIp()), false, kCaption)) {
        DbResult& rows = DbSession::instance().result();
        // More processes than buttons cannot be shown; the first 35 are.
        for (; !rows.atEnd() && filled < kProcessButtons; rows.moveNext(), ++filled) {
            btnEquipment[filled]->setText(rows.text(u"process_name"_s));
            btnEquipment[filled]->setTag(rows.text(u"process_code"_s));
            btnEquipment[filled]->setVisible(true);
        }
    }
    DbSession::instance().closeResult();
    for (int i = filled; i < kProcessButtons; ++i) btnEquipment[i]->setVisible(false);
}

void WorkOrderListScreen::fillEquipmentButtons(const DbStatement& query) {
    int filled = 0;
    if (DbExists(query, false, kCaption)) {
        DbResult& rows = DbSession::instance().result();
        if (!rows.text(u"설비코드"_s).isEmpty()) {
            for (; !rows.atEnd() && filled < kEquipmentButtons; rows.moveNext(), ++filled) {
                btnEquipment2[filled]->setText(rows.text(u"설비명"_s));
                btnEquipment2[filled]->setTag(rows.text(u"설비코드"_s));
                btnEquipment2[filled]->setColor(ButtonColor::Unselected);
                btnEquipment2[filled]->setVisible(true);
            }
        }
    }
    DbSession::instance().closeResult();
    for (int i = filled; i < kEquipmentButtons; ++i) btnEquipment2[i]->setVisible(false);
}

void WorkOrderListScreen::refreshList(ListVariant variant) {
    Spread.bindRows(WorkOrderListQuery(variant, lvFilter, TerminalClock::today(), GetTerminalIp()), kScreenName);
    colorRows();
}

void WorkOrderListScreen::colorRows() {
    const int columns = Spread.columnCount();
    for (int row = 1; row <= Spread.rowCount(); ++row) {
        const std::optional<WorkOrderStatus> state = rowStatus(Spread, row);
        if (state == WorkOrderStatus::Finished)
            Spread.setBackColor(1, columns, row, row, kFinishedRow);
        else if (state == WorkOrderStatus::Running)
            Spread.setBackColor(1, columns, row, row, kRunningRow);
    }
}

// The terminal lists only the work orders of the equipment that carries its address; with none, the list would
// stay empty without a word, so it says why instead, and the diagnostics log records it.
void WorkOrderListScreen::showMachineCount() {
    const QString address = GetTerminalIp();
    DbError error;
    const std::optional<DbResult> machines = DbSession::instance().fetch(TerminalMachinesQuery(address), &error);
    if (!machines) {
        lblNoEquipment->hide();
        return;
    }
    const int count = machines->rowCount();
    lblNoEquipment->setText(NoEquipmentText(address));
    lblNoEquipment->setVisible(count == 0);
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
    if (address.isEmpty())
        return u"이 단말기의 IP 주소를 찾지 못했습니다.\n네트워크 설정을 확인하여 주십시요."_s;
    return u"이 단말기의 IP 주소 "_s + address + u" 에 연결된 설비가 없습니다.\n"_s +
           u"설비 등록(B_EQUIPMENT)의 IP 주소를 확인하여 주십시요."_s;
}

void WorkOrderListScreen::refreshWholeList() {
    lvFilter = ListFilter();
    refreshList(ListVariant::B);
    showMachineCount();
    btnFind->setColor(ButtonColor::Selected);
    fillProcessButtons();
    for (TouchButton* button : btnEquipment) button->setColor(ButtonColor::Unselected);
    for (TouchButton* button : btnEquipment2) {
        button->setColor(ButtonColor::Unselected);
        button->setVisible(false);
    }
    lblWC_name->setText(btnFind->text());
}

void WorkOrderListScreen::btnEquipment_Click(int index) {
    TouchButton* pressed = btnEquipment[index];
    for (TouchButton* button : btnEquipment) button->setColor(ButtonColor::Unselected);
    btnFind->setColor(ButtonColor::Unselected);
    pressed->setColor(ButtonColor::Selected);

    lblWC_name->setText(pressed->text());
    lvFilter = {ListFilter::Process, pressed->tag(), QString()};
    lvJakup_procode = pressed->tag();
    lvJakup_proname = pressed->text();
    for (TouchButton* button : btnEquipment2) button->setColor(ButtonColor::Unselected);
    fillEquipmentButtons(ProcessEquipmentQuery(GetTerminalIp(), pressed->tag()));
    refreshList(ListVariant::A);
}

TouchButton* WorkOrderListScreen::selectedProcessButton() const {
    for (int i = kProcessButtons - 1; i >= 0; --i) {
        if (btnEquipment[i]->color() == ButtonColor::Selected) return btnEquipment[i];
    }
    return nullptr;
}

void WorkOrderListScreen::btnEquipment2_Click(int index) {
    TouchButton* pressed = btnEquipment2[index];
    for (TouchButton* button : btnEquipment2) button->setColor(ButtonColor::Unselected);
    btnFind->setColor(ButtonColor::Unselected);
    pressed->setColor(ButtonColor::Selected);

    const TouchButton* process = selectedProcessButton();
    const QString processCode = process ? process->tag() : QString();
    const QString processName = process ? process->text() : QString();
    lvFilter = {ListFilter::EquipmentAndProcess, processCode, pressed->tag()};
    lblWC_name->setText(processName + u" "_s + u"("_s + pressed->text() + u")"_s);
    lvJakup_equipcode = pressed->tag();
    lvJakup_equipname = pressed->text();
    refreshList(ListVariant::A);
}

void WorkOrderListScreen::selectProcessButtons(const QString& processCode) {
    for (TouchButton* button : btnEquipment)
        button->setColor(button->tag() == processCode ? ButtonColor::Selected : ButtonColor::Unselected);
}

void WorkOrderListScreen::selectEquipmentButtons(const QString& equipmentCode) {
    for (TouchButton* button : btnEquipment2)
        button->setColor(button->tag() == equipmentCode ? ButtonColor::Selected : ButtonColor::Unselected);
}

// The clicked row becomes the operator's choice: its process and equipment buttons light up, while the list
// and the remembered buttons stay as they were.
void WorkOrderListScreen::ss_Click(int, int row) {
    if (row < 1 || row > Spread.rowCount()) return;
    const QString processCode = Spread.TextWithColID(u"공정코드"_s, row);
    const QString equipmentCode = Spread.TextWithColID(u"설비코드"_s, row);
    selectProcessButtons(processCode);
    const TouchButton* process = selectedProcessButton();
    const QString processName = process ? process->text() : QString();

    fillEquipmentButtons(
        OrderEquipmentQuery(GetTerminalIp(), processCode, equipmentCode, Spread.TextWithColID(u"지시일자"_s, row)));
    selectEquipmentButtons(equipmentCode);
    QString equipmentName;
    for (const TouchButton* button : btnEquipment2) {
        if (button->tag() == equipmentCode && button->isVisibleTo(this)) equipmentName = button->text();
    }
    lblWC_name->setText(processName + u" "_s + u"("_s + equipmentName + u")"_s);
    btnFind->setColor(ButtonColor::Unselected);
}

void WorkOrderListScreen::btnDayReport_Click() {
    const int row = Spread.activeRow();
    const std::optional<WorkOrderStatus> state = row > 0 ? rowStatus(Spread, row) : std::nullopt;
    if (state == WorkOrderStatus::NotStarted) {
        MessageDialog::showMessage(u"미완료인 품번은 작업시작을 눌러주세요."_s, this);
        return;
    }
    if (state == WorkOrderStatus::Finished) {
        MessageDialog::showMessage(u"완료된 품번입니다."_s, this);
        return;
    }
    const bool hasRow = Spread.rowCount() > 0 && row > 0;
    const QString processCode = hasRow ? Spread.TextWithColID(u"공정코드"_s, row) : QString();
    const QString equipmentCode = hasRow ? Spread.TextWithColID(u"설비코드"_s, row) : QString();
    const QString seq = hasRow ? Spread.TextWithColID(u"지시순번"_s, row) : QString();
    const QString job = DbQueryValue(JobOfOrderQuery(seq), QString()).value_or(QString());
    emit runningJobRequested(equipmentCode, seq, processCode, job);
}

TouchButton* WorkOrderListScreen::selectedEquipmentButton() const {
    for (TouchButton* button : btnEquipment2) {
        if (button->color() == ButtonColor::Selected) return button;
    }
    return nullptr;
}

void WorkOrderListScreen::btnStart_Click() {
    const int row = Spread.activeRow();
    // Without an active row there is no order to start, as with an empty list.
    const bool hasOrder = Spread.rowCount() > 0 && row > 0;
    const std::optional<WorkOrderStatus> status = hasOrder ? rowStatus(Spread, row) : std::nullopt;
    const QString refusal = JobStartRefusal(selectedProcessButton(), hasOrder, status, selectedEquipmentButton());
    if (!refusal.isEmpty()) {
        MessageDialog::showMessage(refusal, this);
        return;
    }
    JobStartOrder order;
    order.status = status;
    order.prodNo = Spread.TextWithColID(u"작업지시번호"_s, row);
    order.seq = Spread.TextWithColID(u"지시순번"_s, row);
    order.processCode = Spread.TextWithColID(u"공정코드"_s, row);
    order.equipmentCode = Spread.TextWithColID(u"설비코드"_s, row);
    order.productCode = Spread.TextWithColID(u"제품코드"_s, row);
    order.orderQty = Spread.ValueWithColID(u"작업지시수량"_s, row).toLongLong();
    order.orderDate = Spread.TextWithColID(u"지시일자"_s, row);
    order.employeeNo = Spread.TextWithColID(u"작업자코드"_s, row);
    order.workers = Spread.ValueWithColID(u"작업인원"_s, row).toLongLong();

    // The look-up tells the operator at once; the start checks again inside its transaction, where it decides.
    const QString busy = DbQueryValue(BusyEquipmentQuery(order.equipmentCode), kCaption).value_or(QString());
    if (RefusesAnotherOrder(order.equipmentCode, busy)) {
        MessageDialog::showMessage(kEquipmentBusy, this);
        return;
    }
    const JobStart start = StartJob(DbSession::instance(), order, TerminalClock::now());
    const QString what = u"work order "_s + order.seq + u", equipment "_s + order.equipmentCode;
    LogSave(u"job start"_s, start.jobNumber, start.outcome == JobStartOutcome::Started,
            start.outcome == JobStartOutcome::EquipmentBusy ? what + u": the equipment runs another order"_s : what);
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

void WorkOrderListScreen::CancelWorkOrder() {
    const int row = Spread.activeRow();
    const bool hasOrder = Spread.rowCount() > 0 && row > 0;
    if (!hasOrder || rowStatus(Spread, row) != WorkOrderStatus::NotStarted) {
        MessageDialog::showMessage(u"이미 진행,완료 된 품번입니다."_s, this);
        return;
    }
    const DbStatement cancel = CancelWorkOrderStatement(Spread.TextWithColID(u"작업지시번호"_s, row),
                                                        Spread.TextWithColID(u"지시순번"_s, row));
    const bool cancelled = DbExecuteBatchExpect({cancel}, kScreenName, 1);
    LogSave(u"work order cancel"_s, QString(), cancelled, u"work order "_s + Spread.TextWithColID(u"지시순번"_s, row));
    if (!cancelled) {
        MessageDialog::showMessage(u"취소 실패"_s, this);
        return;
    }
    MessageDialog::showMessage(u"작업취소가 완료되었습니다."_s, this);
    refreshWholeList();
}

void WorkOrderListScreen::OpenWorkOrderEntry() {
    if (!selectedProcessButton()) {
        MessageDialog::showMessage(u"공정을 먼저 선택하십시오."_s, this);
        return;
    }
    if (!selectedEquipmentButton()) {
        MessageDialog::showMessage(u"설비를 선택해주십시오."_s, this);
        return;
    }
    if (!entryScreen_) entryScreen_ = new WorkOrderEntryScreen(this);
    entryScreen_->show();
    entryScreen_->raise();
    entryScreen_->activateWindow();
    entryScreen_->setProcessAndEquipment(lvJakup_procode, lvJakup_proname, lvJakup_equipcode, lvJakup_equipname);
}

void WorkOrderListScreen::btnExit_Click() {
    if (ExitConfirmDialog::confirmExit(this)) QApplication::exit(0);
}

void WorkOrderListScreen::tick() {
    const QDateTime now = TerminalClock::now();
    lblDate->setText(DateText(now.date()));
    lblTime->setText(now.time().toString(u"HH:mm:ss"_s));
}

void WorkOrderListScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ss->setZoom(std::min(double(width()) / kDesignWidth, double(height()) / kDesignHeight));
}

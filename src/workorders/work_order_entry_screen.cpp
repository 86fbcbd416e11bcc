#include "workorders/work_order_entry_screen.h"

#include "grid/grid_presets.h"
#include "platform/clock.h"
#include "touch/colours.h"
#include "touch/design_layout.h"
#include "platform/diagnostics.h"
#include "touch/message_dialogs.h"
#include "workorders/work_order_entry.h"

using namespace Qt::StringLiterals;

namespace {

const QString kScreenName = u"frm_S_Jakup"_s;
constexpr int kDesignWidth = Twips(18195);
constexpr int kDesignHeight = Twips(15000);

QLineEdit* field(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setStyleSheet(u"background-color: white; color: black; font-weight: bold;"_s);
    return edit;
}

QLabel* caption(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(u"background-color: %1; color: %2; font-weight: bold;"_s.arg(StyleColor(kCaptionBack),
                                                                                      StyleColor(kCaptionText)));
    return label;
}

// A long process or machine name is shown whole, its distinguishing end included: the font gives way.
void fitText(QLineEdit* edit) {
    QFont font = edit->font();
    const int room = edit->contentsRect().width() - 8;  // the box's own text margins
    while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(edit->text()) > room)
        font.setPixelSize(font.pixelSize() - 1);
    edit->setFont(font);
    edit->setCursorPosition(0);
}

}  // namespace

WorkOrderEntryScreen::WorkOrderEntryScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(kScreenName);
    setWindowTitle(u"작업등록"_s);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"frm_S_Jakup { background-color: %1; }"_s.arg(StyleColor(kDialogBackground)));
    const QSize design(kDesignWidth, kDesignHeight);
    auto* layout = new DesignLayout(this, design);
    FitToScreen(this, design, QPoint(0, 0));

    lblProcess = caption(u"lblProcess"_s, u"공 정 명"_s, this);
    lblEquipment = caption(u"lblEquipment"_s, u"설 비 명"_s, this);
    txtprocess_name = field(u"txtprocess_name"_s, this);
    txtequipment_name = field(u"txtequipment_name"_s, this);
    txtprocess_code = field(u"txtprocess_code"_s, this);
    txtequipment_code = field(u"txtequipment_code"_s, this);
    txtprocess_code->hide();
    txtequipment_code->hide();
    cmd_query0 = new QPushButton(u"조회"_s, this);
    cmd_query0->setObjectName(u"cmd_query(0)"_s);
    cmd_query0->setStyleSheet(u"background-color: %1; font-weight: bold;"_s.arg(StyleColor(kUnselectedButton)));
    ss = new GridWidget(this);
    ss->setObjectName(u"ss"_s);
    cmdSave = new QPushButton(this);
    cmdSave->setObjectName(u"cmdSave"_s);
    Command14 = new QPushButton(this);
    Command14->setObjectName(u"Command14"_s);
    for (QPushButton* picture : {cmdSave, Command14}) {
        picture->setFlat(true);
        picture->setStyleSheet(u"QPushButton { border: none; background: transparent; }"_s);
    }

    layout->place(lblProcess, QRect(20, 20, 160, 56), 26);
    layout->place(txtprocess_name, QRect(184, 20, 360, 56), 26);
    layout->place(lblEquipment, QRect(564, 20, 160, 56), 26);
    layout->place(txtequipment_name, QRect(728, 20, 300, 56), 26);
    layout->place(cmd_query0, QRect(1040, 14, 150, 68), 28);
    layout->place(ss, QRect(20, 96, design.width() - 40, 740));
    layout->place(cmdSave, QRect(design.width() - 480, 856, 220, 120));
    layout->place(Command14, QRect(design.width() - 240, 856, 220, 120));

    Spread.attach(ss);
    setupGrid();
    connect(cmd_query0, &QPushButton::clicked, this, &WorkOrderEntryScreen::lsQuery);
    connect(cmdSave, &QPushButton::clicked, this, &WorkOrderEntryScreen::cmdSave_Click);
    connect(Command14, &QPushButton::clicked, this, &QWidget::close);
    cmdSave->setIcon(SavePicture(QSize(220, 120)));
    cmdSave->setIconSize(QSize(220, 120));
    Command14->setIcon(CancelPicture(QSize(220, 120), u"닫기"_s));
    Command14->setIconSize(QSize(220, 120));
    lsQuery();
}

void WorkOrderEntryScreen::setupGrid() {
    Spread.setUp(PickerGrid(5, 55));
    Spread.setColumns({
        {.header = u"차종코드"_s, .hidden = true},
        {.header = u"차종명"_s, .width = 30, .hidden = true},
        {.header = u"product_code"_s, .hidden = true},
        {.header = u"품번"_s, .width = 50},
        {.header = u"품명"_s, .width = 60},
    });
}

void WorkOrderEntryScreen::setProcessAndEquipment(const QString& processCode, const QString& processName,
                                         const QString& equipmentCode, const QString& equipmentName) {
    txtprocess_code->setText(processCode);
    txtprocess_name->setText(processName);
    txtequipment_code->setText(equipmentCode);
    txtequipment_name->setText(equipmentName);
    fitText(txtprocess_name);
    fitText(txtequipment_name);
    lsQuery();
}

void WorkOrderEntryScreen::lsQuery() {
    Spread.bindRows(EntryProductsQuery(txtprocess_code->text(), txtequipment_code->text()), kScreenName);
}

void WorkOrderEntryScreen::cmdSave_Click() {
    const int row = Spread.activeRow();
    if (Spread.rowCount() == 0 || row < 1) {
        MessageDialog::showMessage(u"제품을 먼저 선택하십시오."_s, this);
        return;
    }
    NewWorkOrder order;
    order.processCode = txtprocess_code->text();
    order.equipmentCode = txtequipment_code->text();
    order.productCode = Spread.TextWithColID(u"product_code"_s, row);
    order.partNumber = Spread.TextWithColID(u"품번"_s, row);
    const std::optional<QString> prodNo = SaveNewWorkOrder(DbSession::instance(), order, TerminalClock::now());
    LogSave(u"work order entry"_s, QString(), prodNo.has_value(),
            u"work order "_s + prodNo.value_or(u"-"_s) + u", equipment "_s + order.equipmentCode + u", product "_s +
                order.productCode);
    if (!prodNo) {
        MessageDialog::showMessage(u"저장 실패"_s, this);
        return;
    }
    MessageDialog::showMessage(u"저장이 완료되었습니다."_s, this);
    close();
}

void WorkOrderEntryScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ss->setZoom(std::min(double(width()) / kDesignWidth, double(height()) / kDesignHeight));
    // The layout has just set the fields' fonts for the new size.
    fitText(txtprocess_name);
    fitText(txtequipment_name);
}

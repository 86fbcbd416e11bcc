/*
 * Shows the products assigned to one process on one machine and saves a work order for the row the
 * operator picks. showProductsOf keeps the two selections in process_ and machine_; listProducts
 * queries with them and saveWorkOrder writes them into the order, so list and order agree. A saved
 * order closes the window, while a missing selection or a failed save leaves it open. On a resize
 * the grid is zoomed and the two names are fitted again.
 */
#include "workorders/work_order_entry_screen.h"

#include <QLabel>
#include <QPushButton>

#include "grid/grid_presets.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "touch/colours.h"
#include "touch/design_layout.h"
#include "touch/message_dialogs.h"
#include "workorders/work_order_entry.h"

using namespace Qt::StringLiterals;

namespace {

// Names the window object and also goes with the product query as its origin.
const QString kScreenName = u"frm_S_Jakup"_s;
constexpr int kDesignWidth = Twips(18195);
constexpr int kDesignHeight = Twips(15000);

// A display box only: it takes neither typing nor focus, so its text changes through the code
// alone.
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
    // Goes down one pixel at a time until the text fits or the size reaches 8. A box 300 wide
    // without margins of its own leaves 292 for the text. The size is never raised here.
    QFont font = edit->font();
    const int room = edit->contentsRect().width() - 8;  // the box's own text margins
    while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(edit->text()) > room)
        font.setPixelSize(font.pixelSize() - 1);
    edit->setFont(font);
    // A text still too wide at size 8 then shows its beginning rather than its end.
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

    QLabel* processCaption = caption(u"lblProcess"_s, u"공 정 명"_s, this);
    QLabel* machineCaption = caption(u"lblEquipment"_s, u"설 비 명"_s, this);
    processName_ = field(u"txtprocess_name"_s, this);
    machineName_ = field(u"txtequipment_name"_s, this);
    processCode_ = field(u"txtprocess_code"_s, this);
    machineCode_ = field(u"txtequipment_code"_s, this);
    // The code boxes are filled but neither shown nor placed in the layout; queries and saves read
    // process_ and machine_ instead.
    processCode_->hide();
    machineCode_->hide();
    auto* queryButton = new QPushButton(u"조회"_s, this);
    queryButton->setObjectName(u"cmd_query(0)"_s);
    queryButton->setStyleSheet(u"background-color: %1; font-weight: bold;"_s.arg(StyleColor(kUnselectedButton)));
    gridWidget_ = new GridWidget(this);
    gridWidget_->setObjectName(u"ss"_s);
    auto* saveButton = new QPushButton(this);
    saveButton->setObjectName(u"cmdSave"_s);
    auto* closeButton = new QPushButton(this);
    closeButton->setObjectName(u"Command14"_s);
    for (QPushButton* picture : {saveButton, closeButton}) {
        picture->setFlat(true);
        picture->setStyleSheet(u"QPushButton { border: none; background: transparent; }"_s);
    }

    layout->place(processCaption, QRect(20, 20, 160, 56), 26);
    layout->place(processName_, QRect(184, 20, 360, 56), 26);
    layout->place(machineCaption, QRect(564, 20, 160, 56), 26);
    layout->place(machineName_, QRect(728, 20, 300, 56), 26);
    layout->place(queryButton, QRect(1040, 14, 150, 68), 28);
    // The grid ends at 96 + 740 = 836, which leaves 20 above the buttons at 856. Counted from the
    // right edge, save spans 480 to 260 and close 240 to 20, so the gap between them and the right
    // margin are 20 as well.
    layout->place(gridWidget_, QRect(20, 96, design.width() - 40, 740));
    layout->place(saveButton, QRect(design.width() - 480, 856, 220, 120));
    layout->place(closeButton, QRect(design.width() - 240, 856, 220, 120));

    // The order matters: the grid is attached, then its columns are declared, and only then does
    // listProducts bind rows to them.
    grid_.attach(gridWidget_);
    setupGrid();
    connect(queryButton, &QPushButton::clicked, this, &WorkOrderEntryScreen::listProducts);
    connect(saveButton, &QPushButton::clicked, this, &WorkOrderEntryScreen::saveWorkOrder);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    saveButton->setIcon(SavePicture(QSize(220, 120)));
    saveButton->setIconSize(QSize(220, 120));
    closeButton->setIcon(CancelPicture(QSize(220, 120), u"닫기"_s));
    closeButton->setIconSize(QSize(220, 120));
    // No selection has been handed over yet, so this asks with the initial codes; showProductsOf
    // lists again with the real ones.
    listProducts();
}

void WorkOrderEntryScreen::setupGrid() {
    grid_.setUp(PickerGrid(5, 55));
    // Columns are found by id, not by position. The product code must stay although it is hidden,
    // because saveWorkOrder reads it from the active row.
    grid_.setColumns({
        {.header = u"차종코드"_s, .id = EntryColumn::kCarCode, .hidden = true},
        {.header = u"차종명"_s, .id = EntryColumn::kCarName, .width = 30, .hidden = true},
        {.header = u"product_code"_s, .id = EntryColumn::kProductCode, .hidden = true},
        {.header = u"품번"_s, .id = EntryColumn::kPartNumber, .width = 50},
        {.header = u"품명"_s, .id = EntryColumn::kProductName, .width = 60, .wraps = true},
    });
}

// Both selections are stored before listProducts runs, since it takes its codes from them and not
// from arguments.
void WorkOrderEntryScreen::showProductsOf(const ProcessButton& process, const MachineButton& machine) {
    process_ = process;
    machine_ = machine;
    processCode_->setText(process.code);
    processName_->setText(process.name);
    machineCode_->setText(machine.code);
    machineName_->setText(machine.name);
    fitText(processName_);
    fitText(machineName_);
    listProducts();
}

void WorkOrderEntryScreen::listProducts() {
    grid_.bindRows(EntryProductsQuery(process_.code, machine_.code), kScreenName);
}

void WorkOrderEntryScreen::saveWorkOrder() {
    // Rows count from 1, so a smaller value means that none is active. An empty grid is refused
    // whatever the active row says.
    const int row = grid_.activeRow();
    if (grid_.rowCount() == 0 || row < 1) {
        MessageDialog::showMessage(u"제품을 먼저 선택하십시오."_s, this);
        return;
    }
    NewWorkOrder order;
    order.processCode = process_.code;
    order.equipmentCode = machine_.code;
    order.productCode = grid_.text(EntryColumn::kProductCode, row);
    order.partNumber = grid_.text(EntryColumn::kPartNumber, row);
    const std::optional<QString> prodNo = SaveNewWorkOrder(DbSession::instance(), order, TerminalClock::now());
    // Logged before either message box, so the entry does not wait for the operator to close one.
    // A failed save shows "-" as its number.
    LogSave(u"work order entry"_s, QString(), prodNo.has_value(),
            u"work order "_s + prodNo.value_or(u"-"_s) + u", equipment "_s + order.equipmentCode + u", product "_s +
                order.productCode);
    // Only a missing value is a failure. An empty number means that an earlier press had already
    // saved the order, so it is reported as saved.
    if (!prodNo) {
        MessageDialog::showMessage(u"저장 실패"_s, this);
        return;
    }
    MessageDialog::showMessage(u"저장이 완료되었습니다."_s, this);
    close();
}

void WorkOrderEntryScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The smaller ratio wins, so the grid's contents shrink enough for both directions: a window
    // at 0.5 of the design width and 0.75 of its height gives a zoom of 0.5.
    gridWidget_->setZoom(std::min(double(width()) / kDesignWidth, double(height()) / kDesignHeight));
    // The layout has just set the fields' fonts for the new size.
    fitText(processName_);
    fitText(machineName_);
}

/*
 * Builds and runs the full-screen window in which a work order's first, middle and last piece are
 * inspected. An opening goes through setSubject, which resets dates and placement and keeps the
 * subject, and then showItems, which binds the grid rows and takes the inspector from the first
 * one. A sample from the keypad or typed into the grid leads to judgeRow, which writes the row's
 * verdict, and from there to judgeInspection, which derives the overall result from the grid. save
 * collects subject, options and grid into one Record and closes the window once that is stored.
 * What is saved comes from subject_, the options, the date field and the grid; the labels merely
 * display.
 */
#include "quality/inspection_screen.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>

#include "database/tables.h"
#include "grid/grid_presets.h"
#include "keypads/inspection_keypad.h"
#include "platform/clock.h"
#include "platform/config.h"
#include "platform/diagnostics.h"
#include "quality/inspection_judging.h"
#include "quality/inspection_share.h"
#include "quality/inspector_dialog.h"
#include "touch/colours.h"
#include "touch/design_layout.h"
#include "touch/kept_dialog.h"
#include "touch/message_dialogs.h"
#include "touch/terminal_look.h"
#include "touch/touch_button.h"
#include "touch/touch_label.h"
#include "viewer/image_viewer.h"
#include "viewer/picture_placeholder.h"

using namespace Qt::StringLiterals;
using namespace Inspection;

namespace {

// The window is drawn for 1280 x 1000 and sits 8 pixels (120 twips) in from the running screen's corner.
constexpr QSize kDesign(1280, 1000);
// In design pixels; placeWindow multiplies it by the screen's scale, so a scale of 1.5 gives an
// inset of 12.
constexpr int kInset = 8;

// A field is 50 high in steps of 54, which leaves a gap of 4 between rows. The fifth row, row 4,
// starts at 70 + 4 * 54 = 286 and ends at 336, just above the grid at 344. A sixth row would run
// into the grid.
constexpr int kFieldTop = 70;
constexpr int kFieldHeight = 50;
constexpr int kFieldStep = 54;
constexpr int kCaptionWidth = 170;
constexpr int kFieldFontPixels = 24;

const QString kSaved = u"저장이 완료되었습니다."_s;
const QString kSaveFailed = u"저장 실패"_s;
const QString kStoredUnderAnotherStandard = u"이 검사는 다른 기준서로 저장되어 있습니다.\n화면을 닫고 다시 여십시오."_s;

// Rows count from 0: row 3 starts at 70 + 3 * 54 = 232.
QRect fieldRow(int row, int left, int width) {
    return QRect(left, kFieldTop + row * kFieldStep, width, kFieldHeight);
}

QDateEdit* dateField(const QString& name, QWidget* parent) {
    auto* field = new QDateEdit(TerminalClock::today(), parent);
    field->setObjectName(name);
    field->setDisplayFormat(u"yyyy-MM-dd"_s);
    field->setCalendarPopup(true);
    field->setAlignment(Qt::AlignCenter);
    // Disabled, so a touch cannot change the date; startOpening sets it again for each opening.
    field->setEnabled(false);
    // The sheet draws the whole field, frame included. Left to the style, the frame's picture would be kept in
    // the process-wide pixmap cache under this field's own palette, which no later screen shares: every opening
    // would leave its pictures behind. The field never opens its calendar, so it shows no drop-down button.
    field->setStyleSheet(
        u"QDateEdit { color: black; background-color: %1; font-weight: bold; border: 1px solid %2; }"
        u" QDateEdit::drop-down { width: 0px; border: none; }"_s.arg(StyleColor(kValueBack), StyleColor(kValueBorder)));
    return field;
}

// An option of the bottom bar: the whole box, mark and caption, answers a finger, and the chosen one stands out
// in the title's yellow inside a thick blue frame.
class FingerOption : public QRadioButton {
  public:
    using QRadioButton::QRadioButton;

  protected:
    // The base class answers only within the area the style gives to the mark and its caption; the
    // whole rectangle makes the padding and the empty rest of the box count too.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// The input-complete mark: a touch selects it as it selects any option, but never clears it, so that one stray
// touch cannot save a complete inspection as incomplete. The refresh still sets and clears it from what is stored.
class SelectOnlyOption : public FingerOption {
  public:
    using FingerOption::FingerOption;

  protected:
    // buildBottomBar switches auto-exclusion off for this option, and the inherited step would
    // then toggle it, clearing the mark at a second touch. Calls of setChecked from code do not
    // pass through here, which is how showItems can still clear it.
    void nextCheckState() override { setChecked(true); }
};

// The option's class is a template parameter, so that the input-complete mark shares the look of
// the verdict pair and differs just in how it answers a touch.
template <typename Option = FingerOption>
Option* option(const QString& name, const QString& caption, const QString& color, QWidget* parent) {
    auto* button = new Option(caption, parent);
    button->setObjectName(name);
    button->setStyleSheet(
        u"QRadioButton { color: %1; font-weight: bold; background-color: %2; border: 2px solid %3;"
        u" border-radius: 8px; padding-left: 10px; }"
        u" QRadioButton:checked { background-color: %4; border: 5px solid %5; }"
        u" QRadioButton::indicator { width: 32px; height: 32px; }"_s.arg(
            color, StyleColor(kValueBack), StyleColor(kValueBorder), StyleColor(kTitleText),
            StyleColor(kPressedBorder)));
    return button;
}

}  // namespace

// The order matters: buildControls places its widgets in layout_ and creates the grid and the
// clock, spread_ needs that grid before setUpColumns can describe columns, and tick writes to the
// clock's labels.
InspectionScreen::InspectionScreen(QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(u"frm_S_jajutest"_s);
    setWindowTitle(Inspection::kCaption);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"frm_S_jajutest { background-color: %1; }"_s.arg(StyleColor(kScreenBackground)));
    setFont(QFont(kUiFontFamily));
    layout_ = new DesignLayout(this, kDesign);
    placeWindow();
    buildControls();

    spread_.attach(ss);
    setUpColumns();

    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(u"Timer1"_s);
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, &InspectionScreen::tick);
    tick();
}

// The clock runs while the screen is shown.
void InspectionScreen::showEvent(QShowEvent* event) {
    // The timer first fires after a full second; without this call the window would show the time
    // at which it was last updated until then.
    tick();
    clockTimer_->start();
    QWidget::showEvent(event);
}

void InspectionScreen::hideEvent(QHideEvent* event) {
    clockTimer_->stop();
    // The picture viewer is created on the first touch of the picture, so it may not exist yet. It
    // is hidden along with the screen so that it does not stay behind alone.
    if (viewer_) viewer_->hide();
    QWidget::hideEvent(event);
}

void InspectionScreen::placeWindow() {
    // Like the running screen it covers, it takes the whole screen apart from the inset at the top and left.
    const int inset = int(kInset * ScreenScale(this));
    // Only the left and top edges move; right and bottom stay at the screen's edge. With an inset
    // of 8, an area of 1280 x 1024 gives a window of 1272 x 1016.
    setGeometry(ScreenArea(this).adjusted(inset, inset, 0, 0));
}

void InspectionScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The grid has one zoom for both directions, so the smaller factor is taken: 1.5 across and
    // 1.08 down give 1.08. The constructor places the window before the grid is created, hence the
    // check for null.
    if (ss) ss->setZoom(std::min(layout_->scaleX(), layout_->scaleY()));
}

// Splits the area into a caption of fixed width and the value, 2 pixels apart. A half-width field
// of 484 at left 4 has its caption from 4 to 174 and its value from 176, 312 wide.
void InspectionScreen::addField(const QString& caption, QWidget* value, QRect area) {
    auto* captionBox = new QLabel(caption, this);
    // The caption's name derives from the value's, so the value must have its object name before
    // it is passed in.
    captionBox->setObjectName(u"cap_"_s + value->objectName());
    captionBox->setAlignment(Qt::AlignCenter);
    captionBox->setStyleSheet(u"background-color: %1; color: %2; font-weight: bold;"_s.arg(StyleColor(kCaptionBack),
                                                                                           StyleColor(kCaptionText)));
    // Date fields are no labels and keep the sheet dateField gave them. Among the labels, one that
    // answers a touch gets the colour of an editable cell, which tells the user where to press.
    if (auto* label = qobject_cast<QLabel*>(value)) {
        label->setAlignment(Qt::AlignCenter);
        const bool touch = qobject_cast<TouchLabel*>(value) != nullptr;
        label->setStyleSheet(u"background-color: %1; color: black; font-weight: bold; border: 1px solid %2;"_s.arg(
            StyleColor(touch ? kEditableCell : kValueBack), StyleColor(kValueBorder)));
    }
    layout_->place(captionBox, QRect(area.left(), area.top(), kCaptionWidth, area.height()), kFieldFontPixels);
    layout_->place(value,
                   QRect(area.left() + kCaptionWidth + 2, area.top(), area.width() - kCaptionWidth - 2, area.height()),
                   kFieldFontPixels);
}

// Holds a text under an object name without showing it. The explicit hide keeps the label
// invisible when the window is shown, since Qt shows a child along with its parent unless it was
// hidden explicitly.
QLabel* InspectionScreen::hiddenCarrier(const QString& name) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->hide();
    return label;
}

void InspectionScreen::buildControls() {
    auto* title = new QLabel(Inspection::kCaption, this);
    title->setObjectName(u"lblTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(
        u"color: %1; background-color: %2; font-weight: bold;"_s.arg(StyleColor(kTitleText), StyleColor(kTitleBand)));
    layout_->place(title, QRect(4, 4, 400, 56), 32);
    clock_.emplace(this, ScreenClock::Look::OnScreen);
    layout_->place(clock_->date(), QRect(880, 4, 220, 56), 29);
    layout_->place(clock_->time(), QRect(1104, 4, 172, 56), 29);

    buildFields();

    ss = new GridWidget(this);
    ss->setObjectName(u"ss"_s);
    layout_->place(ss, QRect(4, 344, 1272, 552));
    // Click opens the keypad, while Change covers values entered in a cell directly; both lead to
    // judgeRow.
    connect(ss, &GridWidget::Click, this, &InspectionScreen::enterSampleOnKeypad);
    connect(ss, &GridWidget::Change, this, &InspectionScreen::judgeChangedSample);

    buildBottomBar();
    // On a low screen the inspector's field and the bottom bar stay a finger high and the items give way.
    layout_->setBands(
        {0, kFieldTop - 4, kFieldTop - 4 + kFieldStep, kFieldTop - 4 + 2 * kFieldStep, kFieldTop - 4 + 3 * kFieldStep,
         kFieldTop - 4 + 4 * kFieldStep, kFieldTop - 4 + 5 * kFieldStep, 900, kDesign.height()},
        kFieldTop - 4 + 5 * kFieldStep);

    lblproduct_code = hiddenCarrier(u"lblproduct_code"_s);
    lblemployee_no = hiddenCarrier(u"lblemployee_no"_s);
    lblipha_su = hiddenCarrier(u"lblipha_su"_s);
    lblcar_name = hiddenCarrier(u"lblcar_name"_s);
    lblstandard = hiddenCarrier(u"lblstandard"_s);
    lblJisi_Cnt = hiddenCarrier(u"lblJisi_Cnt"_s);
}

void InspectionScreen::buildFields() {
    const auto value = [this](const QString& name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        return label;
    };
    // Both halves and the whole-width field end on the same edge: 494 + 484 = 4 + 974 = 978. The
    // picture starts to the right of it.
    constexpr int left = 4;
    constexpr int right = 494;
    constexpr int half = 484;
    constexpr int whole = 974;

    dtpSt_date = dateField(u"dtpSt_date"_s, this);
    addField(u"작업일자"_s, dtpSt_date, fieldRow(0, left, half));
    lbl_seq = value(u"lbl_seq"_s);
    addField(u"작업번호"_s, lbl_seq, fieldRow(0, right, half));
    lblpumbun = value(u"lblpumbun"_s);
    addField(u"품    번"_s, lblpumbun, fieldRow(1, left, half));
    lbl_jaju_num = value(u"lbl_jaju_num"_s);
    addField(u"초중종검사번호"_s, lbl_jaju_num, fieldRow(1, right, half));
    lblproduct_name = value(u"lblproduct_name"_s);
    addField(u"품    명"_s, lblproduct_name, fieldRow(2, left, whole));
    lbltest_num = value(u"lbltest_num"_s);
    addField(u"기준서번호"_s, lbltest_num, fieldRow(3, left, half));
    dtptest_date = dateField(u"dtptest_date"_s, this);
    addField(u"검사일"_s, dtptest_date, fieldRow(3, right, half));
    lbl_employee = new TouchLabel(u"lbl_employee"_s, this);
    addField(u"검사자"_s, lbl_employee, fieldRow(4, left, half));
    lbljuya = value(u"lbljuya"_s);
    addField(u"주/야"_s, lbljuya, fieldRow(4, right, half));
    connect(lbl_employee, &TouchLabel::clicked, this, &InspectionScreen::chooseInspector);

    // 3885 x 3240 twips, the placeholder drawn at twice the size so that it stays sharp when scaled up.
    imgProduct = new TouchLabel(u"imgProduct"_s, this);
    // At 15 twips to a pixel the label measures 259 x 216 in the design and its pixmap 518 x 432;
    // scaled contents fit the pixmap to whatever size the layout gives the label.
    imgProduct->setScaledContents(true);
    imgProduct->setPixmap(ProductPicturePlaceholder(QSize(2 * Twips(3885), 2 * Twips(3240))));
    layout_->placeTwips(imgProduct, 15195, 1050, 3885, 3240);
    connect(imgProduct, &TouchLabel::clicked, this, &InspectionScreen::showProductPicture);
}

void InspectionScreen::buildBottomBar() {
    optPass = option(u"optPass"_s, u" 합  격"_s, u"black"_s, this);
    optNotpass = option(u"optNotpass"_s, u" 불 합 격"_s, StyleColor(kFailText), this);
    optCheck = option<SelectOnlyOption>(u"optCheck"_s, u"입력완료"_s, u"black"_s, this);
    // The verdict pair excludes each other; the input-complete mark stands on its own.
    auto* verdict = new QButtonGroup(this);
    // A button group is exclusive by default: checking one option clears the other, and the
    // checked one cannot be cleared by itself. Code that changes the verdict therefore checks the
    // option it wants instead of unchecking the other.
    verdict->addButton(optPass);
    verdict->addButton(optNotpass);
    optCheck->setAutoExclusive(false);
    optPass->setChecked(true);
    layout_->place(optPass, QRect(8, 908, 230, 84), 30);
    layout_->place(optNotpass, QRect(246, 908, 250, 84), 30);
    layout_->place(optCheck, QRect(504, 908, 250, 84), 30);

    auto* saveKey = new TouchButton(u"btn_Savejaju"_s, u"등     록"_s, this);
    auto* exitKey = new TouchButton(u"btnExit"_s, u"취      소"_s, this);
    layout_->place(saveKey, QRect(820, 904, 224, 90), 32);
    layout_->place(exitKey, QRect(1052, 904, 224, 90), 32);
    connect(saveKey, &QPushButton::clicked, this, &InspectionScreen::save);
    // Closes without saving; entries made since the opening are not written.
    connect(exitKey, &QPushButton::clicked, this, &QWidget::close);
}

// The column numbers follow the order in which ItemsQuery names its columns. isSampleColumn relies
// on x1 to x9 and the check column standing side by side, at 11 to 19 and 20, so a column inserted
// between them would be taken for a sample.
void InspectionScreen::setUpColumns() {
    spread_.setUp({.columns = 25, .rowHeight = 40, .fontSize = 15, .bold = false, .headerRows = 2});
    // Text cells of up to 60 characters, captioned in the second header row, under the group headings.
    const auto column = [&](int col, GridColumn c) {
        c.maxLength = 60;
        c.headerRow = GridAddress::HeaderRow2;
        spread_.setColumn(col, c);
    };
    constexpr int centre = GridAlign::Centre;
    column(1, {.header = kItemNumber.text(), .width = 20, .hidden = true});
    column(2, {.header = kItemType.text(), .width = 12, .wraps = true});
    column(3, {.header = kItemCode.text(), .width = 10, .align = centre, .hidden = true});
    column(4, {.header = kItemName.text(), .width = 15, .wraps = true});
    column(5, {.header = kSpec.text(), .width = 25, .multiLine = true});
    column(6, {.header = kSpecMin.text(), .width = 7, .align = centre});
    column(7, {.header = kSpecMax.text(), .width = 7, .align = centre});
    column(8, {.header = kUnit.text(), .width = 5, .align = centre});
    column(9, {.header = kGauge.text(), .width = 6, .align = centre, .hidden = true});
    column(10, {.header = kSampleCount.text(), .width = 8, .align = centre});
    // Nine samples in three rounds; only the first round (first, middle and last piece) is shown.
    for (int i = 0; i < 9; ++i) {
        // The captions repeat in each round, so the id is what tells the samples apart. For i = 4
        // this is column 15, captioned 2회, with the id x5, and hidden as part of the second round.
        column(11 + i, {.header = u"%1회"_s.arg(i % 3 + 1),
                        .id = kSamples[i],
                        .width = i < 3 ? 15 : 7,
                        .align = centre,
                        .hidden = i >= 3,
                        .locked = false});
    }
    column(20, {.header = kCheck.text(), .width = 15, .align = centre, .hidden = true, .locked = false});
    column(21, {.header = kVerdict.text(), .width = 8, .align = centre});
    column(22, {.header = kRemark.text(), .width = 13, .align = centre, .hidden = true, .locked = false});
    column(23, {.header = kInspectorNumber.text(), .width = 13, .align = centre, .hidden = true, .locked = false});
    column(24, {.header = kInputComplete.text(), .width = 13, .align = centre, .hidden = true, .locked = false});
    column(25, {.header = kInspectorName.text(), .width = 13, .align = centre, .hidden = true, .locked = false});

    const auto span = [&](int col, int cols, const QString& text, int rows) {
        spread_.spanCells(col, cols, text, GridAddress::HeaderRow1, rows);
    };
    // The first header row carries the headings. One that spans two rows takes the place of the
    // column's own caption, as 초물 does over 1회 in column 11; one that spans a single row leaves
    // the captions below it visible.
    span(GridAddress::RowHeader, 1, QString(), 2);
    span(2, 3, u"검사항목"_s, 1);
    span(5, 4, u"SPEC"_s, 1);
    span(9, 1, u"검사구"_s, 2);
    span(10, 1, u"시료수"_s, 2);
    span(11, 1, u"초물"_s, 2);
    span(12, 1, u"중물"_s, 2);
    span(13, 1, u"종물"_s, 2);
    span(20, 1, u"검사확인"_s, 2);
    span(21, 1, kVerdict.text(), 2);
    span(22, 1, u"비고"_s, 2);
    ss->setZoom(std::min(layout_->scaleX(), layout_->scaleY()));
}

void InspectionScreen::startOpening() {
    // The office's tools expect the share mapped whenever an inspection opens, as each opening always did.
    MapInspectionShare(Config());
    // A screen that changed size since the last opening is covered again.
    placeWindow();
    const QDate today = TerminalClock::today();
    // Both fields take the same reading of the clock, so they agree even when the opening falls on
    // midnight.
    dtpSt_date->setDate(today);
    dtptest_date->setDate(today);
    if (viewer_) viewer_->hide();
}

// First step of an opening, to be followed by showItems. record reads subject_ and not these
// labels, so a later change to a value that is to be saved has to reach subject_ as well, as
// setInspector does.
void InspectionScreen::setSubject(const Subject& subject) {
    startOpening();
    subject_ = subject;
    lbl_seq->setText(subject.seq);
    lblipha_su->setText(QString::number(subject.inspectedQty));
    lbltest_num->setText(subject.standardNumber);
    lblproduct_code->setText(subject.productCode);
    lbljuya->setText(subject.shift);
    lbl_jaju_num->setText(subject.number);
    setInspector({subject.inspectorNo, subject.inspectorName});
}

// The job's query names no car or standard: the inspection shows them empty.
void InspectionScreen::showJobFields(const RunningJob::Job& job) {
    lblpumbun->setText(job.partNumber);
    lblcar_name->clear();
    lblproduct_name->setText(job.productName);
    lblstandard->clear();
    lblJisi_Cnt->setText(QString::number(job.remaining));
}

// Sets the result an opening starts with. It holds until the user picks the other option or
// judgeInspection runs after a sample has changed.
void InspectionScreen::presetVerdict(bool passes) {
    (passes ? optPass : optNotpass)->setChecked(true);
}

// Keeps subject_ and the labels in step, so that the inspector shown is the one whose number
// record saves. Opening, loading the items and choosing in the dialog all come through here.
void InspectionScreen::setInspector(const Inspector& inspector) {
    subject_.inspectorNo = inspector.number;
    subject_.inspectorName = inspector.name;
    lblemployee_no->setText(inspector.number);
    lbl_employee->setText(inspector.name);
}

void InspectionScreen::showItems(const DbResult& items, const DbResult& inspectors) {
    ss->suspendRedraw();
    // The old rows are dropped before the new ones are bound, and drawing is suspended meanwhile
    // so that the empty grid in between is not painted.
    ss->setRowCount(0);
    ss->bindRows(items.rows());
    ss->resumeRedraw();
    // Kept for chooseInspector, which fills its dialog from this list without another query.
    inspectors_ = inspectors;
    // The inspector and the input-complete mark as the items' first row holds them.
    setInspector({spread_.text(kInspectorNumber, 1), spread_.text(kInspectorName, 1)});
    // The mark is cleared here when the first row does not hold the complete code, so it does not
    // carry over from the inspection shown before.
    optCheck->setChecked(spread_.text(kInputComplete, 1) == Code::InputComplete);
}

void InspectionScreen::tick() {
    // Date and time come from one reading, so they cannot disagree at midnight.
    const QDateTime now = TerminalClock::now();
    clock_->show(DateText(now.date()), now);
}

// The range runs from x1 to the given column, inclusive: up to kCheck it covers columns 11 to 20,
// up to kSamples[8] columns 11 to 19.
bool InspectionScreen::isSampleColumn(int col, ColumnId last) const {
    return col >= spread_.column(kSamples[0]) && col <= spread_.column(last);
}

// The keypad serves the samples and the check column after them.
void InspectionScreen::enterSampleOnKeypad(int col, int row) {
    // Rows count from 1, so a touch on a header or below the last row opens no keypad.
    if (row < 1 || row > spread_.rowCount() || !isSampleColumn(col, kCheck)) return;
    // An empty answer leaves the cell as it was, so the keypad can replace a value but not erase
    // it.
    const QString value = InspectionKeypad::ask(this);
    if (value.isEmpty()) return;
    // A keyboard can type more into the keypad's display than a cell holds.
    const int maxLength = ss->maxLength(col, row);
    ss->setText(col, row, maxLength > 0 ? value.left(maxLength) : value);
    // Judged directly, without relying on the grid to report a text set from code. An entry in the
    // check column comes here too and leads to the same verdict, since that column is not among
    // the samples judged.
    judgeRow(row);
}

// The row check keeps header cells out. The verdict column, 21, lies outside the range, so
// judgeRow writing its verdict cannot lead back here and start the judging again.
void InspectionScreen::judgeChangedSample(int col, int row) {
    if (row >= 1 && isSampleColumn(col, kSamples[8])) judgeRow(row);
}

// Judges a row by its first round, x1 to x3, against MIN and MAX, which are passed on as the
// grid's text. The verdict must be in the grid before judgeInspection runs, because that reads it
// back from there.
void InspectionScreen::judgeRow(int row) {
    std::array<QString, 3> samples;
    for (int i = 0; i < 3; ++i) samples[i] = spread_.text(kSamples[i], row);
    const InspectionJudging::RowJudgement judgement =
        InspectionJudging::JudgeRow(samples, spread_.text(kSpecMin, row), spread_.text(kSpecMax, row));
    spread_.setText(kVerdict, row, InspectionJudging::VerdictText(judgement));
    // Both colours are set explicitly, so a verdict or sample that was red turns back to normal
    // once the value is corrected.
    spread_.setForeColor(spread_.column(kVerdict), row, judgement.fails ? kFailText : kValueText);
    for (int i = 0; i < 3; ++i)
        spread_.setForeColor(spread_.column(kSamples[i]), row, judgement.red[i] ? kFailText : kValueText);

    // The mark concerns the grid alone; record takes the rows whether they are marked or not.
    int key = 0;
    spread_.markRowChanged(key, row);
    judgeInspection();
}

// Starts afresh from all rows after each judged row. Rows untouched since loading count with the
// verdict text they were loaded with. The result replaces a pass or fail picked by hand, so a
// manual choice has to come after the last sample.
void InspectionScreen::judgeInspection() {
    QList<std::array<QString, 3>> samples;
    QStringList verdicts;
    for (int row = 1; row <= spread_.rowCount(); ++row) {
        std::array<QString, 3>& rowSamples = samples.emplace_back();
        for (int i = 0; i < 3; ++i) rowSamples[i] = spread_.text(kSamples[i], row);
        verdicts.append(spread_.text(kVerdict, row));
    }
    // Once complete the mark stays, also when a value is cleared later.
    if (InspectionJudging::InputComplete(samples)) optCheck->setChecked(true);
    (InspectionJudging::InspectionPasses(verdicts) ? optPass : optNotpass)->setChecked(true);
}

void InspectionScreen::chooseInspector() {
    InspectorDialog* dialog = KeptDialog<InspectorDialog>(this, [this] { return new InspectorDialog(this); });
    // Refilled each time, so the dialog offers the inspectors of the current opening. Leaving it
    // without accepting keeps the present inspector.
    dialog->refill(inspectors_);
    if (dialog->exec() == QDialog::Accepted) setInspector(dialog->chosen());
}

void InspectionScreen::showProductPicture() {
    // Created on the first touch and reused afterwards; startOpening and hideEvent hide it again.
    if (!viewer_) viewer_ = new ImageViewer(this);
    viewer_->ShowImage(imgProduct->pixmap());
}

// Takes a copy of the inspection as it stands, without changing the screen. With no rows in the
// grid the item list is empty.
Record InspectionScreen::record() const {
    Record record;
    record.productCode = subject_.productCode;
    record.seq = subject_.seq;
    // The standard given at the opening. Save compares it with the one the shift's inspection is
    // stored under and refuses when they differ.
    record.standardNumber = subject_.standardNumber;
    record.number = subject_.number;
    record.inspectorNo = subject_.inspectorNo;
    record.inspectedQty = subject_.inspectedQty;
    // 주간 gives 1; every other caption, an empty one included, gives 0.
    record.shiftCode = ShiftCode(subject_.shift);
    record.inputComplete = optCheck->isChecked();
    record.passed = optPass->isChecked();
    // The day of the opening: a screen opened before midnight and saved after it still records the
    // earlier day, while Save receives the current time separately.
    record.date = dtptest_date->date();
    for (int row = 1; row <= spread_.rowCount(); ++row) {
        Item item;
        item.testNumSub = spread_.text(kItemNumber, row);
        // All nine samples go along, although just the first three are shown and judged; the
        // hidden rounds thus return with the values the grid holds for them.
        for (int i = 0; i < 9; ++i) item.samples[i] = spread_.text(kSamples[i], row);
        item.check = spread_.text(kCheck, row);
        item.verdict = spread_.text(kVerdict, row);
        item.remark = spread_.text(kRemark, row);
        record.items.append(item);
    }
    return record;
}

void InspectionScreen::save() {
    // One copy serves both the save and the log entry, so the log describes exactly what was
    // handed to Save.
    const Record inspection = record();
    const SaveOutcome outcome = Save(DbSession::instance(), inspection, TerminalClock::now());
    // When there was nothing to save, no entry is logged and no message appears; the screen simply
    // stays open.
    if (outcome != SaveOutcome::NothingToSave) {
        QString detail = u"work order "_s + inspection.seq + u", product "_s + inspection.productCode + u", shift "_s +
                         QString::number(inspection.shiftCode);
        if (outcome == SaveOutcome::NumberingFailed) detail += u": numbering failed"_s;
        if (outcome == SaveOutcome::StoredUnderAnotherStandard)
            detail += u": stored under another standard meanwhile"_s;
        // Logged before the message is shown, so the entry does not wait for the user to answer.
        // Only Saved counts as success; two of the failures add their cause to the detail.
        LogSave(u"inspection save"_s, QString(), outcome == SaveOutcome::Saved, detail);
    }
    switch (outcome) {
        case SaveOutcome::NothingToSave:
            return;
        case SaveOutcome::Saved:
            MessageDialog::showMessage(kSaved, this);
            // Saved is the one outcome that closes the window, which through hideEvent also stops
            // the clock and hides the viewer.
            close();
            return;
        case SaveOutcome::StoredUnderAnotherStandard:
            // Another terminal saved this shift meanwhile; opened again, the screen shows that inspection.
            MessageDialog::showMessage(kStoredUnderAnotherStandard, this);
            // The window stays open, but trying again from here would send the same standard
            // number and be refused again while that inspection is stored; a new opening is
            // needed.
            return;
        case SaveOutcome::NumberingFailed:
        case SaveOutcome::Failed:
            // Every entry stays on the screen for another try.
            MessageDialog::showMessage(kSaveFailed, this);
            return;
    }
}

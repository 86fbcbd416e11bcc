/*
 * Builds the touch dialogs that pick a job's worker or take a typed time. Both kinds are filled
 * through refill(), which their constructors also call, so a dialog kept for a later touch starts
 * out like a new one. Controls are placed by design rectangle, and the picture buttons lead to
 * save() or reject(). save() stores its result in chosen_ before it calls accept(), so the caller
 * can read it once the dialog has closed. The worker is written to the database before closing,
 * while a time is just handed to the caller.
 */
#include "running/worker_dialogs.h"

#include <QApplication>
#include <QShowEvent>
#include <algorithm>

#include "database/db_session.h"
#include "grid/grid_presets.h"
#include "platform/diagnostics.h"
#include "platform/notifier.h"
#include "running/time_entry.h"
#include "running/worker_entry.h"
#include "touch/colours.h"
#include "touch/design_layout.h"
#include "touch/message_dialogs.h"
#include "touch/terminal_look.h"

using namespace Qt::StringLiterals;

namespace {

// At 15 twips a pixel these are 587 x 764 and 582 x 536, the space the rectangles below are laid
// out in. The employee grid ends at 12 + 563 = 575, which leaves the same margin of 12 on the
// right as on the left.
constexpr QSize kEmployeeSize(Twips(8805), Twips(11460));
constexpr QSize kTimeSize(Twips(8730), Twips(8040));

// The frameless window has no title bar to close it by, so each dialog needs its own cancel
// button. A window title is still set by the callers, as WorkerDialog::save() passes it to
// DbExecute.
void setupDialog(QDialog* dialog, const QString& name) {
    dialog->setObjectName(name);
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setModal(true);
    dialog->setFont(QFont(kUiFontFamily));
    // A style sheet above the dialog (the running screen has one) replaces inherited fonts by the
    // application's; family and weight are therefore given here as well. Every text here is bold.
    dialog->setStyleSheet(
        u"QLabel, QPushButton, QLineEdit { font-family: \"%1\"; font-weight: bold; }"_s.arg(kUiFontFamily));
}

// Changes one role in a copy of the widget's palette, so its other colours stay as they were.
void fillBackground(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QLabel* boxLabel(const QString& name, const QString& text, const QString& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    return label;
}

// Neither picture button may become the dialog's default: Enter in a filter box must not save.
QPushButton* pictureButton(const QString& name, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    // Without focus on the button, a touch leaves the cursor in the field being typed in.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setFlat(true);
    button->setStyleSheet(u"QPushButton { border: none; background: transparent; }"_s);
    return button;
}

// The pictures are made for the size a button has at that moment, so this runs from showEvent()
// and not while the controls are still being placed.
void paintPictures(QPushButton* confirm, QPushButton* cancel) {
    confirm->setIcon(ConfirmPicture(confirm->size()));
    confirm->setIconSize(confirm->size());
    cancel->setIcon(CancelPicture(cancel->size()));
    cancel->setIconSize(cancel->size());
}

}  // namespace

// The order matters: buildControls() places into layout_, the grid view must exist before it is
// attached, and the columns must be declared before refill() binds the first rows to them.
WorkerDialog::WorkerDialog(const std::optional<RunningJob::Job>& job, QWidget* parent) : QDialog(parent) {
    setupDialog(this, u"frm_S_employee"_s);
    setWindowTitle(u"작업자 선택"_s);
    fillBackground(this, QApplication::palette().color(QPalette::ToolTipBase));
    layout_ = new DesignLayout(this, kEmployeeSize);
    buildControls();
    FitForFingers(this, *layout_, kEmployeeSize);
    employeeGrid_.attach(employeeView_);
    declareGrid();
    employeeView_->setZoom(ScreenScale(this));
    refill(job);
}

// The employees are listed anew: the office may have added one since the last touch.
void WorkerDialog::refill(const std::optional<RunningJob::Job>& job) {
    // An empty number stands for "no job", which save() tests before it writes anything.
    jobNumber_ = job ? job->jobNumber : QString();
    chosen_.reset();
    saved_ = false;
    // Both filters are emptied before the query runs, because listEmployees() reads them; the
    // other way round, the list would still be narrowed by the last search.
    txtemployee_name->clear();
    txtemployee_no->clear();
    listEmployees();
}

void WorkerDialog::buildControls() {
    const QString captionStyle = u"background-color: %1; color: black; border: 1px solid %2;"_s.arg(
        StyleColor(kSearchCaptionBack), StyleColor(kValueBorder));
    lblName_caption = boxLabel(u"lblName_caption"_s, u"작 업 자"_s, captionStyle, this);
    lblNo_caption = boxLabel(u"lblNo_caption"_s, u"사     번"_s, captionStyle, this);
    txtemployee_name = new QLineEdit(this);
    txtemployee_name->setObjectName(u"txtemployee_name"_s);
    txtemployee_no = new QLineEdit(this);
    txtemployee_no->setObjectName(u"txtemployee_no"_s);
    cmd_query[0] = new TouchButton(u"cmd_query(0)"_s, u"조회"_s, this);
    // Enter in a filter box already searches through returnPressed; as the dialog's default, this
    // button would be clicked by the same key and search a second time.
    cmd_query[0]->setAutoDefault(false);
    employeeView_ = new GridWidget(this);
    employeeView_->setObjectName(u"ss"_s);
    cmdSave = pictureButton(u"cmdSave"_s, this);
    Command14 = pictureButton(u"Command14"_s, this);

    // 14.25 pt captions, as 19 pixels of the 96 dpi design screen.
    layout_->place(lblName_caption, QRect(12, 12, 150, 52), 19);
    layout_->place(txtemployee_name, QRect(168, 12, 270, 52), 22);
    layout_->place(lblNo_caption, QRect(12, 72, 150, 52), 19);
    layout_->place(txtemployee_no, QRect(168, 72, 270, 52), 22);
    layout_->place(cmd_query[0], QRect(446, 12, 129, 112), 26);
    layout_->place(employeeView_, QRect(12, 136, 563, 500));
    layout_->place(cmdSave, QRect(12, 650, 276, 102));
    layout_->place(Command14, QRect(299, 650, 276, 102));

    // The button and Enter in either box run the same search, which reads both boxes, so it makes
    // no difference where the operator was typing.
    connect(cmd_query[0], &QPushButton::clicked, this, &WorkerDialog::listEmployees);
    connect(txtemployee_name, &QLineEdit::returnPressed, this, &WorkerDialog::listEmployees);
    connect(txtemployee_no, &QLineEdit::returnPressed, this, &WorkerDialog::listEmployees);
    connect(cmdSave, &QPushButton::clicked, this, &WorkerDialog::save);
    connect(Command14, &QPushButton::clicked, this, &QDialog::reject);
}

void WorkerDialog::declareGrid() {
    using namespace WorkerEntry;
    // In the order of the employee query, whose rows are bound by position.
    employeeGrid_.setUp(PickerGrid(3, 45));
    // The idx column has to stay declared although it is hidden: without it, each value would land
    // one column too far to the right, with idx shown as the employee number.
    employeeGrid_.setColumns({
        {.header = u"idx"_s, .id = kEmployeeIdx, .hidden = true},
        {.header = u"사번"_s, .id = kEmployeeNo, .width = 25, .align = GridAlign::Centre},
        {.header = u"작업자명"_s, .id = kEmployeeName, .width = 25, .align = GridAlign::Centre, .wraps = true},
    });
}

// The first employee is the active row once the list fills, so confirming without a touch takes it.
void WorkerDialog::listEmployees() {
    const DbStatement employees = WorkerEntry::EmployeeQuery(txtemployee_name->text(), txtemployee_no->text());
    // Grid rows count from 1, as the range check in save() also assumes; an empty result has no
    // row to activate.
    if (employeeGrid_.bindRows(employees, objectName()) > 0)
        employeeGrid_.setActiveCell(employeeGrid_.column(WorkerEntry::kEmployeeName), 1);
}

// Ends in one of three ways: closed without a choice when there is no job, left open when no row
// is active, or closed with chosen_ set once a write has been tried.
void WorkerDialog::save() {
    // Without a job shown there is no row to give the worker to.
    if (jobNumber_.isEmpty()) {
        // Closes like the cancel button, so chosen_ stays empty and the caller sees no change.
        reject();
        return;
    }
    // Without a chosen employee the job keeps its worker; the operator may search again or close.
    const int row = employeeGrid_.activeRow();
    // Also covers a search that found nobody: rowCount() is then 0 and no row number can pass.
    if (row < 1 || row > employeeGrid_.rowCount()) return;
    const WorkerEntry::Worker worker{employeeGrid_.text(WorkerEntry::kEmployeeName, row),
                                     employeeGrid_.text(WorkerEntry::kEmployeeNo, row)};
    // The job's row is found by its number and only the employee number is written to it; the name
    // travels in chosen_ for the caller.
    const bool saved = DbExecute(WorkerEntry::SaveWorker(jobNumber_, worker.number), windowTitle());
    LogSave(u"worker change"_s, jobNumber_, saved, u"worker "_s + worker.number);
    if (!saved) MessageDialog::showMessage(u"저장 실패"_s, this);
    // Taken even when the save failed: the job end writes the worker again.
    chosen_ = worker;
    // Tells the caller whether the database holds the choice too, since accept() follows in both
    // cases.
    saved_ = saved;
    accept();
}

void WorkerDialog::showEvent(QShowEvent* event) {
    paintPictures(cmdSave, Command14);
    QDialog::showEvent(event);
}

// The start and end keypads share all of this code and differ only in the Texts they pass, down to
// the object name of the display label.
TimeKeypadDialog::TimeKeypadDialog(const std::optional<RunningJob::Job>& job, const Texts& texts, QWidget* parent)
    : QDialog(parent), texts_(texts) {
    setupDialog(this, texts.name);
    setWindowTitle(texts.caption);
    fillBackground(this, QColor(kDialogBackground));
    layout_ = new DesignLayout(this, kTimeSize);

    // 27.75 pt, as 37 pixels of the design screen.
    lblCaption = boxLabel(
        u"lblCaption"_s, texts.caption,
        u"background-color: %1; color: %2;"_s.arg(StyleColor(kTimeCaptionBack), StyleColor(kCaptionText)), this);
    display_ = boxLabel(texts.displayName, QString(), u"background-color: white; color: black;"_s, this);
    layout_->place(lblCaption, QRect(10, 10, 200, 70), 37);
    layout_->place(display_, QRect(220, 10, 352, 70), 37);

    // A telephone block: 1 2 3 / 4 5 6 / 7 8 9 / delete, 0.
    for (int digit = 1; digit <= 9; ++digit)
        cmdNum[digit] = addKey(u"cmdNum(%1)"_s.arg(digit), QString::number(digit), (digit - 1) / 3, (digit - 1) % 3);
    cmdBackSpace = addKey(u"cmdBackSpace"_s, u"←"_s, 3, 0);
    cmdNum[0] = addKey(u"cmdNum(0)"_s, u"0"_s, 3, 1);
    // Runs after the 0 key has been made, as it connects all ten keys. Each lambda copies its
    // digit, so the key keeps its own number after the loop has moved on.
    for (int digit = 0; digit <= 9; ++digit) {
        connect(cmdNum[digit], &QPushButton::clicked, this,
                [this, digit] { display_->setText(TimeEntry::PressDigit(display_->text(), digit)); });
    }
    // The display label itself holds the entry: each key reads its text, changes it and writes it
    // back, so there is no second copy to keep in step.
    connect(cmdBackSpace, &QPushButton::clicked, this,
            [this] { display_->setText(TimeEntry::PressDelete(display_->text())); });

    cmdSave = pictureButton(u"cmdSave"_s, this);
    Command14 = pictureButton(u"Command14"_s, this);
    layout_->place(cmdSave, QRect(10, 446, 276, 80));
    layout_->place(Command14, QRect(296, 446, 276, 80));
    connect(cmdSave, &QPushButton::clicked, this, &TimeKeypadDialog::save);
    connect(Command14, &QPushButton::clicked, this, &QDialog::reject);
    FitForFingers(this, *layout_, kTimeSize);
    refill(job);
}

void TimeKeypadDialog::refill(const std::optional<RunningJob::Job>& job) {
    // A job with an empty number counts as no job, just as in WorkerDialog.
    jobShown_ = job && !job->jobNumber.isEmpty();
    chosen_.reset();
    display_->clear();
}

QPushButton* TimeKeypadDialog::addKey(const QString& name, const QString& text, int row, int column) {
    auto* key = new QPushButton(text, this);
    key->setObjectName(name);
    key->setFocusPolicy(Qt::NoFocus);
    key->setAutoDefault(false);
    key->setStyleSheet(
        u"QPushButton { color: black; background-color: %1; border: 2px solid %2; border-radius: 8px; }"
        u" QPushButton:pressed { background-color: %3; }"_s.arg(StyleColor(kUnselectedButton), StyleColor(kKeyBorder),
                                                                StyleColor(kKeyPressed)));
    // The 0 key also takes the free cell beside it, so the block has no hole.
    const int width = name == u"cmdNum(0)"_s ? 372 : 182;
    // Cells are 190 x 88 pixels with 8 left between keys. Key 5 has row 1 and column 1, so it sits
    // at 200, 178 with size 182 x 80. The 0 key, at row 3 and column 1, spans 182 + 8 + 182 = 372
    // and ends at 572, level with the display above.
    layout_->place(key, QRect(10 + column * 190, 90 + row * 88, width, 80), 44);
    return key;
}

void TimeKeypadDialog::save() {
    // Without a job there is nothing to give a time to, so the entry is not even checked and the
    // dialog closes as if cancelled.
    if (!jobShown_) {
        reject();
        return;
    }
    const QString entry = display_->text();
    // A refused entry leaves the running screen as it was and keeps the keypad open for another try.
    if (!TimeEntry::IsValidTime(entry)) {
        ShowMessage(BoxIcon::Critical, u"입력오류"_s, texts_.refusal);
        // Decided per keypad: clearing makes the operator start over, while keeping the entry lets
        // the delete key correct it.
        if (texts_.clearAfterRefusal) display_->clear();
        return;
    }
    // The check above has passed, so the text is five characters with hours and minutes in range,
    // and "09:05" becomes 9 hours 5 minutes.
    chosen_ = QTime::fromString(entry, u"HH:mm"_s);
    accept();
}

void TimeKeypadDialog::showEvent(QShowEvent* event) {
    paintPictures(cmdSave, Command14);
    QDialog::showEvent(event);
}

// A refused "25:00" is wiped here, so the next digit begins a new entry.
StartTimeDialog::StartTimeDialog(const std::optional<RunningJob::Job>& job, QWidget* parent)
    : TimeKeypadDialog(job,
                       {.name = u"frm_S_starttime"_s,
                        .caption = u"시작시간"_s,
                        .displayName = u"lblStarttime"_s,
                        .refusal = u"시작시간이 잘못 입력되었습니다."_s,
                        .clearAfterRefusal = true},
                       parent) {}

// A refused "24:10" stays on the display here; a further digit is ignored until the delete key has
// shortened it.
EndTimeDialog::EndTimeDialog(const std::optional<RunningJob::Job>& job, QWidget* parent)
    : TimeKeypadDialog(job,
                       {.name = u"frm_S_endtime"_s,
                        .caption = u"종료시간"_s,
                        .displayName = u"lblEndtime"_s,
                        .refusal = u"종료시간이 잘못 입력되었습니다."_s,
                        .clearAfterRefusal = false},
                       parent) {}

/*
 * Builds the common frame of the grid entry dialogs and carries an entry from the touch to the
 * database. The constructor lays out the window, the grid and the two keys but loads no rows;
 * refill() stores the job and then runs the derived fill(), which can bring the rows in through
 * loadRows(). A touch on the amount column changes only the grid. The save key runs the derived
 * save() once there is a job number, and write() stores the statements it is given.
 */
#include "quality/entry_dialog.h"

#include <algorithm>
#include <limits>

#include "database/db_session.h"
#include "keypads/numeric_keypad.h"
#include "platform/diagnostics.h"
#include "platform/notifier.h"
#include "quality/row_action.h"
#include "touch/colours.h"
#include "touch/design_layout.h"
#include "touch/terminal_look.h"
#include "touch/touch_button.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kKeyWidth = 2220;
constexpr int kKeyHeight = 1500;
constexpr int kKeyGap = 120;
constexpr int kKeyFontPixels = 36;

}  // namespace

namespace DialogWindow {

DesignLayout* SetUp(QDialog* dialog, const QString& name, QSize twips) {
    dialog->setObjectName(name);
    dialog->setWindowTitle(name);
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setModal(true);
    dialog->setFont(QFont(kUiFontFamily));
    // The id selector matches this window alone, so the rule does not colour the child widgets; it
    // depends on the object name set above.
    dialog->setStyleSheet(u"QDialog#%1 { background-color: %2; }"_s.arg(name, StyleColor(kDialogBackground)));
    const QSize design(Twips(twips.width()), Twips(twips.height()));
    FitToScreen(dialog, design);
    // Freezes the size left by FitToScreen(), so that the scale Zoom() works out from it stays the
    // same.
    dialog->setFixedSize(dialog->size());
    return new DesignLayout(dialog, design);
}

// The smaller of the two scales wins, so that the text fits both ways: 0.8 of the design width and
// 0.75 of its height give 0.75. The dialog's present size is read, so SetUp() has to run first.
double Zoom(const QDialog* dialog, QSize twips) {
    return std::min(double(dialog->width()) / Twips(twips.width()), double(dialog->height()) / Twips(twips.height()));
}

TouchButton* AddKey(QDialog* dialog, DesignLayout* layout, const QString& name, const QString& caption, int left,
                    int top) {
    auto* key = new TouchButton(name, caption, dialog);
    // A push button in a dialog is auto-default unless told otherwise, and Enter could then press
    // it.
    key->setAutoDefault(false);
    layout->placeTwips(key, left, top, kKeyWidth, kKeyHeight, kKeyFontPixels);
    return key;
}

}  // namespace DialogWindow

EntryDialog::EntryDialog(const Design& design, const std::optional<RunningJob::Job>& job, QWidget* parent)
    : QDialog(parent), job_(job), amount_(design.amount) {
    layout_ = DialogWindow::SetUp(this, design.name, design.window);
    ss_ = new GridWidget(this);
    ss_->setObjectName(u"ss"_s);
    layout_->placeTwips(ss_, design.grid.x(), design.grid.y(), design.grid.width(), design.grid.height());
    ss_->setZoom(DialogWindow::Zoom(this, design.window));
    spread_.attach(ss_);
    // The keys stand one gap apart, two gaps below the grid.
    const int keyTop = design.grid.y() + design.grid.height() + 2 * kKeyGap;
    TouchButton* saveKey = DialogWindow::AddKey(this, layout_, u"cmdSave"_s, u"등록"_s, design.saveKeyLeft, keyTop);
    // One key width and one gap further right: 2340 twips from the save key's left edge.
    TouchButton* closeKey = DialogWindow::AddKey(this, layout_, u"Command14"_s, u"닫기"_s,
                                                 design.saveKeyLeft + kKeyWidth + kKeyGap, keyTop);

    connect(ss_, &GridWidget::Click, this, &EntryDialog::enterAmount);
    connect(saveKey, &QPushButton::clicked, this, &EntryDialog::saveTouched);
    connect(closeKey, &QPushButton::clicked, this, &QDialog::reject);
}

// The job is replaced before fill() runs, because jobNumber(), and with it loadRows(), reads job_.
void EntryDialog::refill(const std::optional<RunningJob::Job>& job) {
    job_ = job;
    fill();
}

void EntryDialog::loadRows(const DbStatement& query) {
    ss_->setRowCount(0);
    if (jobNumber().isEmpty()) return;
    spread_.bindRows(query, objectName());
}

qint64 EntryDialog::amountAt(int row) const {
    return AmountOf(spread_.value(amount_, row));
}

QString EntryDialog::amountShownAt(int row) const {
    return spread_.text(amount_, row);
}

// A touch on a data cell of the amount column opens the numeric keypad; the count it returns becomes the cell's
// value. A cancelled keypad, or digits too large for a count (refused with a message by the keypad), leave the
// cell as it was. Touches elsewhere do nothing.
void EntryDialog::enterAmount(int col, int row) {
    if (row < 1 || row > spread_.rowCount() || col != spread_.column(amount_)) return;
    // The test is whether a count came back, not what it is, so an entered 0 is written too.
    if (const std::optional<qint32> count = NumericKeypad::askCount(this)) spread_.setValue(amount_, row, *count);
}

void EntryDialog::saveTouched() {
    // Saving writes only for a job: a dialog opened while the running screen showed none refuses.
    if (jobNumber().isEmpty()) {
        ShowMessage(BoxIcon::Warning, u"알림"_s, u"진행 중인 작업이 없어 저장할 수 없습니다."_s);
        return;
    }
    save();
}

void EntryDialog::RefuseTooLarge(const QString& what) {
    ShowMessage(
        BoxIcon::Warning, u"입력오류"_s,
        u"%1 너무 큽니다.\n%2 이하가 되도록 고쳐 주십시오."_s.arg(what).arg(std::numeric_limits<qint32>::max()));
}

bool EntryDialog::write(const QList<DbStatement>& statements, const QString& what, const QString& detail) {
    const bool saved = DbSession::instance().transact(
        objectName(), [&statements](DbTransaction& tx) { return tx.executeAll(statements); });
    // Logged for both outcomes, and before accept() closes the dialog.
    LogSave(what, jobNumber(), saved, detail);
    if (saved) accept();
    return saved;
}

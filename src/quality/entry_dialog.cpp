#include "quality/entry_dialog.h"

#include <QDialog>
#include <algorithm>
#include <limits>

#include "grid/grid_binding.h"
#include "keypads/numeric_keypad.h"
#include "running/running_job_screen.h"
#include "touch/colours.h"
#include "touch/design_layout.h"
#include "platform/notifier.h"
#include "touch/touch_button.h"
#include "touch/terminal_look.h"

using namespace Qt::StringLiterals;

namespace EntryDialog {

namespace {

constexpr int kKeyWidth = 2220;
constexpr int kKeyHeight = 1500;
constexpr int kKeyFontPixels = 36;

}  // namespace

DesignLayout* Setup(QDialog* dialog, const QString& name, QSize twips) {
    dialog->setObjectName(name);
    dialog->setWindowTitle(name);
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setModal(true);
    dialog->setFont(QFont(kUiFontFamily));
    dialog->setStyleSheet(u"QDialog#%1 { background-color: %2; }"_s.arg(name, StyleColor(kDialogBackground)));
    const QSize design(Twips(twips.width()), Twips(twips.height()));
    FitToScreen(dialog, design);
    dialog->setFixedSize(dialog->size());
    return new DesignLayout(dialog, design);
}

double Zoom(const QDialog* dialog, QSize twips) {
    return std::min(double(dialog->width()) / Twips(twips.width()), double(dialog->height()) / Twips(twips.height()));
}

TouchButton* AddKey(QDialog* dialog, DesignLayout* layout, const QString& name, const QString& caption, int left,
                    int top) {
    auto* key = new TouchButton(name, caption, dialog);
    key->setAutoDefault(false);
    layout->placeTwips(key, left, top, kKeyWidth, kKeyHeight, kKeyFontPixels);
    return key;
}

void EnterAmount(QWidget* dialog, GridBinding& spread, const QString& amountColumn, int col, int row) {
    if (row < 1 || row > spread.rowCount() || col != spread.columnOf(amountColumn)) return;
    if (const std::optional<qint32> count = NumericKeypad::askCount(dialog))
        spread.SetValueWithColID(amountColumn, row, *count);
}

void RefuseWithoutJob() {
    ShowMessage(BoxIcon::Warning, u"알림"_s, u"진행 중인 작업이 없어 저장할 수 없습니다."_s);
}

void RefuseTooLarge(const QString& what) {
    ShowMessage(
        BoxIcon::Warning, u"입력오류"_s,
        u"%1 너무 큽니다.\n%2 이하가 되도록 고쳐 주십시오."_s.arg(what).arg(std::numeric_limits<qint32>::max()));
}

}  // namespace EntryDialog

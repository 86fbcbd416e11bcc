/*
 * Describes the whole-number keypad as a plan and runs it modally. ask returns the digits as text,
 * leading zeros included, while askCount converts that text through KeypadCount and tells the
 * operator when it is refused.
 */
#include "keypads/numeric_keypad.h"

#include "platform/notifier.h"
#include "touch/colours.h"

using namespace Qt::StringLiterals;

namespace {

// keyboard stays false, so the display is read-only and its text comes from PressNumericKey alone,
// which adds nothing but digits.
KeypadWindow::Plan NumericPlan() {
    using K = KeypadWindow;
    return {
        .name = u"frmKey2"_s,
        // Twips: the window left 795, top 3000 of the design screen, to the left of the inspection keypad's place.
        .geometry = {.window = QRect(795, 3000, 9615, 9000),
                     .display = QRect(300, 300, 9015, 975),
                     .firstKey = QPoint(300, 1575),
                     .keyStep = QSize(2305, 1875)},
        .background = QColor(kDialogBackground),
        .rule = PressNumericKey,
        .keys = {K::Digit(1, 1, 1),
                 K::Digit(1, 2, 2),
                 K::Digit(1, 3, 3),
                 {.name = u"cmdCrea"_s,
                  .row = 1,
                  .column = 4,
                  .face = {.text = u"C"_s, .color = Qt::red},
                  .press = KeypadKey::Clear},
                 K::Digit(2, 1, 4),
                 K::Digit(2, 2, 5),
                 K::Digit(2, 3, 6),
                 K::BackSpace(2, 4),
                 K::Digit(3, 1, 7),
                 K::Digit(3, 2, 8),
                 K::Digit(3, 3, 9),
                 K::Blank(u"Command20"_s, 3, 4),
                 K::Digit(4, 1, 0),
                 K::Accept(u"Command13"_s, 4, 2),
                 K::Cancel(u"Command14"_s, 4, 3),
                 K::Blank(u"Command19"_s, 4, 4)},
    };
}

}  // namespace

NumericKeypad::NumericKeypad(QWidget* parent) : KeypadWindow(parent, NumericPlan()) {}

QString NumericKeypad::ask(QWidget* parent) {
    return askModal<NumericKeypad>(parent);
}

std::optional<qint32> NumericKeypad::askCount(QWidget* parent, qint32 largest) {
    const QString digits = ask(parent);
    // Cancelling must leave before KeypadCount, which also returns nothing for empty text and
    // would bring up the warning.
    if (digits.isEmpty()) return std::nullopt;
    // Only size can fail here, as the text is all digits: with largest 500, "0500" gives 500 and
    // "501" gives nothing. The keypad does not reopen after a refusal.
    const std::optional<qint32> count = KeypadCount(digits, largest);
    if (!count) ShowMessage(BoxIcon::Warning, KeypadCountRefusedTitle(), KeypadCountRefusedText(largest));
    return count;
}

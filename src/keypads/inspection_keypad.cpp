#include "keypads/inspection_keypad.h"

#include "touch/colours.h"

using namespace Qt::StringLiterals;

namespace {

// The first three digits are grey: the first-piece samples.
KeypadWindow::Key GreyDigit(int row, int column, int digit) {
    KeypadWindow::Key key = KeypadWindow::Digit(row, column, digit);
    key.face.background = QColor(kInspectionKeypadDigit);
    return key;
}

KeypadWindow::Plan InspectionPlan() {
    using K = KeypadWindow;
    return {
        .name = u"frmKey2_jaju"_s,
        // Twips: the window left 9795, top 3000 of the design screen, to the right of the numeric keypad's place.
        .geometry = {.window = QRect(9795, 3000, 9525, 8460),
                     .display = QRect(2560, 240, 6710, 975),
                     .firstKey = QPoint(255, 1455),
                     .keyStep = QSize(2305, 1755)},
        .background = QColor(kInspectionKeypadBackground),
        .rule = PressInspectionKey,
        .keyboard = true,
        .keys = {GreyDigit(1, 1, 1),
                 GreyDigit(1, 2, 2),
                 GreyDigit(1, 3, 3),
                 {.name = u"cmdOK"_s, .row = 1, .column = 4, .face = {.text = u"OK"_s}, .press = KeypadKey::Ok},
                 K::Digit(2, 1, 4),
                 K::Digit(2, 2, 5),
                 K::Digit(2, 3, 6),
                 {.name = u"cmd_NG"_s,
                  .row = 2,
                  .column = 4,
                  .face = {.text = u"NG"_s, .color = Qt::red},
                  .press = KeypadKey::Ng},
                 K::Digit(3, 1, 7),
                 K::Digit(3, 2, 8),
                 K::Digit(3, 3, 9),
                 K::Accept(u"Command13"_s, 3, 4),
                 K::BackSpace(4, 1),
                 K::Digit(4, 2, 0),
                 {.name = u"Command3"_s,
                  .row = 4,
                  .column = 3,
                  .face = {.text = u"."_s, .fontPixels = 72, .heightTwips = 1485},
                  .press = KeypadKey::Point},
                 K::Cancel(u"Command14"_s, 4, 4),
                 // Beside the display: limits below zero need values below zero. It takes the left end of the
                 // display's row, above the first column of keys, so that the sixteen keys keep their places and
                 // the window its size.
                 {.name = u"cmdSign"_s,
                  .face = {.text = u"±"_s, .fontPixels = 56},
                  .press = KeypadKey::Sign,
                  .place = QRect(255, 240, 2100, 975)}},
    };
}

}  // namespace

InspectionKeypad::InspectionKeypad(QWidget* parent) : KeypadWindow(parent, InspectionPlan()) {}

QString InspectionKeypad::ask(QWidget* parent) {
    return askModal<InspectionKeypad>(parent);
}

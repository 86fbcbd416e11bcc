#include "keypads/inspection_keypad.h"

#include <QPushButton>

#include "touch/colours.h"

using namespace Qt::StringLiterals;

namespace {

// Twips: the window left 9795, top 3000 of the design screen, to the right of the numeric keypad's place.
// The sign key takes the left end of the display's row, above the first column of keys, so that the sixteen
// keys keep their places and the window its size.
const KeypadWindow::Geometry kGeometry{
    .window = QRect(9795, 3000, 9525, 8460),
    .display = QRect(2560, 240, 6710, 975),
    .firstKey = QPoint(255, 1455),
    .keyStep = QSize(2305, 1755),
};

KeypadWindow::KeyFace GreyDigit(int digit) {
    return {.text = QString::number(digit), .background = QColor(kInspectionKeypadDigit)};
}

const QRect kSignKey(255, 240, 2100, 975);

}  // namespace

InspectionKeypad::InspectionKeypad(QWidget* parent)
    : KeypadWindow(parent, u"frmKey2_jaju"_s, kGeometry, QColor(kInspectionKeypadBackground), PressInspectionKey) {
    cmd1 = addKey(u"cmd1"_s, 1, 1, GreyDigit(1), KeypadKey::D1);
    cmd2 = addKey(u"cmd2"_s, 1, 2, GreyDigit(2), KeypadKey::D2);
    cmd3 = addKey(u"cmd3"_s, 1, 3, GreyDigit(3), KeypadKey::D3);
    cmdOK = addKey(u"cmdOK"_s, 1, 4, {.text = u"OK"_s}, KeypadKey::Ok);
    cmd4 = addKey(u"cmd4"_s, 2, 1, DigitFace(4), KeypadKey::D4);
    cmd5 = addKey(u"cmd5"_s, 2, 2, DigitFace(5), KeypadKey::D5);
    cmd6 = addKey(u"cmd6"_s, 2, 3, DigitFace(6), KeypadKey::D6);
    cmd_NG = addKey(u"cmd_NG"_s, 2, 4, {.text = u"NG"_s, .color = Qt::red}, KeypadKey::Ng);
    cmd7 = addKey(u"cmd7"_s, 3, 1, DigitFace(7), KeypadKey::D7);
    cmd8 = addKey(u"cmd8"_s, 3, 2, DigitFace(8), KeypadKey::D8);
    cmd9 = addKey(u"cmd9"_s, 3, 3, DigitFace(9), KeypadKey::D9);
    Command13 = addAcceptKey(u"Command13"_s, 3, 4);
    cmdBackSpace = addKey(u"cmdBackSpace"_s, 4, 1, BackSpaceFace(), KeypadKey::BackSpace);
    cmd0 = addKey(u"cmd0"_s, 4, 2, DigitFace(0), KeypadKey::D0);
    Command3 = addKey(u"Command3"_s, 4, 3, {.text = u"."_s, .fontPixels = 72, .heightTwips = 1485}, KeypadKey::Point);
    Command14 = addCancelKey(u"Command14"_s, 4, 4);
    cmdSign = addKeyAt(u"cmdSign"_s, kSignKey, {.text = u"±"_s, .fontPixels = 56}, KeypadKey::Sign);
}

QString InspectionKeypad::ask(QWidget* parent) {
    InspectionKeypad keypad(parent);
    keypad.exec();
    return keypad.KEYPAD_no;
}

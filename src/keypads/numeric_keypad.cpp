#include "keypads/numeric_keypad.h"

#include <QLineEdit>
#include <QPushButton>

#include "touch/colours.h"
#include "platform/notifier.h"

using namespace Qt::StringLiterals;

namespace {

// Twips: the window left 795, top 3000 of the design screen, to the left of the inspection keypad's place.
const KeypadWindow::Geometry kGeometry{
    .window = QRect(795, 3000, 9615, 9000),
    .display = QRect(300, 300, 9015, 975),
    .firstKey = QPoint(300, 1575),
    .keyStep = QSize(2305, 1875),
};

}  // namespace

NumericKeypad::NumericKeypad(QWidget* parent)
    : KeypadWindow(parent, u"frmKey2"_s, kGeometry, QColor(kDialogBackground), PressNumericKey) {
    Text2->setReadOnly(true);
    Text2->setFocusPolicy(Qt::NoFocus);

    cmd1 = addKey(u"cmd1"_s, 1, 1, DigitFace(1), KeypadKey::D1);
    cmd2 = addKey(u"cmd2"_s, 1, 2, DigitFace(2), KeypadKey::D2);
    cmd3 = addKey(u"cmd3"_s, 1, 3, DigitFace(3), KeypadKey::D3);
    cmdCrea = addKey(u"cmdCrea"_s, 1, 4, {.text = u"C"_s, .color = Qt::red}, KeypadKey::Clear);
    cmd4 = addKey(u"cmd4"_s, 2, 1, DigitFace(4), KeypadKey::D4);
    cmd5 = addKey(u"cmd5"_s, 2, 2, DigitFace(5), KeypadKey::D5);
    cmd6 = addKey(u"cmd6"_s, 2, 3, DigitFace(6), KeypadKey::D6);
    cmdBackSpace = addKey(u"cmdBackSpace"_s, 2, 4, BackSpaceFace(), KeypadKey::BackSpace);
    cmd7 = addKey(u"cmd7"_s, 3, 1, DigitFace(7), KeypadKey::D7);
    cmd8 = addKey(u"cmd8"_s, 3, 2, DigitFace(8), KeypadKey::D8);
    cmd9 = addKey(u"cmd9"_s, 3, 3, DigitFace(9), KeypadKey::D9);
    Command20 = addKey(u"Command20"_s, 3, 4, {});
    cmd0 = addKey(u"cmd0"_s, 4, 1, DigitFace(0), KeypadKey::D0);
    Command13 = addAcceptKey(u"Command13"_s, 4, 2);
    Command14 = addCancelKey(u"Command14"_s, 4, 3);
    Command19 = addKey(u"Command19"_s, 4, 4, {});
}

QString NumericKeypad::ask(QWidget* parent) {
    NumericKeypad keypad(parent);
    keypad.exec();
    return keypad.KEYPAD_no;
}

std::optional<qint32> NumericKeypad::askCount(QWidget* parent, qint32 largest) {
    const QString digits = ask(parent);
    if (digits.isEmpty()) return std::nullopt;
    const std::optional<qint32> count = KeypadCount(digits, largest);
    if (!count) ShowMessage(BoxIcon::Warning, KeypadCountRefusedTitle(), KeypadCountRefusedText(largest));
    return count;
}

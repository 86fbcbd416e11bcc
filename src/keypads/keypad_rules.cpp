#include "keypads/keypad_rules.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {

bool IsDigit(KeypadKey key) {
    return key >= KeypadKey::D0 && key <= KeypadKey::D9;
}

QChar DigitOf(KeypadKey key) {
    return QChar(u'0' + static_cast<int>(key));
}

bool IsVerdict(const QString& display) {
    return display == u"OK"_s || display == u"NG"_s;
}

QString WithoutLast(const QString& display) {
    return display.isEmpty() ? display : display.chopped(1);
}

}  // namespace

KeypadKey DigitKey(int digit) {
    Q_ASSERT(digit >= 0 && digit <= 9);
    return static_cast<KeypadKey>(digit);
}

QString PressNumericKey(const QString& display, KeypadKey key) {
    if (IsDigit(key)) return display + DigitOf(key);
    switch (key) {
        case KeypadKey::BackSpace:
            return WithoutLast(display);
        case KeypadKey::Clear:
            return QString();
        default:
            return display;
    }
}

QString PressInspectionKey(const QString& display, KeypadKey key) {
    // A verdict word is one token: a digit or point replaces it, backspace removes it whole.
    const QString value = IsVerdict(display) ? QString() : display;
    if (IsDigit(key)) return value + DigitOf(key);
    switch (key) {
        case KeypadKey::Point:
            // A point follows a digit: nothing on an empty display, nor after the sign alone.
            return value.isEmpty() || value == u"-"_s ? value : value + u'.';
        case KeypadKey::Sign:
            return value.startsWith(u'-') ? value.mid(1) : u'-' + value;
        case KeypadKey::Ok:
            return u"OK"_s;
        case KeypadKey::Ng:
            return u"NG"_s;
        case KeypadKey::BackSpace:
            return WithoutLast(value);
        default:
            return display;
    }
}

bool KeypadCanAccept(const QString& display) {
    return !display.isEmpty() && display != u"-"_s;
}

std::optional<qint32> KeypadCount(const QString& text, qint32 largest) {
    if (text.isEmpty()) return std::nullopt;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
    }
    // Leading zeros are part of what the keypad delivers ("007"); they do not count towards the size.
    qint64 value = 0;
    for (QChar c : text) {
        value = value * 10 + (c.unicode() - u'0');
        if (value > largest) return std::nullopt;
    }
    return static_cast<qint32>(value);
}

QString KeypadCountRefusedTitle() {
    return u"입력오류"_s;
}

QString KeypadCountRefusedText(qint32 largest) {
    return u"입력한 수가 너무 큽니다.\n%1 이하의 수를 입력하세요."_s.arg(largest);
}

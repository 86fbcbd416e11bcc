#include <QRegularExpression>
#include <limits>
#include <optional>

#include "database/tables.h"
#include "fuzz_support.h"
#include "keypads/keypad_rules.h"

using namespace Qt::StringLiterals;

// The input is a run of keys pressed on both keypads from an empty display, then, after the first line break, a
// text typed on a keyboard into a display. Keys read as they are labelled: digits, "." point, "-" sign, "O" OK,
// "N" NG, "<" backspace, "C" clear; any other byte is some key.

namespace {

KeypadKey KeyOf(char byte) {
    if (byte >= '0' && byte <= '9') return DigitKey(byte - '0');
    switch (byte) {
        case '.':
            return KeypadKey::Point;
        case '-':
            return KeypadKey::Sign;
        case 'O':
            return KeypadKey::Ok;
        case 'N':
            return KeypadKey::Ng;
        case '<':
            return KeypadKey::BackSpace;
        case 'C':
            return KeypadKey::Clear;
        default:
            return static_cast<KeypadKey>(static_cast<unsigned char>(byte) % (int(KeypadKey::Clear) + 1));
    }
}

bool IsDigitKey(KeypadKey key) {
    return key >= KeypadKey::D0 && key <= KeypadKey::D9;
}

bool AllDigits(const QString& text) {
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// The count a text of digits stands for when it may be at most `largest`, worked out apart from the rule: leading
// zeros dropped, then more than ten digits are too many for 32 bits, and ten are compared as a 64-bit number.
std::optional<qint32> CountOf(const QString& text, qint32 largest) {
    if (text.isEmpty() || !AllDigits(text)) return std::nullopt;
    qsizetype first = 0;
    while (first + 1 < text.size() && text[first] == u'0') ++first;
    const QString significant = text.mid(first);
    if (significant.size() > 10) return std::nullopt;
    const qint64 value = significant.toLongLong();
    if (value > largest) return std::nullopt;
    return static_cast<qint32>(value);
}

// Every range a caller stores a count in: the whole 32 bits, the worker count, and small ones at their edges.
void CheckCount(const QString& text) {
    FUZZ_CHECK(KeypadCount(text) == CountOf(text, std::numeric_limits<qint32>::max()), Shown(text));
    for (const qint32 largest : {kLargestWorkerCount, 0, 9, 10, 99999})
        FUZZ_CHECK(KeypadCount(text, largest) == CountOf(text, largest),
                   Shown(text) + u" up to "_s + QString::number(largest));
}

bool IsVerdict(const QString& display) {
    return display == u"OK"_s || display == u"NG"_s;
}

bool HasDigit(const QString& display) {
    for (QChar c : display)
        if (c >= u'0' && c <= u'9') return true;
    return false;
}

// What the numeric keypad's keys do, as its header says: a digit is added, backspace takes the last character,
// clear empties the display, and the inspection keypad's keys leave it as it is.
void CheckNumericKey(const QString& before, KeypadKey key, const QString& after) {
    QString expected = before;
    if (IsDigitKey(key))
        expected += QChar(u'0' + int(key));
    else if (key == KeypadKey::BackSpace)
        expected.chop(1);
    else if (key == KeypadKey::Clear)
        expected.clear();
    FUZZ_CHECK(after == expected, Shown(before) + u" then key "_s + QString::number(int(key)) + u": "_s + Shown(after));
}

// A measurement as the inspection keypad builds it: an optional minus, then nothing or a digit and further digits
// and points; or one of the verdict words. A point never comes first, so the display never reads ".5" or "-.".
void CheckInspectionDisplay(const QString& keys, const QString& display) {
    static const QRegularExpression measurement(u"^-?([0-9][0-9.]*)?$"_s);
    FUZZ_CHECK(IsVerdict(display) || measurement.match(display).hasMatch(), keys + u": "_s + Shown(display));
    // A display of a value or a verdict may be accepted; an empty one or a lone sign would read as nothing.
    FUZZ_CHECK(KeypadCanAccept(display) == (IsVerdict(display) || HasDigit(display)), keys + u": "_s + Shown(display));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = InputBytes(data, size);
    const qsizetype lineEnd = input.indexOf('\n');
    const QByteArray keys = lineEnd < 0 ? input : input.left(lineEnd);

    QString numeric;
    QString inspection;
    QString pressed;
    for (char byte : keys) {
        const KeypadKey key = KeyOf(byte);
        pressed += QString::number(int(key)) + u' ';

        const QString next = PressNumericKey(numeric, key);
        CheckNumericKey(numeric, key, next);
        numeric = next;
        FUZZ_CHECK(AllDigits(numeric), pressed + Shown(numeric));
        FUZZ_CHECK(KeypadCanAccept(numeric) == !numeric.isEmpty(), pressed + Shown(numeric));
        CheckCount(numeric);

        inspection = PressInspectionKey(inspection, key);
        CheckInspectionDisplay(pressed, inspection);
        if (key == KeypadKey::Ok) FUZZ_CHECK(inspection == u"OK"_s, pressed);
        if (key == KeypadKey::Ng) FUZZ_CHECK(inspection == u"NG"_s, pressed);
        if (IsDigitKey(key)) FUZZ_CHECK(inspection.endsWith(QChar(u'0' + int(key))), pressed + Shown(inspection));
    }

    // A keyboard can put any text into a display; the keys and the count must still behave.
    if (lineEnd >= 0) {
        const QString typed = QString::fromUtf8(input.mid(lineEnd + 1));
        CheckCount(typed);
        FUZZ_CHECK(!KeypadCanAccept(typed) || !typed.isEmpty(), Shown(typed));
        for (int k = 0; k <= int(KeypadKey::Clear); ++k) {
            const auto key = static_cast<KeypadKey>(k);
            CheckNumericKey(typed, key, PressNumericKey(typed, key));
            const QString inspected = PressInspectionKey(typed, key);
            if (key == KeypadKey::Ok) FUZZ_CHECK(inspected == u"OK"_s, Shown(typed));
            if (key == KeypadKey::Ng) FUZZ_CHECK(inspected == u"NG"_s, Shown(typed));
        }
    }
    return 0;
}

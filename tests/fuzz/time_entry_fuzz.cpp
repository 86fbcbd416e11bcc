#include <QRegularExpression>

#include "fuzz_support.h"
#include "running/time_entry.h"

using namespace Qt::StringLiterals;

// The input is a run of keys pressed on the time keypad from an empty entry: digits are the digit keys, "<" the
// delete key, any other byte some key. After the first line break, each line is an entry put into the display by
// other means, on which the keys and the validity check must behave as well.

namespace {

constexpr int kDeleteKey = 10;

int KeyOf(char byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte == '<') return kDeleteKey;
    return static_cast<unsigned char>(byte) % (kDeleteKey + 1);
}

// The forms an entry takes on its way: h, hh, hh:m, hh:mm, and hh: when the delete key has just taken the
// minute's digit (the next delete takes the colon).
bool IsEntryForm(const QString& entry) {
    static const QRegularExpression form(u"^([0-9]([0-9](:([0-9][0-9]?)?)?)?)?$"_s);
    return form.match(entry).hasMatch();
}

bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// A time of day as the running screen may take it, worked out apart from the rule: five characters, ASCII digits
// around a colon, hours to 23 and minutes to 59.
bool IsTimeOfDay(const QString& entry) {
    if (entry.size() != 5 || entry[2] != u':') return false;
    for (int i : {0, 1, 3, 4})
        if (!IsAsciiDigit(entry[i])) return false;
    const int hours = (entry[0].unicode() - u'0') * 10 + (entry[1].unicode() - u'0');
    const int minutes = (entry[3].unicode() - u'0') * 10 + (entry[4].unicode() - u'0');
    return hours <= 23 && minutes <= 59;
}

QString DigitsOf(const QString& entry) {
    QString digits = entry;
    digits.remove(u':');
    return digits;
}

QString Press(const QString& entry, int key) {
    return key == kDeleteKey ? TimeEntry::PressDelete(entry) : TimeEntry::PressDigit(entry, key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = InputBytes(data, size);
    const qsizetype lineEnd = input.indexOf('\n');

    QString entry;
    QString keys;
    for (char byte : lineEnd < 0 ? input : input.left(lineEnd)) {
        const int key = KeyOf(byte);
        keys += key == kDeleteKey ? u'<' : QChar(u'0' + key);
        const QString next = Press(entry, key);
        FUZZ_CHECK(IsEntryForm(next), keys + u": "_s + Shown(next));
        if (key == kDeleteKey) {
            // One character goes, and only from the end.
            FUZZ_CHECK(next.size() == qMax<qsizetype>(0, entry.size() - 1) && entry.startsWith(next),
                       keys + u": "_s + Shown(next));
        } else if (DigitsOf(entry).size() < 4) {
            FUZZ_CHECK(DigitsOf(next) == DigitsOf(entry) + QChar(u'0' + key), keys + u": "_s + Shown(next));
        } else {
            FUZZ_CHECK(next == entry, keys + u": a fifth digit changed the entry to "_s + Shown(next));
        }
        entry = next;
        FUZZ_CHECK(TimeEntry::IsValidTime(entry) == IsTimeOfDay(entry), keys + u": "_s + Shown(entry));
    }

    if (lineEnd >= 0) {
        for (const QString& line : QString::fromUtf8(input.mid(lineEnd + 1)).split(u'\n')) {
            FUZZ_CHECK(TimeEntry::IsValidTime(line) == IsTimeOfDay(line), Shown(line));
            for (int key = 0; key <= kDeleteKey; ++key) {
                const QString next = Press(line, key);
                // From an entry of its own forms the keypad never leaves them.
                if (IsEntryForm(line)) FUZZ_CHECK(IsEntryForm(next), Shown(line) + u" -> "_s + Shown(next));
                FUZZ_CHECK(TimeEntry::IsValidTime(next) == IsTimeOfDay(next), Shown(next));
            }
        }
    }
    return 0;
}

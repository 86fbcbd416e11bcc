/*
 * Covers the numeric keypad from its key rule up to the dialog, and the conversion of its text
 * into a count. ask() hands back the digits as typed, while askCount() turns them into a number
 * and reports one that is too large through the notifier, which a recording one stands in for
 * here. The last test covers both keypads: how they are kept per parent window and destroyed with
 * it.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>
#include <limits>
#include <memory>

#include "keypad_driver.h"
#include "keypads/inspection_keypad.h"
#include "keypads/numeric_keypad.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

// Longer than any 32-bit count and too large for a signed 64-bit number too, so it tests both a
// long display and the refusal of a count.
const QString kTwentyDigits = u"12345678901234567890"_s;

}  // namespace

TEST(NumericKeypadRules, KeySequencesGiveTheDisplay) {
    const struct {
        QString keys;
        QString display;
    } cases[] = {
        {u"0 0 7"_s, u"007"_s},
        {u"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0"_s, kTwentyDigits},
        {u"1 2 BS"_s, u"1"_s},
        {u"BS"_s, u""_s},
        {u"5 BS BS 6"_s, u"6"_s},
        {u"1 2 3 C"_s, u""_s},
        {u"C 4"_s, u"4"_s},
        // Keys of the inspection keypad mean nothing here.
        {u"5 . - OK NG"_s, u"5"_s},
    };
    // The point, sign and verdict keys go through the same rule and have to leave the display
    // alone: "5 . - OK NG" stays at "5" through all four.
    for (const auto& c : cases) EXPECT_EQ(Type(PressNumericKey, c.keys), c.display) << c.keys.toStdString();
}

TEST(NumericKeypadRules, AcceptNeedsADisplay) {
    EXPECT_FALSE(KeypadCanAccept(QString()));
    EXPECT_TRUE(KeypadCanAccept(u"0"_s));
}

// The text has to be digits from end to end, so a sign, a space or a point refuses it instead of
// being skipped. The value decides, not the length: 23 characters that come to 12 are accepted,
// while the ten of 2147483648, one above the maximum, are not.
TEST(KeypadCount, TakesOnlyDigitsThatFitA32BitCount) {
    const qint32 max = std::numeric_limits<qint32>::max();
    const struct {
        QString text;
        std::optional<qint32> count;
    } cases[] = {
        {u"0"_s, 0},
        {u"007"_s, 7},
        {u"2147483647"_s, max},
        {u"00000000000000000000012"_s, 12},
        {u"2147483648"_s, std::nullopt},
        {u"4294967296"_s, std::nullopt},
        {kTwentyDigits, std::nullopt},
        {u""_s, std::nullopt},
        {u"1.5"_s, std::nullopt},
        {u"-1"_s, std::nullopt},
        {u"+1"_s, std::nullopt},
        {u" 1"_s, std::nullopt},
        {u"OK"_s, std::nullopt},
    };
    // 4294967296 is 2^32 and would become 0 if it were cut to 32 bits, so the range has to be
    // checked before the value is narrowed.
    for (const auto& c : cases) EXPECT_EQ(KeypadCount(c.text), c.count) << c.text.toStdString();
    // A caller with a smaller range, as the worker count's.
    EXPECT_EQ(KeypadCount(u"32767"_s, 32767), 32767);
    // The limit itself is allowed and the next number is not.
    EXPECT_EQ(KeypadCount(u"32768"_s, 32767), std::nullopt);
    EXPECT_TRUE(KeypadCountRefusedText(32767).contains(u"32767 이하"_s));
}

TEST(NumericKeypad, AcceptHandsBackTheDigitsWithTheirLeadingZeros) {
    KeypadRun run;
    OnNextKeypad({u"cmd0"_s, u"cmd0"_s, u"cmd5"_s, u"Command13"_s}, run);

    EXPECT_EQ(NumericKeypad::ask(nullptr), u"005"_s);

    EXPECT_TRUE(run.missingKeys.isEmpty());
    EXPECT_FALSE(run.leftOpen);
    // The last step is the accept: it leaves "005" in the display but closes the keypad, hence the
    // single false at the end.
    EXPECT_EQ(run.displays, (QStringList{u"0"_s, u"00"_s, u"005"_s, u"005"_s}));
    EXPECT_EQ(run.stillOpen, (QList<bool>{true, true, true, false}));
}

TEST(NumericKeypad, EveryKeyIsPlacedUnderItsName) {
    KeypadRun run;
    // Typing 1 to 9 and then 0 shows that every digit key enters its own digit, since two swapped
    // keys would change the order in the display.
    OnNextKeypad(
        {u"cmd1"_s, u"cmd2"_s, u"cmd3"_s, u"cmd4"_s, u"cmd5"_s, u"cmd6"_s, u"cmd7"_s, u"cmd8"_s, u"cmd9"_s, u"cmd0"_s,
         u"cmdBackSpace"_s, u"Command20"_s, u"Command19"_s, u"cmdCrea"_s, u"cmd9"_s, u"Command13"_s},
        run);

    EXPECT_EQ(NumericKeypad::ask(nullptr), u"9"_s);

    EXPECT_TRUE(run.missingKeys.isEmpty()) << run.missingKeys.join(u' ').toStdString();
    // Picks the displays after steps 9 to 14: the 9, the 0, the backspace that removes that 0, two
    // keys that change nothing, and cmdCrea, which empties the display.
    EXPECT_EQ(run.displays.mid(8, 6),
              (QStringList{u"123456789"_s, u"1234567890"_s, u"123456789"_s, u"123456789"_s, u"123456789"_s, u""_s}));
}

TEST(NumericKeypad, AcceptOnAnEmptyDisplayKeepsItOpen) {
    KeypadRun run;
    OnNextKeypad({u"Command13"_s, u"cmd3"_s, u"Command13"_s}, run);

    EXPECT_EQ(NumericKeypad::ask(nullptr), u"3"_s);

    // The refused accept does not end the opening, so the 3 and the second accept still reach the
    // same keypad.
    EXPECT_EQ(run.stillOpen, (QList<bool>{true, true, false}));
}

// The typed "23" goes straight to the display widget and has to be ignored there; otherwise the
// result would be "123".
TEST(NumericKeypad, TheDisplayTakesNoKeyboard) {
    KeypadRun run;
    OnNextKeypad({u"cmd1"_s, u"type:23"_s, u"Command13"_s}, run);

    EXPECT_EQ(NumericKeypad::ask(nullptr), u"1"_s);
}

TEST(NumericKeypad, ACountTooLargeIsRefusedWithAMessage) {
    RecordingNotifier notifier;
    KeypadRun run;
    QStringList steps;
    // Builds one key name per character, so the digit 1 becomes "cmd1".
    for (QChar digit : kTwentyDigits) steps.append(u"cmd"_s + digit);
    steps.append(u"Command13"_s);
    OnNextKeypad(steps, run);

    EXPECT_EQ(NumericKeypad::askCount(nullptr), std::nullopt);

    // Index 19 is the display after the twentieth digit. The keypad itself takes them all; the
    // refusal comes only when the text is turned into a count.
    EXPECT_EQ(run.displays.at(19), kTwentyDigits);
    // Stops the test when there is no box, because first() needs one.
    ASSERT_EQ(notifier.boxes().size(), 1);
    EXPECT_EQ(notifier.boxes().first().title, u"입력오류"_s);
    EXPECT_TRUE(notifier.boxes().first().text.contains(u"2147483647"_s));
}

TEST(NumericKeypad, ACountThatFitsOrACancelShowsNoMessage) {
    RecordingNotifier notifier;
    KeypadRun accepted;
    OnNextKeypad({u"cmd0"_s, u"cmd7"_s, u"Command13"_s}, accepted);
    // The leading zero is dropped by the conversion: "07" on the display is the count 7.
    EXPECT_EQ(NumericKeypad::askCount(nullptr), 7);

    KeypadRun cancelled;
    OnNextKeypad({u"cmd7"_s, u"Command14"_s}, cancelled);
    // A cancel and a refused number both give no count. Only the message tells them apart, and a
    // cancel shows none.
    EXPECT_EQ(NumericKeypad::askCount(nullptr), std::nullopt);

    EXPECT_TRUE(notifier.boxes().isEmpty());
}

// Each window keeps one keypad of each kind, built on its first use: every opening starts with an empty display,
// whatever the one before was left with, and the keypads go with their window.
TEST(KeptKeypads, EachWindowKeepsOneOfEachKindAndEveryOpeningStartsEmpty) {
    auto window = std::make_unique<QWidget>();
    QWidget other;
    // Both kinds derive from KeypadWindow, so this counts the numeric and inspection keypads
    // together.
    const auto keypadsOf = [](const QWidget& parent) { return parent.findChildren<KeypadWindow*>().size(); };

    KeypadRun cancelled;
    OnNextKeypad({u"cmd1"_s, u"cmd2"_s, u"Command14"_s}, cancelled);
    EXPECT_EQ(NumericKeypad::askCount(window.get()), std::nullopt);
    KeypadRun accepted;
    OnNextKeypad({u"cmd5"_s, u"Command13"_s}, accepted);
    EXPECT_EQ(NumericKeypad::askCount(window.get()), 5);
    KeypadRun typed;
    OnNextKeypad({u"cmd1"_s, u"Command3"_s, u"cmd5"_s, u"Command13"_s}, typed);
    EXPECT_EQ(InspectionKeypad::ask(window.get()), u"1.5"_s);
    KeypadRun typedAgain;
    OnNextKeypad({u"Command14"_s}, typedAgain);
    EXPECT_EQ(InspectionKeypad::ask(window.get()), QString());
    KeypadRun elsewhere;
    OnNextKeypad({u"cmd3"_s, u"Command13"_s}, elsewhere);
    // A second window gets its own keypad; the first window's is neither moved nor shared.
    EXPECT_EQ(NumericKeypad::ask(&other), u"3"_s);

    EXPECT_EQ(cancelled.displays.value(1), u"12"_s);
    EXPECT_EQ(accepted.displayAtOpening, QString()) << "the digits of the cancelled opening are gone";
    EXPECT_EQ(typedAgain.displayAtOpening, QString()) << "the value of the accepted opening is gone";
    // Two openings of each kind on this window have left one object of each, so the second one
    // reused the first.
    EXPECT_EQ(window->findChildren<NumericKeypad*>().size(), 1);
    EXPECT_EQ(window->findChildren<InspectionKeypad*>().size(), 1);
    EXPECT_EQ(keypadsOf(other), 1);

    // A QPointer becomes null when its object is destroyed, so it can be tested after the window
    // is gone, where a plain pointer would dangle.
    QPointer<KeypadWindow> kept = window->findChild<NumericKeypad*>();
    window.reset();
    EXPECT_FALSE(kept) << "the keypad went with its window";
}

/*
 * Checks the inspection keypad at two levels: the pure rule that turns a display text and a key
 * into the next display text, and the real dialog worked by clicks. The rule tests need no window;
 * they feed key sequences through PressInspectionKey and ask KeypadCanAccept whether a text may be
 * accepted. The dialog tests queue their steps first and only then call the blocking ask(), whose
 * modal loop runs them and fills the KeypadRun that is checked afterwards.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "keypad_driver.h"
#include "keypads/inspection_keypad.h"
#include "support/screen_driver.h"

using namespace Qt::StringLiterals;

TEST(InspectionKeypadRules, KeySequencesGiveTheDisplay) {
    const struct {
        QString keys;
        QString display;
    } cases[] = {
        {u"OK 5"_s, u"5"_s},
        {u"NG 0"_s, u"0"_s},
        {u"1 . 5"_s, u"1.5"_s},
        {u". ."_s, u""_s},
        {u"OK ."_s, u""_s},
        {u"1 . . 2"_s, u"1..2"_s},
        {u"NG BS"_s, u""_s},
        {u"OK BS"_s, u""_s},
        {u"1 . BS"_s, u"1"_s},
        {u"BS"_s, u""_s},
        {u"1 2 OK"_s, u"OK"_s},
        {u"OK NG"_s, u"NG"_s},
        // There is no clear key on this keypad.
        {u"1 C"_s, u"1"_s},
        // The sign key puts a minus in front of the value or takes it away, wherever the value has got to.
        {u"- 0 . 5"_s, u"-0.5"_s},
        {u"0 . 5 -"_s, u"-0.5"_s},
        {u"1 - -"_s, u"1"_s},
        {u"- -"_s, u""_s},
        {u"OK -"_s, u"-"_s},
        {u"NG - 1"_s, u"-1"_s},
        {u"- 5 OK"_s, u"OK"_s},
        // A point needs a digit before it, as on an empty display.
        {u"- ."_s, u"-"_s},
        {u"- 5 BS BS"_s, u""_s},
    };
    // Type starts from an empty display and feeds each result back in. For "OK 5" the display goes
    // from "" to "OK" to "5", because a digit replaces a verdict instead of following it.
    for (const auto& c : cases) EXPECT_EQ(Type(PressInspectionKey, c.keys), c.display) << c.keys.toStdString();
}

TEST(InspectionKeypadRules, OnlyTheExactVerdictWordsAreReplacedWhole) {
    // A keyboard can type anything into the display; "ok" is not the verdict the OK key puts there.
    EXPECT_EQ(PressInspectionKey(u"ok"_s, KeypadKey::BackSpace), u"o"_s);
    // With the exact word "OK" the 5 would replace the whole text; in lower case it is appended
    // like any other character.
    EXPECT_EQ(PressInspectionKey(u"ok"_s, KeypadKey::D5), u"ok5"_s);
    EXPECT_EQ(PressInspectionKey(u"OK1"_s, KeypadKey::Point), u"OK1."_s);
}

TEST(InspectionKeypadRules, ASignAloneIsNoValue) {
    EXPECT_FALSE(KeypadCanAccept(u"-"_s));
    EXPECT_FALSE(KeypadCanAccept(QString()));
    // One digit after the sign is enough, even when it is zero.
    EXPECT_TRUE(KeypadCanAccept(u"-0"_s));
    EXPECT_TRUE(KeypadCanAccept(u"OK"_s));
}

TEST(InspectionKeypad, KeyClicksGiveTheAcceptedValue) {
    const struct {
        QStringList steps;
        QString result;
    } cases[] = {
        {{u"cmdOK"_s, u"cmd5"_s, u"Command13"_s}, u"5"_s},
        {{u"cmd1"_s, u"Command3"_s, u"cmd5"_s, u"Command13"_s}, u"1.5"_s},
        {{u"cmd_NG"_s, u"Command13"_s}, u"NG"_s},
        {{u"cmd9"_s, u"cmdBackSpace"_s, u"cmd2"_s, u"cmd0"_s, u"Command13"_s}, u"20"_s},
        {{u"cmd3"_s, u"cmd4"_s, u"cmd6"_s, u"cmd7"_s, u"cmd8"_s, u"Command13"_s}, u"34678"_s},
        {{u"type:2.5"_s, u"Command13"_s}, u"2.5"_s},
        {{u"cmdSign"_s, u"cmd0"_s, u"Command3"_s, u"cmd5"_s, u"Command13"_s}, u"-0.5"_s},
        {{u"cmd2"_s, u"cmdSign"_s, u"Command13"_s}, u"-2"_s},
        {{u"cmd4"_s, u"Command14"_s}, u""_s},
        {{u"cmd4"_s, u"<Escape>"_s}, u""_s},
    };
    for (const auto& c : cases) {
        const std::string name = c.steps.join(u' ').toStdString();
        KeypadRun run;
        // The steps must be queued before ask(), which does not return until the keypad closes.
        OnNextKeypad(c.steps, run);

        EXPECT_EQ(InspectionKeypad::ask(nullptr), c.result) << name;
        // The driver only records an unknown key name and carries on, so a misspelt step would
        // otherwise go unnoticed.
        EXPECT_TRUE(run.missingKeys.isEmpty()) << name;
        // The two cancel cases expect an empty result, which the driver's own reject() would give
        // as well. This check tells a keypad closed by its key from one the driver had to close.
        EXPECT_FALSE(run.leftOpen) << name;
    }
}

TEST(InspectionKeypad, PointOnAnEmptyDisplayAndAcceptOnNothingDoNothing) {
    KeypadRun run;
    OnNextKeypad({u"Command3"_s, u"Command13"_s, u"cmd_NG"_s, u"cmdBackSpace"_s, u"Command13"_s, u"Command14"_s}, run);

    EXPECT_EQ(InspectionKeypad::ask(nullptr), QString());

    // One entry follows each step: the point and the first accept leave "", NG shows "NG",
    // backspace removes the word whole, and the second accept is refused again. Only Command14
    // closes the keypad.
    EXPECT_EQ(run.displays, (QStringList{u""_s, u""_s, u"NG"_s, u""_s, u""_s, u""_s}));
    EXPECT_EQ(run.stillOpen, (QList<bool>{true, true, true, true, true, false}));
}

TEST(InspectionKeypad, AcceptOnASignAloneKeepsItOpen) {
    KeypadRun run;
    OnNextKeypad({u"cmdSign"_s, u"Command13"_s, u"cmd5"_s, u"Command13"_s}, run);

    EXPECT_EQ(InspectionKeypad::ask(nullptr), u"-5"_s);

    EXPECT_TRUE(run.missingKeys.isEmpty());
    // The refused accept leaves the sign in place, so the 5 that follows completes it to "-5".
    EXPECT_EQ(run.displays, (QStringList{u"-"_s, u"-"_s, u"-5"_s, u"-5"_s}));
    EXPECT_EQ(run.stillOpen, (QList<bool>{true, true, true, false}));
}

TEST(InspectionKeypad, TheFirstThreeDigitsAreGrey) {
    InspectionKeypad keypad;
    keypad.show();

    const QImage picture = keypad.grab().toImage();
    // Inside the face, clear of its border and its centred text.
    auto face = [&](const QString& name) {
        const QPushButton* key = Control<QPushButton>(&keypad, name);
        return picture.pixelColor(key->x() + 12, key->y() + key->height() / 2);
    };
    EXPECT_EQ(face(u"cmd1"_s), QColor(u"#C0C0C0"_s));
    EXPECT_EQ(face(u"cmd3"_s), QColor(u"#C0C0C0"_s));
    // A key outside the first three must differ, or a keypad painted grey all over would pass.
    EXPECT_NE(face(u"cmd4"_s), QColor(u"#C0C0C0"_s));
}

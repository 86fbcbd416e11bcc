#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QScreen>

#include "keypad_driver.h"
#include "keypads/inspection_keypad.h"
#include "touch/design_layout.h"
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
    for (const auto& c : cases) EXPECT_EQ(Type(PressInspectionKey, c.keys), c.display) << c.keys.toStdString();
}

TEST(InspectionKeypadRules, OnlyTheExactVerdictWordsAreReplacedWhole) {
    // A keyboard can type anything into the display; "ok" is not the verdict the OK key puts there.
    EXPECT_EQ(PressInspectionKey(u"ok"_s, KeypadKey::BackSpace), u"o"_s);
    EXPECT_EQ(PressInspectionKey(u"ok"_s, KeypadKey::D5), u"ok5"_s);
    EXPECT_EQ(PressInspectionKey(u"OK1"_s, KeypadKey::Point), u"OK1."_s);
}

TEST(InspectionKeypadRules, ASignAloneIsNoValue) {
    EXPECT_FALSE(KeypadCanAccept(u"-"_s));
    EXPECT_FALSE(KeypadCanAccept(QString()));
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
        OnNextKeypad(c.steps, run);

        EXPECT_EQ(InspectionKeypad::ask(nullptr), c.result) << name;
        EXPECT_TRUE(run.missingKeys.isEmpty()) << name;
        EXPECT_FALSE(run.leftOpen) << name;
    }
}

TEST(InspectionKeypad, PointOnAnEmptyDisplayAndAcceptOnNothingDoNothing) {
    KeypadRun run;
    OnNextKeypad({u"Command3"_s, u"Command13"_s, u"cmd_NG"_s, u"cmdBackSpace"_s, u"Command13"_s, u"Command14"_s}, run);

    EXPECT_EQ(InspectionKeypad::ask(nullptr), QString());

    EXPECT_EQ(run.displays, (QStringList{u""_s, u""_s, u"NG"_s, u""_s, u""_s, u""_s}));
    EXPECT_EQ(run.stillOpen, (QList<bool>{true, true, true, true, true, false}));
}

TEST(InspectionKeypad, AcceptOnASignAloneKeepsItOpen) {
    KeypadRun run;
    OnNextKeypad({u"cmdSign"_s, u"Command13"_s, u"cmd5"_s, u"Command13"_s}, run);

    EXPECT_EQ(InspectionKeypad::ask(nullptr), u"-5"_s);

    EXPECT_TRUE(run.missingKeys.isEmpty());
    EXPECT_EQ(run.displays, (QStringList{u"-"_s, u"-"_s, u"-5"_s, u"-5"_s}));
    EXPECT_EQ(run.stillOpen, (QList<bool>{true, true, true, false}));
}

TEST(InspectionKeypad, ASecondOpeningStartsEmpty) {
    InspectionKeypad keypad;
    KeypadRun first;
    OnNextKeypad({u"cmdOK"_s, u"Command13"_s}, first);
    keypad.exec();
    ASSERT_EQ(keypad.KEYPAD_no, u"OK"_s);

    KeypadRun second;
    OnNextKeypad({u"cmd7"_s, u"Command13"_s}, second);
    keypad.exec();

    EXPECT_EQ(second.displayAtOpening, QString());
    EXPECT_EQ(keypad.KEYPAD_no, u"7"_s);
}

TEST(InspectionKeypad, OpensBorderlessOnTheScreenInItsColours) {
    InspectionKeypad keypad;
    keypad.show();

    EXPECT_TRUE(keypad.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(keypad.screen()->geometry().contains(keypad.geometry()));
    const QImage picture = keypad.grab().toImage();
    EXPECT_EQ(picture.pixelColor(2, 2), QColor(u"#FFE0C0"_s));
    // Inside the face, clear of its border and its centred text.
    auto face = [&](const QPushButton* key) { return picture.pixelColor(key->x() + 12, key->y() + key->height() / 2); };
    EXPECT_EQ(face(keypad.cmd1), QColor(u"#C0C0C0"_s));
    EXPECT_EQ(face(keypad.cmd3), QColor(u"#C0C0C0"_s));
    EXPECT_NE(face(keypad.cmd4), QColor(u"#C0C0C0"_s));
}

TEST(InspectionKeypad, EveryKeyAndTheDisplayFitWithoutOverlapAt1024x768) {
    // The terminal's own screen, and 1024 x 768.
    for (const QSizeF scale : {QSizeF(1.0, 1.0), QSizeF(0.8, 0.75)}) {
        InspectionKeypad keypad;
        keypad.resize(int(Twips(9525) * scale.width()), int(Twips(8460) * scale.height()));
        // A hidden window keeps its resize pending: shown, the controls take the new size.
        keypad.show();
        keypad.Text2->setText(u"-0.125"_s);

        const QFontMetrics display(keypad.Text2->font());
        EXPECT_LE(display.height(), keypad.Text2->height());
        EXPECT_LE(display.horizontalAdvance(keypad.Text2->text()), keypad.Text2->contentsRect().width());
        QList<QWidget*> controls{keypad.Text2};
        for (QPushButton* key : keypad.findChildren<QPushButton*>()) {
            const QRect face = QFontMetrics(key->font()).boundingRect(key->text());
            EXPECT_LE(face.width(), key->width()) << key->objectName().toStdString();
            EXPECT_LE(face.height(), key->height()) << key->objectName().toStdString();
            controls.append(key);
        }
        EXPECT_EQ(controls.size(), 18) << "the display, the sixteen keys and the sign key";
        for (qsizetype i = 0; i < controls.size(); ++i) {
            EXPECT_TRUE(keypad.rect().contains(controls[i]->geometry())) << controls[i]->objectName().toStdString();
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                    << controls[i]->objectName().toStdString() << " " << controls[j]->objectName().toStdString();
        }
        SaveScreenshot(&keypad,
                       u"frmKey2_jaju_%1x%2.png"_s.arg(int(1280 * scale.width())).arg(int(1024 * scale.height())));
    }
}

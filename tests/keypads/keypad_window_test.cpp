/*
 * Runs the same checks on the numeric and the inspection keypad through their common KeypadWindow
 * type. A table gives a factory and the expected looks for each kind, and every test loops over it
 * with a trace naming the kind that failed. Tests of entries open one keypad object several times,
 * since what an earlier opening left behind is what they are about. The layout test shows the
 * keypad without a modal loop and measures its controls at two sizes.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QScreen>
#include <functional>
#include <memory>

#include "keypad_driver.h"
#include "keypads/inspection_keypad.h"
#include "keypads/numeric_keypad.h"
#include "support/screen_driver.h"
#include "touch/design_layout.h"

using namespace Qt::StringLiterals;

// What both keypads promise, checked on each.

namespace {

// What differs between the keypads. The factory gives each round a new object, so no entry or size
// carries over from one case to the next.
struct KeypadKind {
    const char* name;
    std::function<std::unique_ptr<KeypadWindow>()> make;
    QSize designTwips;
    QColor background;
    QString widestValue;  // the display shows it whole
    qsizetype controls;   // the display and every key
    QString screenshot;   // file name with %1x%2 for the screen size; empty: none
};

// The control counts include the display: the numeric keypad has ten digit keys and six others, 16
// + 1 = 17, and the inspection keypad has one key more. Adding or removing a key means changing
// the count here.
const KeypadKind kKinds[] = {
    {"numeric", [] { return std::make_unique<NumericKeypad>(); }, QSize(9615, 9000), QColor(u"#1396E3"_s),
     u"12345678901234567890"_s, 17, QString()},
    {"inspection", [] { return std::make_unique<InspectionKeypad>(); }, QSize(9525, 8460), QColor(u"#FFE0C0"_s),
     u"-0.125"_s, 18, u"frmKey2_jaju_%1x%2.png"_s},
};

// Opens the keypad modally, works `steps` on it and returns what it left as its entry.
QString Work(KeypadWindow& keypad, const QStringList& steps, KeypadRun& run) {
    // The timer is set before exec() so that it fires inside the modal loop. The entry is read
    // after exec() returns, when the keypad is closed but still exists.
    OnNextKeypad(steps, run);
    keypad.exec();
    return keypad.entry();
}

}  // namespace

TEST(Keypads, OpenBorderlessOnTheScreenInTheirColour) {
    for (const KeypadKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const auto keypad = kind.make();
        keypad->show();

        EXPECT_TRUE(keypad->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(keypad->screen()->geometry().contains(keypad->geometry()));
        // A point this close to the corner lies outside the keys and the display, so it shows the
        // window's own colour.
        EXPECT_EQ(keypad->grab().toImage().pixelColor(2, 2), kind.background);
    }
}

TEST(Keypads, CancelAndEscapeOverwriteTheLastEntryWithNothing) {
    for (const KeypadKind& kind : kKinds) {
        for (const QString& close : {u"Command14"_s, u"<Escape>"_s}) {
            SCOPED_TRACE(kind.name + (u" "_s + close).toStdString());
            const auto keypad = kind.make();
            KeypadRun accepted;
            // A value has to be accepted first: a new keypad's empty entry would not show that
            // cancelling overwrites anything.
            ASSERT_EQ(Work(*keypad, {u"cmd5"_s, u"Command13"_s}, accepted), u"5"_s);

            KeypadRun cancelled;
            // The digits typed before the close must not come back either: neither the old "5" nor
            // the "42" on the display is the result.
            EXPECT_EQ(Work(*keypad, {u"cmd4"_s, u"cmd2"_s, close}, cancelled), QString());
            // The driver rejects a keypad its steps leave open, and that would also empty the
            // entry; the cancel has to come from the step itself.
            EXPECT_FALSE(cancelled.leftOpen);
        }
    }
}

TEST(Keypads, ASecondOpeningStartsEmptyAndKeepsTheLastEntryUntilItCloses) {
    for (const KeypadKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const auto keypad = kind.make();
        KeypadRun first;
        ASSERT_EQ(Work(*keypad, {u"cmd5"_s, u"Command13"_s}, first), u"5"_s);

        // Starts with a text the keypad never shows, so the test fails if the timer's function
        // does not run.
        QString displayAtOpening = u"not seen"_s;
        bool openAfterAccept = false;
        QString entryWhileOpen;
        // OnNextKeypad does not record the entry while the keypad is open, so this test queues its
        // own steps. Capturing the locals by reference works because exec() blocks until they have
        // run.
        QTimer::singleShot(0, [&] {
            displayAtOpening = Control<QLineEdit>(keypad.get(), u"Text2"_s)->text();
            QTest::mouseClick(Control<QPushButton>(keypad.get(), u"Command13"_s), Qt::LeftButton);
            openAfterAccept = keypad->isVisible();
            entryWhileOpen = keypad->entry();
            QTest::mouseClick(Control<QPushButton>(keypad.get(), u"Command14"_s), Qt::LeftButton);
        });
        keypad->exec();

        EXPECT_EQ(displayAtOpening, QString());
        EXPECT_TRUE(openAfterAccept);
        // Accepting the empty display is refused, so the entry is still the "5" of the first
        // opening; the cancel that follows replaces it with nothing.
        EXPECT_EQ(entryWhileOpen, u"5"_s);
        EXPECT_EQ(keypad->entry(), QString());

        KeypadRun third;
        // A cancelled opening leaves the keypad usable: the third one starts empty and accepts as
        // usual.
        EXPECT_EQ(Work(*keypad, {u"cmd7"_s, u"Command13"_s}, third), u"7"_s);
        EXPECT_EQ(third.displayAtOpening, QString());
    }
}

TEST(Keypads, EveryKeyAndTheDisplayFitWithoutOverlapAt1024x768) {
    for (const KeypadKind& kind : kKinds) {
        // The terminal's own screen, and 1024 x 768.
        for (const QSizeF scale : {QSizeF(1.0, 1.0), QSizeF(0.8, 0.75)}) {
            SCOPED_TRACE(kind.name + u" %1"_s.arg(scale.width()).toStdString());
            const auto keypad = kind.make();
            // The two directions scale by different factors, 0.8 and 0.75, so the keys change
            // shape as well as size. The fraction of a pixel is cut off.
            const QSize size(int(Twips(kind.designTwips.width()) * scale.width()),
                             int(Twips(kind.designTwips.height()) * scale.height()));
            keypad->resize(size);
            // A hidden window keeps its resize pending: shown, the controls take the new size.
            keypad->show();
            // Stops here if the size was not taken, since the measurements below would then say
            // nothing about the intended screen.
            ASSERT_EQ(keypad->size(), size);
            auto* display = Control<QLineEdit>(keypad.get(), u"Text2"_s);
            display->setText(kind.widestValue);

            const QFontMetrics metrics(display->font());
            EXPECT_LE(metrics.height(), display->height());
            // The text has to fit the area inside the display's frame, which is narrower than the
            // widget.
            EXPECT_LE(metrics.horizontalAdvance(kind.widestValue), display->contentsRect().width());
            QList<QWidget*> controls{display};
            for (QPushButton* key : keypad->findChildren<QPushButton*>()) {
                const QRect face = QFontMetrics(key->font()).boundingRect(key->text());
                EXPECT_LE(face.width(), key->width()) << key->objectName().toStdString();
                EXPECT_LE(face.height(), key->height()) << key->objectName().toStdString();
                controls.append(key);
            }
            // Guards the loops below, which would pass without checking anything if the keys were
            // not found.
            EXPECT_EQ(controls.size(), kind.controls);
            // Each pair is compared once, because the inner loop starts after the outer index. 18
            // controls make 153 pairs.
            for (qsizetype i = 0; i < controls.size(); ++i) {
                EXPECT_TRUE(keypad->rect().contains(controls[i]->geometry()))
                    << controls[i]->objectName().toStdString();
                for (qsizetype j = i + 1; j < controls.size(); ++j)
                    EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                        << controls[i]->objectName().toStdString() << " " << controls[j]->objectName().toStdString();
            }
            // Only the inspection keypad has a file name pattern. At the smaller scale 1280 * 0.8
            // and 1024 * 0.75 give a name ending in 1024x768.
            if (!kind.screenshot.isEmpty())
                SaveScreenshot(keypad.get(),
                               kind.screenshot.arg(int(1280 * scale.width())).arg(int(1024 * scale.height())));
        }
    }
}

#pragma once

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "keypads/keypad_rules.h"

// Key sequences written the way the keys are labelled: "1 . 5", "OK 5", "NG BS", "1 2 C", "- 0 . 5" ("-" the
// sign key).
inline QList<KeypadKey> Keys(const QString& sequence) {
    using namespace Qt::StringLiterals;
    QList<KeypadKey> keys;
    for (const QString& token : sequence.split(u' ', Qt::SkipEmptyParts)) {
        if (token.size() == 1 && token[0].isDigit()) {
            keys.append(DigitKey(token[0].digitValue()));
        } else if (token == u"."_s) {
            keys.append(KeypadKey::Point);
        } else if (token == u"-"_s) {
            keys.append(KeypadKey::Sign);
        } else if (token == u"OK"_s) {
            keys.append(KeypadKey::Ok);
        } else if (token == u"NG"_s) {
            keys.append(KeypadKey::Ng);
        } else if (token == u"BS"_s) {
            keys.append(KeypadKey::BackSpace);
        } else if (token == u"C"_s) {
            keys.append(KeypadKey::Clear);
        } else {
            qFatal("unknown key in a test sequence");
        }
    }
    return keys;
}

template <typename Rule>
QString Type(Rule rule, const QString& sequence) {
    QString display;
    for (KeypadKey key : Keys(sequence)) display = rule(display, key);
    return display;
}

// What an operator did on a keypad that opened modally, and what the keypad showed after each step.
struct KeypadRun {
    bool opened = false;
    QString displayAtOpening;
    QStringList displays;
    QList<bool> stillOpen;
    QStringList missingKeys;
    // The steps left the keypad open; it was cancelled so that the test ends instead of hanging.
    bool leftOpen = false;
};

// Queues the steps for the keypad that is about to open modally. A step is a key's objectName to click,
// "<Escape>" for the keyboard's escape key, or "type:TEXT" for TEXT typed on a keyboard into the display.
inline void OnNextKeypad(const QStringList& steps, KeypadRun& run) {
    using namespace Qt::StringLiterals;
    QTimer::singleShot(0, [steps, &run] {
        auto* keypad = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!keypad) return;
        auto* display = keypad->findChild<QLineEdit*>(u"Text2"_s);
        run.opened = true;
        run.displayAtOpening = display->text();
        for (const QString& step : steps) {
            if (step == u"<Escape>"_s) {
                QTest::keyClick(keypad, Qt::Key_Escape);
            } else if (step.startsWith(u"type:"_s)) {
                QTest::keyClicks(display, step.mid(5));
            } else if (auto* key = keypad->findChild<QPushButton*>(step)) {
                QTest::mouseClick(key, Qt::LeftButton);
            } else {
                run.missingKeys.append(step);
            }
            run.displays.append(display->text());
            run.stillOpen.append(keypad->isVisible());
        }
        if (keypad->isVisible()) {
            run.leftOpen = true;
            keypad->reject();
        }
    });
}

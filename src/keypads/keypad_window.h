#pragma once

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

#include "keypads/keypad_rules.h"
#include "touch/colours.h"
#include "touch/kept_dialog.h"

class DesignLayout;
class QLineEdit;
class QPushButton;

// What both on-screen keypads share: a borderless modal window at a fixed place of the terminal's design
// screen, a display across the top, a grid of picture keys and the entry the caller reads after the
// window has closed. A keypad is its plan: where it sits, how its keys look and what they do.
class KeypadWindow : public QDialog {
    Q_OBJECT
  public:
    // The entry of the latest closing: the accepted display text, or empty when the keypad was cancelled.
    // Every way of closing sets it, so a caller reads the outcome of the opening it just made.
    const QString& entry() const { return entry_; }

    void done(int result) override;

    // Everything in twips; the window rectangle is on the 1280 x 1024 design screen.
    struct Geometry {
        QRect window;
        QRect display;
        QPoint firstKey;
        QSize keyStep;
    };

    struct KeyFace {
        QString text;
        QColor color = Qt::black;
        QColor background = QColor(kUnselectedButton);
        int fontPixels = 44;
        int heightTwips = 1500;
    };

    enum class KeyUse { Press, Accept, Cancel, Nothing };

    // One key: its objectName, its place in rows and columns counted from 1 as on the key plan (or a place of its
    // own in twips, whose height is the key's), its face and what a touch does.
    struct Key {
        QString name{};
        int row = 0;
        int column = 0;
        KeyFace face{};
        KeyUse use = KeyUse::Press;
        KeypadKey press = KeypadKey::D0;
        QRect place{};
    };

    // The digit key "cmd<digit>", and the keys of fixed faces.
    static Key Digit(int row, int column, int digit);
    static Key BackSpace(int row, int column);
    static Key Accept(const QString& name, int row, int column);
    static Key Cancel(const QString& name, int row, int column);
    static Key Blank(const QString& name, int row, int column);

    using KeyRule = QString (*)(const QString& display, KeypadKey key);

    struct Plan {
        QString name{};
        Geometry geometry{};
        QColor background{};
        KeyRule rule = nullptr;
        bool keyboard = false;  // whether the display also takes a connected keyboard
        QList<Key> keys{};
    };

  protected:
    KeypadWindow(QWidget* parent, const Plan& plan);

    // Opens the keypad of the kind kept under `parent` (built on first use) modally and returns its entry; every
    // opening starts with an empty display.
    template <typename Keypad>
    static QString askModal(QWidget* parent) {
        Keypad* keypad = KeptDialog<Keypad>(parent, [parent] { return new Keypad(parent); });
        const std::unique_ptr<Keypad> unkept(parent ? nullptr : keypad);
        keypad->exec();
        return keypad->entry();
    }

    void showEvent(QShowEvent* event) override;

  private:
    void placeOnScreen(const QRect& windowTwips);
    void addKey(const Key& key);
    void press(KeypadKey key);
    void acceptDisplay();

    Geometry geometry_;
    KeyRule rule_;
    DesignLayout* layout_;
    QLineEdit* Text2;
    QString entry_;
};

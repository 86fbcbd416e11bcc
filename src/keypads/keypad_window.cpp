/*
 * Turns a plan into a working keypad window. The constructor builds the display and one button per
 * key, and addKey wires each button to press, acceptDisplay, reject or nothing. A press passes the
 * display's text to the plan's rule and shows what the rule returns, so the display itself holds
 * the entry in progress. Accepting and cancelling both end in done, which fixes the entry that
 * askModal returns after exec.
 */
#include "keypads/keypad_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>
#include <cmath>

#include "touch/colours.h"
#include "touch/design_layout.h"
#include "touch/terminal_look.h"

using namespace Qt::StringLiterals;

namespace {

// Both keypads step 2305 twips from column to column, so this width leaves a gap of 205 between
// neighbours.
constexpr int kKeyWidthTwips = 2100;
// 36 points on the 96 dpi design screen.
constexpr int kDisplayFontPixels = 48;

// Once a style sheet sets background and border, the native pressed look is gone, so the pressed
// colour must be given here for a touch to show.
QString KeyStyle(const QColor& color, const QColor& background) {
    return u"QPushButton { color: %1; background-color: %2; border: 2px solid %3; border-radius: 8px; }"
           u" QPushButton:pressed { background-color: %4; }"_s.arg(color.name(), background.name(),
                                                                   StyleColor(kKeyBorder), StyleColor(kKeyPressed));
}

}  // namespace

// geometry_ and rule_ are copies, so the plan may be a temporary, as it is in both subclasses.
// addKey and placeOnScreen read geometry_ and layout_, so they can run only after the initializer
// list.
KeypadWindow::KeypadWindow(QWidget* parent, const Plan& plan)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      geometry_(plan.geometry),
      rule_(plan.rule),
      layout_(new DesignLayout(this, QSize(Twips(plan.geometry.window.width()), Twips(plan.geometry.window.height())))),
      Text2(new QLineEdit(this)) {
    setObjectName(plan.name);
    setModal(true);
    setFont(QFont(kUiFontFamily));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, plan.background);
    setPalette(palette);
    setAutoFillBackground(true);

    Text2->setObjectName(u"Text2"_s);
    Text2->setFrame(false);
    Text2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont displayFont = Text2->font();
    displayFont.setBold(true);
    Text2->setFont(displayFont);
    Text2->setStyleSheet(u"QLineEdit { background-color: white; color: black; }"_s);
    // Read-only stops typing but not setText, so the keys still work. With a keyboard, typed
    // characters enter the line edit directly, without passing through rule_.
    if (!plan.keyboard) {
        Text2->setReadOnly(true);
        Text2->setFocusPolicy(Qt::NoFocus);
    }
    const QRect& d = plan.geometry.display;
    layout_->placeTwips(Text2, d.left(), d.top(), d.width(), d.height(), kDisplayFontPixels);

    for (const Key& key : plan.keys) addKey(key);
    placeOnScreen(plan.geometry.window);
}

void KeypadWindow::placeOnScreen(const QRect& windowTwips) {
    // The place is fixed on the design screen and scales with the screen the terminal runs on, like its windows.
    // The inspection keypad's place reaches past the right edge of the design screen; it stays on the screen.
    FitToScreen(this, QSize(Twips(windowTwips.width()), Twips(windowTwips.height())),
                QPoint(Twips(windowTwips.left()), Twips(windowTwips.top())), layout_->touchScale());
}

void KeypadWindow::addKey(const Key& key) {
    QRect place = key.place;
    // A null rectangle is the default and means the key sits in the grid; a key with a place of
    // its own needs no row or column.
    if (place.isNull()) {
        // Rows and columns count from 1, hence the minus one. On the inspection keypad, row 3,
        // column 4 gives left 255 + 3 * 2305 = 7170 and top 1455 + 2 * 1755 = 4965.
        const int left = geometry_.firstKey.x() + (key.column - 1) * geometry_.keyStep.width();
        const int top = geometry_.firstKey.y() + (key.row - 1) * geometry_.keyStep.height();
        place = QRect(left, top, kKeyWidthTwips, key.face.heightTwips);
    }
    auto* button = new QPushButton(key.face.text, this);
    button->setObjectName(key.name);
    // Touching a key must not take the focus from the display, nor may Enter press whichever key was touched.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    button->setStyleSheet(KeyStyle(key.face.color, key.face.background));
    layout_->placeTwips(button, place.left(), place.top(), place.width(), place.height(), key.face.fontPixels);

    switch (key.use) {
        case KeyUse::Press:
            // The key code is captured by value because key refers into the plan, which is gone by
            // the time the button is touched.
            connect(button, &QPushButton::clicked, this, [this, press = key.press] { this->press(press); });
            break;
        case KeyUse::Accept:
            connect(button, &QPushButton::clicked, this, &KeypadWindow::acceptDisplay);
            break;
        case KeyUse::Cancel:
            connect(button, &QPushButton::clicked, this, &KeypadWindow::reject);
            break;
        case KeyUse::Nothing:
            break;
    }
}

KeypadWindow::Key KeypadWindow::Digit(int row, int column, int digit) {
    return {.name = u"cmd"_s + QString::number(digit),
            .row = row,
            .column = column,
            .face = {.text = QString::number(digit)},
            .press = DigitKey(digit)};
}

KeypadWindow::Key KeypadWindow::BackSpace(int row, int column) {
    return {.name = u"cmdBackSpace"_s,
            .row = row,
            .column = column,
            .face = {.text = u"←"_s, .color = Qt::blue, .fontPixels = 72},
            .press = KeypadKey::BackSpace};
}

KeypadWindow::Key KeypadWindow::Accept(const QString& name, int row, int column) {
    return {.name = name,
            .row = row,
            .column = column,
            .face = {.text = u"등록"_s, .fontPixels = 36},
            .use = KeyUse::Accept};
}

KeypadWindow::Key KeypadWindow::Cancel(const QString& name, int row, int column) {
    return {.name = name,
            .row = row,
            .column = column,
            .face = {.text = u"닫기"_s, .fontPixels = 36},
            .use = KeyUse::Cancel};
}

// press keeps its default D0 here, which has no effect: addKey connects nothing for
// KeyUse::Nothing, so the button is only drawn.
KeypadWindow::Key KeypadWindow::Blank(const QString& name, int row, int column) {
    return {.name = name, .row = row, .column = column, .use = KeyUse::Nothing};
}

void KeypadWindow::showEvent(QShowEvent* event) {
    // Every opening starts empty, also when a caller opens the same window again; a window system that
    // shows the open window again (spontaneously) keeps what was typed.
    if (!event->spontaneous()) {
        Text2->clear();
        // Gives a display that accepts typing the cursor at once, without a touch on it first.
        if (!Text2->isReadOnly()) Text2->setFocus();
    }
    QDialog::showEvent(event);
}

// The rule gets the whole text and returns the whole new text: under the inspection rule, Sign
// turns "12" into "-12" and, touched again, back into "12".
void KeypadWindow::press(KeypadKey key) {
    Text2->setText(rule_(Text2->text(), key));
}

// A refused accept leaves the window open and its text unchanged, so the operator can go on typing
// or cancel.
void KeypadWindow::acceptDisplay() {
    if (KeypadCanAccept(Text2->text())) accept();
}

// accept and reject both arrive here, and so does Escape, which QDialog turns into a reject. The
// entry is stored before the base class ends exec, so it is ready when the caller reads it. Any
// result but Accepted empties it, so an earlier entry cannot pass for this one.
void KeypadWindow::done(int result) {
    entry_ = result == Accepted ? Text2->text() : QString();
    QDialog::done(result);
}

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

constexpr int kKeyWidthTwips = 2100;
// 36 points on the 96 dpi design screen.
constexpr int kDisplayFontPixels = 48;

QString KeyStyle(const QColor& color, const QColor& background) {
    return u"QPushButton { color: %1; background-color: %2; border: 2px solid %3; border-radius: 8px; }"
           u" QPushButton:pressed { background-color: %4; }"_s.arg(color.name(), background.name(),
                                                                   StyleColor(kKeyBorder), StyleColor(kKeyPressed));
}

}  // namespace

KeypadWindow::KeypadWindow(QWidget* parent, const QString& name, const Geometry& geometry, const QColor& background,
                           KeyRule rule)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      Text2(new QLineEdit(this)),
      geometry_(geometry),
      rule_(rule),
      layout_(new DesignLayout(this, QSize(Twips(geometry.window.width()), Twips(geometry.window.height())))) {
    setObjectName(name);
    setModal(true);
    setFont(QFont(kUiFontFamily));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    setPalette(palette);
    setAutoFillBackground(true);

    Text2->setObjectName(u"Text2"_s);
    Text2->setFrame(false);
    Text2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont displayFont = Text2->font();
    displayFont.setBold(true);
    Text2->setFont(displayFont);
    Text2->setStyleSheet(u"QLineEdit { background-color: white; color: black; }"_s);
    const QRect& d = geometry.display;
    layout_->placeTwips(Text2, d.left(), d.top(), d.width(), d.height(), kDisplayFontPixels);

    placeOnScreen(geometry.window);
}

void KeypadWindow::placeOnScreen(const QRect& windowTwips) {
    // The place is fixed on the design screen and scales with the screen the terminal runs on, like its windows.
    // The inspection keypad's place reaches past the right edge of the design screen; it stays on the screen.
    FitToScreen(this, QSize(Twips(windowTwips.width()), Twips(windowTwips.height())),
                QPoint(Twips(windowTwips.left()), Twips(windowTwips.top())));
}

QPushButton* KeypadWindow::addKey(const QString& name, int row, int column, const KeyFace& face) {
    const int left = geometry_.firstKey.x() + (column - 1) * geometry_.keyStep.width();
    const int top = geometry_.firstKey.y() + (row - 1) * geometry_.keyStep.height();
    return makeKey(name, QRect(left, top, kKeyWidthTwips, face.heightTwips), face);
}

QPushButton* KeypadWindow::addKeyAt(const QString& name, const QRect& placeTwips, const KeyFace& face,
                                    KeypadKey action) {
    QPushButton* key = makeKey(name, placeTwips, face);
    connect(key, &QPushButton::clicked, this, [this, action] { press(action); });
    return key;
}

QPushButton* KeypadWindow::makeKey(const QString& name, const QRect& placeTwips, const KeyFace& face) {
    auto* key = new QPushButton(face.text, this);
    key->setObjectName(name);
    // Touching a key must not take the focus from the display, nor may Enter press whichever key was touched.
    key->setFocusPolicy(Qt::NoFocus);
    key->setAutoDefault(false);
    QFont font = key->font();
    font.setBold(true);
    key->setFont(font);
    key->setStyleSheet(KeyStyle(face.color, face.background));
    layout_->placeTwips(key, placeTwips.left(), placeTwips.top(), placeTwips.width(), placeTwips.height(),
                        face.fontPixels);
    return key;
}

QPushButton* KeypadWindow::addKey(const QString& name, int row, int column, const KeyFace& face, KeypadKey action) {
    QPushButton* key = addKey(name, row, column, face);
    connect(key, &QPushButton::clicked, this, [this, action] { press(action); });
    return key;
}

QPushButton* KeypadWindow::addAcceptKey(const QString& name, int row, int column) {
    QPushButton* key = addKey(name, row, column, {.text = u"등록"_s, .fontPixels = 36});
    connect(key, &QPushButton::clicked, this, &KeypadWindow::acceptDisplay);
    return key;
}

QPushButton* KeypadWindow::addCancelKey(const QString& name, int row, int column) {
    QPushButton* key = addKey(name, row, column, {.text = u"닫기"_s, .fontPixels = 36});
    connect(key, &QPushButton::clicked, this, &KeypadWindow::reject);
    return key;
}

KeypadWindow::KeyFace KeypadWindow::DigitFace(int digit) {
    return {.text = QString::number(digit)};
}

KeypadWindow::KeyFace KeypadWindow::BackSpaceFace() {
    return {.text = u"←"_s, .color = Qt::blue, .fontPixels = 72};
}

void KeypadWindow::showEvent(QShowEvent* event) {
    // Every opening starts empty, also when a caller opens the same window again; a window system that
    // shows the open window again (spontaneously) keeps what was typed.
    if (!event->spontaneous()) {
        Text2->clear();
        if (!Text2->isReadOnly()) Text2->setFocus();
    }
    QDialog::showEvent(event);
}

void KeypadWindow::press(KeypadKey key) {
    Text2->setText(rule_(Text2->text(), key));
}

void KeypadWindow::acceptDisplay() {
    if (KeypadCanAccept(Text2->text())) accept();
}

void KeypadWindow::done(int result) {
    KEYPAD_no = result == Accepted ? Text2->text() : QString();
    QDialog::done(result);
}

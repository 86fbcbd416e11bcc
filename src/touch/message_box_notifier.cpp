/*
 * Shows a modal box with a coloured title band, a message and one or two touch keys, and returns
 * the operator's answer. show() builds a TouchBox for one use, runs it and reads the answer left
 * by the touched key or preset by the constructor. show() and setBusy() share the application's
 * stack of override cursors: show() lays an arrow on top and takes one entry off afterwards, so a
 * wait pointer set before the box comes back.
 */
#include "touch/message_box_notifier.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>

#include "touch/colours.h"
#include "touch/design_layout.h"
#include "touch/terminal_look.h"
#include "touch/touch_button.h"

using namespace Qt::StringLiterals;

namespace {

// The box as drawn on the 1280 x 1024 terminal: a title band, the message, and a row of touch keys.
constexpr QSize kBoxSize(640, 340);
constexpr QRect kTitleArea(0, 0, 640, 56);
constexpr QRect kTextArea(24, 72, 592, 156);
constexpr int kKeyTop = 244, kKeyWidth = 200, kKeyHeight = 80, kKeyGap = 24;
constexpr int kTitlePixels = 26, kTextPixels = 26, kKeyPixels = 30;

struct Key {
    QString name;
    QString caption;
    BoxAnswer answer;
};

// The list is never empty, and the declining key of a pair stands last: TouchBox takes the last
// key's answer when the box is closed without a key.
QList<Key> keysOf(BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::Ok:
            break;
        case BoxButtons::RetryCancel:
            return {{u"boxRetry"_s, u"다시 시도"_s, BoxAnswer::Retry}, {u"boxCancel"_s, u"취소"_s, BoxAnswer::Cancel}};
        case BoxButtons::YesNo:
            return {{u"boxYes"_s, u"예"_s, BoxAnswer::Yes}, {u"boxNo"_s, u"아니오"_s, BoxAnswer::No}};
        case BoxButtons::OkCancel:
            return {{u"boxOk"_s, u"확인"_s, BoxAnswer::Ok}, {u"boxCancel"_s, u"취소"_s, BoxAnswer::Cancel}};
    }
    return {{u"boxOk"_s, u"확인"_s, BoxAnswer::Ok}};
}

// The title band tells errors from notices at a glance.
QString bandColor(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Critical:
            return StyleColor(kErrorBand);
        case BoxIcon::Warning:
            return StyleColor(kWarningBand);
        case BoxIcon::Question:
        case BoxIcon::Information:
        case BoxIcon::None:
            break;
    }
    return StyleColor(kNoticeBand);
}

// The terminal's own box, sized for fingers and scaled to the screen like its windows.
class TouchBox : public QDialog {
  public:
    TouchBox(BoxIcon icon, const QString& title, const QString& text, BoxButtons buttons, QWidget* parent)
        : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        setObjectName(u"TouchBox"_s);
        setWindowTitle(title);
        setModal(true);
        setFont(QFont(kUiFontFamily));
        setStyleSheet(u"QDialog#TouchBox { background-color: %1; border: 2px solid %2; }"_s.arg(
            StyleColor(kScreenBackground), StyleColor(kKeyBorder)));
        // The size is settled before any control is placed, since the layout scales to the
        // window's current size. With 1024 x 768 available the scale is 0.75, giving a box of 480
        // x 255.
        FitToScreen(this, kBoxSize);
        setFixedSize(size());
        auto* layout = new DesignLayout(this, kBoxSize);

        auto* band = new QLabel(title, this);
        band->setObjectName(u"boxTitle"_s);
        band->setAlignment(Qt::AlignCenter);
        band->setStyleSheet(u"background-color: %1; color: white; font-weight: bold;"_s.arg(bandColor(icon)));
        layout->place(band, kTitleArea, kTitlePixels);

        message_ = new QLabel(text, this);
        message_->setObjectName(u"boxText"_s);
        message_->setAlignment(Qt::AlignCenter);
        message_->setWordWrap(true);
        message_->setStyleSheet(u"color: black; font-weight: bold;"_s);
        layout->place(message_, kTextArea, kTextPixels);

        const QList<Key> keys = keysOf(buttons);
        // Centres the row: two keys take 2 * 200 + 24 = 424, so they start at 108 and 332; a
        // single key starts at 220.
        const int rowWidth = int(keys.size()) * kKeyWidth + (int(keys.size()) - 1) * kKeyGap;
        int left = (kBoxSize.width() - rowWidth) / 2;
        for (const Key& key : keys) {
            auto* button = new TouchButton(key.name, key.caption, this);
            // Otherwise Enter could press a key in a dialog.
            button->setAutoDefault(false);
            layout->place(button, QRect(left, kKeyTop, kKeyWidth, kKeyHeight), kKeyPixels);
            // The answer is captured by value because the key list is gone once the constructor
            // returns. Declining keys call accept() too; only answer_ tells them apart.
            connect(button, &QPushButton::clicked, this, [this, answer = key.answer] {
                answer_ = answer;
                accept();
            });
            left += kKeyWidth + kKeyGap;
        }
        // Closing the box without a key (Escape) is the cautious answer.
        answer_ = buttons == BoxButtons::Ok ? BoxAnswer::Ok : keys.last().answer;
    }

    BoxAnswer answer() const { return answer_; }

  protected:
    void showEvent(QShowEvent* event) override {
        // Shrinks from the font size the layout set. The box's size is fixed, so the layout's font
        // scale stays the same and it does not undo this.
        ShrinkToFit(message_);
        QDialog::showEvent(event);
    }

  private:
    QLabel* message_;
    BoxAnswer answer_;
};

}  // namespace

BoxAnswer MessageBoxNotifier::show(BoxIcon icon, const QString& title, const QString& text, BoxButtons buttons) {
    TouchBox box(icon, title, text, buttons, QApplication::activeWindow());
    // The pointer must not stay busy while the operator reads.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QApplication::restoreOverrideCursor();
    return box.answer();
}

// Repeated busy calls leave one entry, as the wait cursor is pushed only onto an empty stack;
// ending the busy state removes every override cursor, whoever set it.
void MessageBoxNotifier::setBusy(bool busy) {
    if (busy) {
        if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

/*
 * Shows the program's messages as Qt message boxes and switches the wait cursor on and off. The
 * request's own enum values are translated to Qt's before the box runs, and the pressed button is
 * translated back. Both methods work on QApplication's stack of override cursors: show pushes an
 * arrow and pops it again, so a wait cursor that was set before returns once the box closes.
 */
#include "runtime/message_box_notifier.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QMessageBox::Icon toIcon(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Information:
            return QMessageBox::Information;
        case BoxIcon::Warning:
            return QMessageBox::Warning;
        case BoxIcon::Critical:
            return QMessageBox::Critical;
        case BoxIcon::Question:
            return QMessageBox::Question;
        case BoxIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toButtons(BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::Ok:
            return QMessageBox::Ok;
        case BoxButtons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
        case BoxButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case BoxButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Any code without a case of its own, Cancel included, becomes Cancel.
BoxAnswer toAnswer(int button) {
    switch (button) {
        case QMessageBox::Ok:
            return BoxAnswer::Ok;
        case QMessageBox::Retry:
            return BoxAnswer::Retry;
        case QMessageBox::Yes:
            return BoxAnswer::Yes;
        case QMessageBox::No:
            return BoxAnswer::No;
        default:
            return BoxAnswer::Cancel;
    }
}

}  // namespace

BoxAnswer MessageBoxNotifier::show(BoxIcon icon, const QString& title, const QString& text, BoxButtons buttons) {
    QMessageBox box(toIcon(icon), title, text, toButtons(buttons), QApplication::activeWindow());
    // The operator must see the box over the full-screen windows, and the pointer must not stay busy.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    QApplication::restoreOverrideCursor();
    return toAnswer(answer);
}

// Busy does not nest: a second true adds nothing to the cursor stack, and one false empties it,
// however many entries it holds.
void MessageBoxNotifier::setBusy(bool busy) {
    if (busy) {
        if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

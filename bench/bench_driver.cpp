/*
 * Sends synthetic mouse clicks to the screens and answers modal dialogs from zero-delay timers,
 * which fire in the dialog's own event loop while the click that opened it has yet to return.
 * OnKeypad() and OnMessage() are both OnModal() with a fixed dialog name, so each must be called
 * before the touch it answers. Failed expectations do not stop the run: they gather in one
 * process-wide list until it is taken.
 */
#include "bench_driver.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "grid/grid_view.h"
#include "grid/grid_widget.h"

using namespace Qt::StringLiterals;

namespace BenchDriver {

namespace {

QStringList& problems() {
    static QStringList list;
    return list;
}

void clickChild(QWidget* parent, const QString& name) {
    auto* button = parent->findChild<QPushButton*>(name);
    if (!button) return Problem(u"no button "_s + name + u" on "_s + parent->objectName());
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

QStringList TakeProblems() {
    return std::exchange(problems(), {});
}

void Problem(const QString& text) {
    problems().append(text);
}

void OnModal(const QString& dialogName, const std::function<void(QWidget*)>& act) {
    QTimer::singleShot(0, [dialogName, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != dialogName) {
            Problem(u"expected the dialog "_s + dialogName + u", found "_s + (modal ? modal->objectName() : u"none"_s));
            return;
        }
        // `act` may itself queue an answer and touch a control, so a second dialog can be opened
        // and answered from inside the first.
        act(modal);
        // A dialog that is still open would hold the bench.
        if (modal->isVisible()) {
            Problem(dialogName + u" stayed open"_s);
            modal->close();
        }
    });
}

void OnKeypad(const QString& digits) {
    OnModal(u"frmKey2"_s, [digits](QWidget* keypad) {
        for (const QChar digit : digits) clickChild(keypad, u"cmd"_s + digit);
        clickChild(keypad, u"Command13"_s);
    });
}

void OnMessage(const QString& expected) {
    OnModal(u"frm_MSG_001"_s, [expected](QWidget* message) {
        const auto* text = message->findChild<QLabel*>(u"Lb_msg"_s);
        if (!text || text->text() != expected)
            Problem(u"the message was \""_s + (text ? text->text() : QString()) + u"\", not \""_s + expected + u"\""_s);
        clickChild(message, u"Command14"_s);
    });
}

void Click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
}

void TouchCell(GridWidget* grid, int col, int row) {
    GridView* view = grid->view();
    // Model indexes count from 0, so column 1, row 1 is index (0, 0).
    const QModelIndex cell = view->model()->index(row - 1, col - 1);
    view->scrollTo(cell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
}

void Settle() {
    QApplication::processEvents();
    // processEvents() leaves deferred deletes pending at this level, so they are sent by hand; the
    // second pass handles what they posted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

}  // namespace BenchDriver

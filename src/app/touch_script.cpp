/*
 * Plays a list of text commands against the running program's own widgets by sending them mouse
 * events. A script file named by an environment variable is read once, and its non-blank lines go
 * to a new object that works through them from single-shot timers. Each step looks up the control
 * its line names, polls again while that control is not ready, and otherwise arms the next step
 * before it acts. A line that cannot be done, or whose control stays away too long, ends the
 * application with a failure code.
 */
#include "app/touch_script.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <cstdio>

#include "grid/grid_widget.h"
#include "platform/diagnostics.h"

using namespace Qt::StringLiterals;

namespace {

// Serves both as the pause between two lines and as the polling interval while a control is
// awaited.
constexpr int kStepPauseMs = 50;
constexpr int kPatienceMs = 30000;
constexpr int kFailureExitCode = 3;

// Where a touch looks: the modal dialog in front, else the front window, else every other window shown.
QList<QWidget*> windowsInFront() {
    // With a modal dialog open nothing behind it is searched, so a line naming a control there
    // waits until the dialog has closed.
    if (QWidget* modal = QApplication::activeModalWidget()) return {modal};
    QList<QWidget*> windows;
    if (QWidget* front = QApplication::activeWindow()) windows.append(front);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !windows.contains(window)) windows.append(window);
    }
    return windows;
}

// The first match in window order wins, so a name in the front window takes precedence over the
// same name elsewhere. With shownOnly false a hidden control is found too, which expect needs.
QWidget* findControl(const QString& name, bool shownOnly) {
    for (QWidget* window : windowsInFront()) {
        if (window->objectName() == name && (!shownOnly || window->isVisible())) return window;
        for (QWidget* control : window->findChildren<QWidget*>(name)) {
            if (!shownOnly || control->isVisible()) return control;
        }
    }
    return nullptr;
}

// A finger's press and lift at a point of a widget, as the screen's driver delivers them.
void press(QWidget* widget, QPoint at) {
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent down(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    // The last button argument is the state after the event, so the lifted button is no longer in
    // it.
    QMouseEvent up(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

}  // namespace

void TouchScript::startFromEnvironment(QObject* parent) {
    const QString path = qEnvironmentVariable("PANEL_TOUCH_SCRIPT");
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "touch script %s cannot be read\n", qPrintable(path));
        QApplication::exit(kFailureExitCode);
        return;
    }
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // Trimming also takes off the carriage return of a file with Windows line ends.
        if (!line.trimmed().isEmpty()) lines.append(line.trimmed());
    }
    qCInfo(lcStart).noquote() << "touch script" << path << "with" << lines.size() << "lines";
    new TouchScript(lines, parent);
}

TouchScript::TouchScript(QStringList lines, QObject* parent) : QObject(parent), lines_(std::move(lines)) {
    waiting_.start();
    QTimer::singleShot(kStepPauseMs, this, &TouchScript::step);
}

QWidget* TouchScript::target(const QStringList& words) const {
    const QString& verb = words[0];
    if (words.size() < 2) return nullptr;
    if (verb == u"expect"_s) {
        auto* label = qobject_cast<QLabel*>(findControl(words[1], false));
        // Splitting at single spaces and joining with them again keeps runs of spaces inside the
        // expected text.
        const QString text = words.mid(2).join(u' ');
        return label && label->text() == text ? label : nullptr;
    }
    QWidget* control = findControl(words[1], true);
    if (!control || !control->isEnabled()) return nullptr;
    if (verb == u"cell"_s && !qobject_cast<GridWidget*>(control)) return nullptr;
    return control;
}

bool TouchScript::perform(const QStringList& words, QWidget* target) {
    const QString& verb = words[0];
    if (verb == u"touch"_s) {
        press(target, target->rect().center());
    } else if (verb == u"cell"_s) {
        auto* view = target->findChild<QTableView*>();
        const int column = words.value(2).toInt();
        const int row = words.value(3).toInt();
        // The script counts from 1 and the model from 0: "cell G 3 2" asks for row 1, column 2. A
        // missing number reads as 0 and asks for -1.
        const QModelIndex index = view ? view->model()->index(row - 1, column - 1) : QModelIndex();
        if (!index.isValid()) return false;
        // The scroll must come first, because visualRect of a cell out of view lies outside the
        // viewport and the press would miss it.
        view->scrollTo(index);
        press(view->viewport(), view->visualRect(index).center());
    } else if (verb != u"expect"_s && verb != u"visible"_s) {
        return false;
    }
    return true;
}

void TouchScript::step() {
    if (next_ >= lines_.size()) return;
    const QString line = lines_[next_];
    const QStringList words = line.split(u' ');
    // A mark names a file and no control, so it is done before any lookup.
    if (words[0] == u"mark"_s) {
        ++next_;
        QFile mark(words.mid(1).join(u' '));
        if (!mark.open(QIODevice::WriteOnly) || mark.write("done\n") != 5) return fail(u"cannot write: "_s + line);
        mark.close();
        waiting_.restart();
        QTimer::singleShot(kStepPauseMs, this, &TouchScript::step);
        return;
    }
    QWidget* control = target(words);
    if (!control) {
        // The time runs from the last line completed, not from the start of the script.
        if (waiting_.elapsed() > kPatienceMs) return fail(u"never came: "_s + line);
        QTimer::singleShot(kStepPauseMs, this, &TouchScript::step);
        return;
    }
    // Advanced before the touch, since a modal dialog opened by it runs step again from inside
    // perform, which would otherwise repeat this line.
    ++next_;
    waiting_.restart();
    // The next step is due before this touch: a touch that opens a modal dialog returns only once it closed,
    // and the next steps are what closes it.
    QTimer::singleShot(kStepPauseMs, this, &TouchScript::step);
    qCInfo(lcStart).noquote() << "touch script:" << line;
    if (!perform(words, control)) fail(u"cannot do: "_s + line);
}

void TouchScript::fail(const QString& why) {
    std::fprintf(stderr, "touch script: %s\n", qPrintable(why));
    qCWarning(lcStart).noquote() << "touch script:" << why;
    // Every event loop ends, the modal dialogs' too, so the program reaches its end with this code.
    QApplication::exit(kFailureExitCode);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) dialog->reject();
    }
}

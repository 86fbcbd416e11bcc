#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

class QWidget;

// A test's fingers on the real program. When the environment names a file in PANEL_TOUCH_SCRIPT, the program
// plays its lines once its main window is shown, one touch after the other, so that a test can drive the
// terminal it started as a child process (and kill it wherever it likes). Nothing else reads the variable; an
// operator's terminal never has it. The lines, addressing controls by their plant names:
//   touch NAME          the control NAME, in the open modal dialog when there is one, else in the front window
//   cell NAME COL ROW   a cell of the grid NAME (columns and rows from 1)
//   expect NAME TEXT    waits until the label NAME shows TEXT (the rest of the line; hidden carriers too)
//   visible NAME        waits until the control NAME is shown
//   mark FILE           writes FILE, so the test knows every line before it is done
// A step waits up to 30 s for its control; one that never comes ends the program with exit code 3, saying why.
class TouchScript : public QObject {
    Q_OBJECT
  public:
    // The script the environment names, started; nothing when it names none.
    static void startFromEnvironment(QObject* parent);

  private:
    TouchScript(QStringList lines, QObject* parent);
    void step();
    // The step's control when it is there and ready; nullptr to wait.
    QWidget* target(const QStringList& words) const;
    bool perform(const QStringList& words, QWidget* target);
    void fail(const QString& why);

    QStringList lines_;
    int next_ = 0;
    QElapsedTimer waiting_;
};

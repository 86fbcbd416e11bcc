#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class GridWidget;
class QWidget;

// Touches screens as an operator does and answers the modal dialogs they open, without waiting: the answer is
// queued before the touch and runs as soon as the dialog's own event loop starts.
namespace BenchDriver {

// What went wrong while driving (a dialog that did not open, a message that was not the expected one); empty
// while all went as planned. Cleared by TakeProblems().
QStringList TakeProblems();
void Problem(const QString& text);

// Acts on the modal dialog named `dialogName` that the next touch opens.
void OnModal(const QString& dialogName, const std::function<void(QWidget*)>& act);
// Types digits on the numeric keypad that the next touch opens, and accepts them.
void OnKeypad(const QString& digits);
// Confirms the message dialog the next touch opens; a text other than `expected` is a problem.
void OnMessage(const QString& expected);

void Click(QWidget* widget);
// A touch on a data cell (rows and columns from 1), scrolled into view first.
void TouchCell(GridWidget* grid, int col, int row);
// Runs what is due (timers, answers, deferred deletes) outside any measurement; a queued answer whose dialog
// never opened is reported here.
void Settle();

}  // namespace BenchDriver

#pragma once

#include <QSize>
#include <QString>

class DesignLayout;
class QDialog;
class QWidget;
class TouchButton;
class GridBinding;

// What the defect and downtime dialogs share: the blue borderless window drawn in twips for the 1280 x 1024
// terminal and scaled to the screen, the two keys at its foot, and the keypad on the amount column.
namespace EntryDialog {

// Sets the window up and returns the layout its controls are placed with (in twips of the dialog).
DesignLayout* Setup(QDialog* dialog, const QString& name, QSize twips);
// The font scale of the window against its design; the grid's zoom.
double Zoom(const QDialog* dialog, QSize twips);

// A key of the dialog's foot (2220 x 1500 twips) with its top left corner at the given twips.
TouchButton* AddKey(QDialog* dialog, DesignLayout* layout, const QString& name, const QString& caption, int left,
                    int top);

// A touch on a data cell of the amount column opens the numeric keypad; the count it returns becomes the cell's
// value. A cancelled keypad, or digits too large for a count (refused with a message by the keypad), leave the
// cell as it was. Touches elsewhere do nothing.
void EnterAmount(QWidget* dialog, GridBinding& spread, const QString& amountColumn, int col, int row);

// Saving writes only for a job: a dialog opened while the running screen showed none refuses.
void RefuseWithoutJob();
// An amount or a total too large for a 32-bit count; nothing is written. `what` names it with its particle
// ("불량 수량의 합계가").
void RefuseTooLarge(const QString& what);

}  // namespace EntryDialog

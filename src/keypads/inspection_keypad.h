#pragma once

#include "keypads/keypad_window.h"

// The inspection value keypad: a measurement with decimals and a sign, or the verdict "OK" or "NG". Same
// contract as the numeric keypad; its display also takes a connected keyboard.
class InspectionKeypad : public KeypadWindow {
    Q_OBJECT
  public:
    explicit InspectionKeypad(QWidget* parent = nullptr);

    // Opens a keypad modally and returns its entry: the value accepted, or empty when cancelled.
    static QString ask(QWidget* parent);
};

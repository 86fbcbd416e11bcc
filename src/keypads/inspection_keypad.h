#pragma once

#include "keypads/keypad_window.h"

// The inspection value keypad: a measurement with decimals and a sign, or the verdict "OK" or "NG". Same
// contract as the numeric keypad; its display also takes a connected keyboard.
class InspectionKeypad : public KeypadWindow {
    Q_OBJECT
  public:
    explicit InspectionKeypad(QWidget* parent = nullptr);

    // Opens a keypad modally and returns its KEYPAD_no: the value accepted, or empty when cancelled.
    static QString ask(QWidget* parent);

    QPushButton* cmd1;
    QPushButton* cmd2;
    QPushButton* cmd3;
    QPushButton* cmdOK;
    QPushButton* cmd4;
    QPushButton* cmd5;
    QPushButton* cmd6;
    QPushButton* cmd_NG;
    QPushButton* cmd7;
    QPushButton* cmd8;
    QPushButton* cmd9;
    QPushButton* Command13;
    QPushButton* cmdBackSpace;
    QPushButton* cmd0;
    QPushButton* Command3;
    QPushButton* Command14;
    // Beside the display: limits below zero need values below zero.
    QPushButton* cmdSign;
};

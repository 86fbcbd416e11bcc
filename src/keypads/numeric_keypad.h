#pragma once

#include <QtGlobal>
#include <limits>
#include <optional>

#include "keypads/keypad_window.h"

// The numeric keypad: a string of digits for whole numbers (worker count, good count, defect quantities,
// downtime minutes). It knows nothing of its caller; the caller opens it modally and reads KEYPAD_no.
class NumericKeypad : public KeypadWindow {
    Q_OBJECT
  public:
    explicit NumericKeypad(QWidget* parent = nullptr);

    // Opens a keypad modally and returns its KEYPAD_no: the digits accepted, or empty when cancelled.
    static QString ask(QWidget* parent);
    // The same for a caller that stores a count: nothing when cancelled, and nothing after telling the
    // operator when the digits exceed the count's range (at most a 32-bit count), so the caller keeps its
    // value either way.
    static std::optional<qint32> askCount(QWidget* parent, qint32 largest = std::numeric_limits<qint32>::max());

    QPushButton* cmd1;
    QPushButton* cmd2;
    QPushButton* cmd3;
    QPushButton* cmdCrea;
    QPushButton* cmd4;
    QPushButton* cmd5;
    QPushButton* cmd6;
    QPushButton* cmdBackSpace;
    QPushButton* cmd7;
    QPushButton* cmd8;
    QPushButton* cmd9;
    QPushButton* Command20;
    QPushButton* cmd0;
    QPushButton* Command13;
    QPushButton* Command14;
    QPushButton* Command19;
};

#pragma once

#include <QtGlobal>
#include <limits>
#include <optional>

#include "keypads/keypad_window.h"

// The numeric keypad: a string of digits for whole numbers (worker count, good count, defect quantities,
// downtime minutes). It knows nothing of its caller; the caller opens it modally and reads its entry.
class NumericKeypad : public KeypadWindow {
    Q_OBJECT
  public:
    explicit NumericKeypad(QWidget* parent = nullptr);

    // Opens a keypad modally and returns its entry: the digits accepted, or empty when cancelled.
    static QString ask(QWidget* parent);
    // The same for a caller that stores a count: nothing when cancelled, and nothing after telling the
    // operator when the digits exceed the count's range (at most a 32-bit count), so the caller keeps its
    // value either way.
    static std::optional<qint32> askCount(QWidget* parent, qint32 largest = std::numeric_limits<qint32>::max());
};

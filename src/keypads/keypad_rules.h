#pragma once

#include <QString>
#include <QtGlobal>
#include <limits>
#include <optional>

// The keys of the two on-screen keypads. The digits come first, so a digit's key is KeypadKey(digit).
enum class KeypadKey { D0, D1, D2, D3, D4, D5, D6, D7, D8, D9, Point, Sign, Ok, Ng, BackSpace, Clear };

KeypadKey DigitKey(int digit);

// What one key of the numeric keypad (whole numbers) makes of the display. Keys that keypad does not
// have (point, sign, OK, NG) leave the display as it is.
QString PressNumericKey(const QString& display, KeypadKey key);

// The same for the inspection keypad (measurements and the verdict words "OK" and "NG"); it has no clear key.
// Its sign key puts a minus in front of the value or takes it away, whenever it is touched, so that a value
// below zero is entered the way it is written (-0.5) or by touching the sign after the digits.
QString PressInspectionKey(const QString& display, KeypadKey key);

// Accept closes a keypad only on a non-empty display, since empty text is the caller's sign for "cancelled";
// nor on a minus alone, which is no value.
bool KeypadCanAccept(const QString& display);

// The keypad hands back any number of digits; a caller that stores a count takes only what fits its range,
// at most a 32-bit whole number. Nothing when the text is empty, holds anything but digits or is too large.
std::optional<qint32> KeypadCount(const QString& text, qint32 largest = std::numeric_limits<qint32>::max());

// Title and text of the box a caller shows when it refuses a keypad count.
QString KeypadCountRefusedTitle();
QString KeypadCountRefusedText(qint32 largest = std::numeric_limits<qint32>::max());

#pragma once

#include <QString>

// The one font family of every screen. On Linux NanumGothic stands in for the Korean Windows fonts.
inline const QString kUiFontFamily = QStringLiteral("NanumGothic");

// Read and touched at arm's length on the floor: no text the operator must read is drawn smaller than this, and
// nothing a finger must hit is lower.
inline constexpr int kSmallestTextPixels = 11;
inline constexpr int kSmallestTouchPixels = 48;

// What every screen of the process shares: the font, how much of the drawn controls' pictures Qt keeps for
// redrawing them (the terminal runs for weeks; Qt's default lets that cache grow to 10 MB), and that a hidden window
// keeps no picture of itself.
void UseTerminalLook();

#pragma once

#include <QString>

// The one font family of every screen. On Linux NanumGothic stands in for the Korean Windows fonts.
inline const QString kUiFontFamily = QStringLiteral("NanumGothic");

// What every screen of the process shares: the font, and how much of the drawn controls' pictures Qt keeps
// for redrawing them (the terminal runs for weeks; Qt's default lets that cache grow to 10 MB).
void UseTerminalLook();

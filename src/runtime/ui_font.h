#pragma once

#include <QString>

// The one font family of every screen. On Linux NanumGothic stands in for the Korean Windows fonts.
inline const QString kUiFontFamily = QStringLiteral("NanumGothic");

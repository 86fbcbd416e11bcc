#pragma once

#include <QRgb>
#include <QString>

// The terminal's colours (RGB), named for what they tell the operator. Screens, dialogs and keypads take their
// colours from here, in code and in style sheets alike.

// Buttons: a button counts as selected when it has the selected colour.
inline constexpr QRgb kSelectedButton = 0xFF8000;
inline constexpr QRgb kUnselectedButton = 0xFAFAFC;
inline constexpr QRgb kKeyPressed = kSelectedButton;
inline constexpr QRgb kButtonBorder = 0x7F7F8F;
inline constexpr QRgb kKeyBorder = 0x505050;
// The thick border of a button or value box while a finger is on it.
inline constexpr QRgb kPressedBorder = 0x273FC5;

// Work order rows of the list.
inline constexpr QRgb kFinishedRow = 0xFF8080;
inline constexpr QRgb kRunningRow = 0x00C000;

// Grid cells and the value boxes that behave like them.
inline constexpr QRgb kLockedCell = 0xFFFFFF;
inline constexpr QRgb kEditableCell = 0xFFFFC0;  // also a value box that opens a keypad or dialog when touched
inline constexpr QRgb kPopupCell = 0xD5FEAF;     // a column whose cells open a keypad or picker
inline constexpr QRgb kGridHeaderBack = 0xD9DEFD;
inline constexpr QRgb kGridHeaderShadow = 0x8080FF;
inline constexpr QRgb kGridHeaderText = 0x273FC5;
inline constexpr QRgb kGridLines = 0xC0C0FF;
inline constexpr QRgb kGridSelectionBack = 0xAADCF7;
inline constexpr QRgb kGridSelectionText = 0x000000;

// Window backgrounds: the blue of the dialogs, the list and entry screens and the numeric keypad; the grey of the
// running and inspection screens and of the message boxes.
inline constexpr QRgb kDialogBackground = 0x1396E3;
inline constexpr QRgb kDialogFrame = 0x0B5E91;  // the start window's edge on the dialog blue
inline constexpr QRgb kScreenBackground = 0xE0E0E0;
inline constexpr QRgb kNoticeBackground = 0xFF8080;  // the one-line notice (MessageDialog)
inline constexpr QRgb kInspectionKeypadBackground = 0xFFE0C0;
inline constexpr QRgb kInspectionKeypadDigit = 0xC0C0C0;  // the first three digit keys: the first-piece samples

// Screen furniture: the title band and its text, the clock, the captions above or beside value boxes.
inline constexpr QRgb kTitleBand = 0x4779FC;
inline constexpr QRgb kTitleText = 0xFFFF80;
inline constexpr QRgb kClockText = 0xFFFF00;
inline constexpr QRgb kCaptionBack = 0x000080;
inline constexpr QRgb kCaptionText = 0xFFFF00;
inline constexpr QRgb kValueBack = 0xFFFFFF;
inline constexpr QRgb kValueText = 0x000000;
inline constexpr QRgb kValueBorder = 0x808080;
inline constexpr QRgb kSearchCaptionBack = 0xC0C0FF;  // the worker search's field captions
inline constexpr QRgb kTimeCaptionBack = 0x008000;    // the caption of the time keypads

// What a verdict or a warning shows.
inline constexpr QRgb kFailText = 0xFF0000;     // a failed inspection verdict or sample, the fail option
inline constexpr QRgb kWarningText = 0xC00000;  // the list's "no equipment" note

// Scroll bars: a dark handle on a light track, found at a glance.
inline constexpr QRgb kScrollTrack = 0xD9DEFD;  // the grid header's background
inline constexpr QRgb kScrollHandle = 0x3A52D0;
inline constexpr QRgb kScrollBorder = 0x273FC5;  // the grid header's text

// Message boxes: the title band tells errors from notices; the pictures of the shared buttons.
inline constexpr QRgb kErrorBand = 0xC83C3C;
inline constexpr QRgb kWarningBand = 0xE07000;
inline constexpr QRgb kNoticeBand = 0x273FC5;
inline constexpr QRgb kConfirmPicture = 0x2E9E44;
inline constexpr QRgb kCancelPicture = 0xC83C3C;
inline constexpr QRgb kSavePicture = 0x273FC5;

// The colour as a style sheet writes it: "#RRGGBB".
inline QString StyleColor(QRgb rgb) {
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

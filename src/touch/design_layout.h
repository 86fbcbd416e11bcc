#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <optional>

class QLabel;
class QWidget;

// Screens are drawn for a design size (the terminal's 1280 x 1024 pixels, 15 twips a pixel) and fill the
// screen they run on: every control placed here keeps its design rectangle and font size, scaled with the
// window, so nothing is cut off at 1024 x 768 or 1920 x 1080.
class DesignLayout : public QObject {
    Q_OBJECT
  public:
    DesignLayout(QWidget* window, QSize designSize);

    // Places a control at its design rectangle in pixels; a font pixel size of 0 keeps the window's font.
    void place(QWidget* control, QRect designRect, int designFontPixels = 0);
    // The same, for rectangles given in twips as the screen drawings give them.
    void placeTwips(QWidget* control, int left, int top, int width, int height, int designFontPixels = 0);

    // Where the window is lower than its design (1280 x 720, 1024 x 768), what a finger must hit stays a finger high:
    // the design is cut across into bands at `cuts` (design heights, top to bottom, from 0 to the design's
    // height), each band is at least as high as its buttons, touch fields and entry boxes need, a band whose
    // controls are all hidden folds away (on a screen lower than the design), and the band from `flexibleTop` down
    // (a list) takes what the others leave.
    void setBands(const QList<int>& cuts, int flexibleTop);

    // Applies the current window size; called by itself on every resize, and after a control of a band was shown or
    // hidden.
    void apply();
    double scaleX() const;
    double scaleY() const;
    // The scale at which every control placed so far that a finger must hit is a finger high.
    double touchScale() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Placement {
        QWidget* control;
        QRect designRect;
        int designFontPixels;
        double fontScale = 0;  // the scale its font was last set for
    };
    struct Band {
        int top = 0;
        int bottom = 0;
        bool flexible = false;
        double pixelTop = 0;
        double scale = 0;  // pixels per design pixel down the band; 0 when folded
    };
    void layBands(double sy);
    const Band& bandOf(int designY) const;
    int mapY(int designY) const;

    QWidget* window_;
    QSize designSize_;
    QList<Placement> placements_;
    QList<Band> bands_;
};

// Twips of the screen drawings to design pixels.
constexpr int Twips(int twips) {
    return twips / 15;
}

// The terminal's screen that every window and dialog is drawn for.
inline constexpr QSize kDesignScreen(1280, 1024);

// Where a window may lie: the available part of the screen it runs on (its parent's, before it is shown).
QRect ScreenArea(const QWidget* window);
// How much larger than on the 1280 x 1024 terminal a window is drawn on its screen; the same across and down,
// so a dialog keeps its shape and its texts their room.
double ScreenScale(const QWidget* window);
// Sizes a window or dialog drawn for the 1280 x 1024 terminal to its screen and places it there: at its design
// origin (scaled) or, without one, in the middle. It never reaches past the screen's edges. A dialog whose keys
// would be lower than a finger on a low screen is drawn at `leastScale` (its layout's touchScale()) as far as the
// screen allows.
void FitToScreen(QWidget* window, QSize designSize, std::optional<QPoint> designOrigin = std::nullopt,
                 double leastScale = 0);
// Fits a fixed-size dialog to its screen once its controls are placed, so that its keys are a finger high, and lays
// its controls out at that size.
void FitForFingers(QWidget* dialog, DesignLayout& layout, QSize designSize,
                   std::optional<QPoint> designOrigin = std::nullopt);
// The main screens take the whole screen.
void FillScreen(QWidget* window);

// A control a finger must hit: a button, an option, a touch field, an entry box.
bool IsTouchTarget(const QWidget* control);

// A label whose text must be read whole: the text wraps inside the label and the font gives way until it fits.
void ShrinkToFit(QLabel* label);

#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>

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

    // Applies the current window size; called by itself on every resize.
    void apply();
    double scaleX() const;
    double scaleY() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Placement {
        QWidget* control;
        QRect designRect;
        int designFontPixels;
    };
    QWidget* window_;
    QSize designSize_;
    QList<Placement> placements_;
};

// Twips of the screen drawings to design pixels.
constexpr int Twips(int twips) {
    return twips / 15;
}

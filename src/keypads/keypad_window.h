#pragma once

#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include "keypads/keypad_rules.h"
#include "touch/colours.h"

class DesignLayout;
class QLineEdit;
class QPushButton;

// What both on-screen keypads share: a borderless modal window at a fixed place of the terminal's design
// screen, a display across the top, a grid of picture keys and the result text the caller reads after the
// window has closed.
class KeypadWindow : public QDialog {
    Q_OBJECT
  public:
    // The result of the latest closing: the accepted display text, or empty when the keypad was cancelled.
    // Every way of closing sets it, so a caller reads the outcome of the opening it just made.
    QString KEYPAD_no;
    // The display across the top.
    QLineEdit* Text2;

    void done(int result) override;

    // Everything in twips; the window rectangle is on the 1280 x 1024 design screen.
    struct Geometry {
        QRect window;
        QRect display;
        QPoint firstKey;
        QSize keyStep;
    };

    struct KeyFace {
        QString text;
        QColor color = Qt::black;
        QColor background = QColor(kUnselectedButton);
        int fontPixels = 44;
        int heightTwips = 1500;
    };

  protected:
    using KeyRule = QString (*)(const QString& display, KeypadKey key);

    KeypadWindow(QWidget* parent, const QString& name, const Geometry& geometry, const QColor& background,
                 KeyRule rule);

    // Keys sit in rows and columns counted from 1, as on the key plan.
    QPushButton* addKey(const QString& name, int row, int column, const KeyFace& face);
    QPushButton* addKey(const QString& name, int row, int column, const KeyFace& face, KeypadKey action);
    // A key outside the rows and columns, at a place of its own in twips; its height is the place's.
    QPushButton* addKeyAt(const QString& name, const QRect& placeTwips, const KeyFace& face, KeypadKey action);
    QPushButton* addAcceptKey(const QString& name, int row, int column);
    QPushButton* addCancelKey(const QString& name, int row, int column);
    static KeyFace DigitFace(int digit);
    static KeyFace BackSpaceFace();

    void showEvent(QShowEvent* event) override;

  private:
    void placeOnScreen(const QRect& windowTwips);
    QPushButton* makeKey(const QString& name, const QRect& placeTwips, const KeyFace& face);
    void press(KeypadKey key);
    void acceptDisplay();

    Geometry geometry_;
    KeyRule rule_;
    DesignLayout* layout_;
};

#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QLabel;
class QMouseEvent;

// The product picture enlarged in a small window of its own. The operator drags the window by the picture
// and closes it with a double touch. The caller keeps one instance and calls ShowImage for every picture;
// on an open window that replaces the picture and puts the window back in its place.
class ImageViewer : public QWidget {
    Q_OBJECT
  public:
    explicit ImageViewer(QWidget* parent = nullptr);

    // Shows the picture stretched over the whole window and returns at once; a null picture shows an empty
    // window of the same size.
    void ShowImage(const QPixmap& picture);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void startDrag(const QMouseEvent* event);
    void followPointer(const QMouseEvent* event);
    void endDrag(const QMouseEvent* event);
    void fitOnScreen();
    QPoint homePosition() const;

    QLabel* picture_;
    bool dragging_ = false;
    // Where the pointer holds the window, measured from the window's top left corner.
    QPoint grabOffset_;
};

#include "viewer/image_viewer.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "touch/design_layout.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kSideTwips = 10000;
constexpr int kOffsetTwips = 1000;

}  // namespace

ImageViewer::ImageViewer(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      picture_(new QLabel(this)) {
    setObjectName(u"frmImgShow"_s);
    setWindowTitle(u"이미지보기"_s);
    // A side window: closing it must never count as the terminal's last window closing.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(Twips(kSideTwips), Twips(kSideTwips));

    picture_->setObjectName(u"img"_s);
    picture_->setFrameStyle(QFrame::Box | QFrame::Plain);
    picture_->setScaledContents(true);
    picture_->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture_);
}

void ImageViewer::ShowImage(const QPixmap& picture) {
    dragging_ = false;
    if (picture.isNull())
        picture_->clear();
    else
        picture_->setPixmap(picture);
    fitOnScreen();
    move(homePosition());
    show();
    raise();
    activateWindow();
}

// The square keeps its design side where the screen is tall enough, and stays whole on a lower one (1280 x 720).
void ImageViewer::fitOnScreen() {
    const QWidget* owner = parentWidget() ? parentWidget()->window() : this;
    const QScreen* screen = owner->screen();
    int side = Twips(kSideTwips);
    if (screen) {
        const QRect area = screen->geometry();
        side = std::min({side, area.height() - Twips(kOffsetTwips) - 4, area.width() - Twips(kOffsetTwips) - 4});
    }
    setFixedSize(side, side);
}

QPoint ImageViewer::homePosition() const {
    const QWidget* owner = parentWidget() ? parentWidget()->window() : this;
    const QScreen* screen = owner->screen();
    const QPoint screenOrigin = screen ? screen->geometry().topLeft() : QPoint();
    return screenOrigin + QPoint(Twips(kOffsetTwips), Twips(kOffsetTwips));
}

bool ImageViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != picture_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            startDrag(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseMove:
            followPointer(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease:
            endDrag(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) close();
            return true;
        default:
            return QWidget::eventFilter(watched, event);
    }
}

// A touch arrives here as the left button.
void ImageViewer::startDrag(const QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    grabOffset_ = event->globalPosition().toPoint() - pos();
}

// The window is placed from the pointer's screen position rather than from its own last position, which the
// window system may not have confirmed yet; so the point of the picture under the pointer stays under it.
void ImageViewer::followPointer(const QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    move(event->globalPosition().toPoint() - grabOffset_);
}

void ImageViewer::endDrag(const QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
}

void ImageViewer::closeEvent(QCloseEvent* event) {
    // Closing unloads the window: nothing of this picture survives until the next ShowImage.
    dragging_ = false;
    picture_->clear();
    QWidget::closeEvent(event);
}

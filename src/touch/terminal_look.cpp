#include "touch/terminal_look.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QFont>
#include <QPixmapCache>
#include <QWidget>

namespace {

// Enough for every control of the open screens at the largest terminal size.
constexpr int kPictureCacheKb = 2048;

// A window keeps the picture it is drawn into (a full screen: 5 MB at 1280 x 1024) while hidden. A window that hides
// lets it go; drawing it anew when it shows again costs one frame, and the terminal holds the pictures of the
// windows in front only, however many screens and dialogs are built and kept for the next touch.
class HiddenWindowPictures : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Hide || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow()) return false;
        if (QBackingStore* store = widget->backingStore(); store && !store->size().isEmpty()) store->resize(QSize());
        return false;
    }
};

}  // namespace

void UseTerminalLook() {
    QApplication::setFont(QFont(kUiFontFamily, 12));
    QPixmapCache::setCacheLimit(kPictureCacheKb);
    static HiddenWindowPictures* pictures = nullptr;
    if (!pictures) {
        pictures = new HiddenWindowPictures(qApp);
        qApp->installEventFilter(pictures);
    }
}

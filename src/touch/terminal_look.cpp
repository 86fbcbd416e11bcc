#include "touch/terminal_look.h"

#include <QApplication>
#include <QFont>
#include <QPixmapCache>

namespace {

// Enough for every control of the open screens at the largest terminal size.
constexpr int kPictureCacheKb = 2048;

}  // namespace

void UseTerminalLook() {
    QApplication::setFont(QFont(kUiFontFamily, 12));
    QPixmapCache::setCacheLimit(kPictureCacheKb);
}

#pragma once

#include <QPixmap>
#include <QSize>

// The picture shown where a product has no picture of its own: a camera drawing with the words
// "No Image Yet" on a light, framed background. An empty size gives a null pixmap.
QPixmap ProductPicturePlaceholder(QSize size);

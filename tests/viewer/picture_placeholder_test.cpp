/*
 * Renders the placeholder picture to an image and checks its size, frame and amount of drawing by
 * comparing pixels with a sampled frame or background pixel, so no exact colour is laid down.
 */
#include "viewer/picture_placeholder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

namespace {

// The inspection screen's picture box: 3885 x 3240 twips.
const QSize kThumbnail(259, 216);

TEST(ProductPicturePlaceholder, FillsTheRequestedSizeWithAFramedDrawing) {
    // At 3 by 3 only pixel (1, 1) lies inside the frame, so this is the smallest size at which the
    // last check can hold.
    for (const QSize size : {kThumbnail, QSize(666, 666), QSize(400, 60), QSize(3, 3)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        const QImage image = ProductPicturePlaceholder(size).toImage();
        ASSERT_EQ(image.size(), size);
        const QColor frame = image.pixelColor(0, 0);
        EXPECT_EQ(image.pixelColor(size.width() - 1, size.height() - 1), frame);
        EXPECT_NE(image.pixelColor(1, 1), frame) << "the frame is one line around a lighter background";
    }
}

TEST(ProductPicturePlaceholder, DrawsTheCameraAndTheWordsInTheMiddle) {
    const QImage image = ProductPicturePlaceholder(kThumbnail).toImage();
    const QColor background = image.pixelColor(2, 2);
    int drawn = 0;
    int drawnBelowMiddle = 0;
    for (int y = 2; y < image.height() - 2; ++y) {
        for (int x = 2; x < image.width() - 2; ++x) {
            if (image.pixelColor(x, y) == background) continue;
            ++drawn;
            // For a height of 216 the limit is 140.4, so rows from 141 down count as the words.
            if (y > image.height() * 0.65) ++drawnBelowMiddle;
        }
    }
    // 259 * 216 / 20 is 2797, so about a twentieth of the area must differ from the background.
    EXPECT_GT(drawn, image.width() * image.height() / 20) << "a camera drawing";
    EXPECT_GT(drawnBelowMiddle, 100) << "the words under it";
}

TEST(ProductPicturePlaceholder, AnEmptySizeGivesNoPicture) {
    // A default QSize is -1 by -1, while the next one has just one side without length; both count
    // as empty.
    EXPECT_TRUE(ProductPicturePlaceholder(QSize()).isNull());
    EXPECT_TRUE(ProductPicturePlaceholder(QSize(0, 100)).isNull());
}

}  // namespace

/*
 * Drives the image viewer as a real top-level window and checks what shows from outside: its
 * place, size, flags, pixels and reaction to pointer and touch input. The tests call ShowImage on
 * the fixture's viewer and then compare it with home(), the expected top-left corner, or with
 * quarterColours(), four pixels sampled from a grab of the window. Tests that send input first
 * wait until the window is exposed, because the events go to its native window handle. Gesture
 * points are window coordinates, so the same screen position gets a new value as soon as the
 * window has followed a drag.
 */
#include "viewer/image_viewer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Design pixels of the window's 10000 twips and of its 1000-twip distance from the screen's corner.
constexpr int kSide = 666;
// At 15 twips to the pixel, 10000 twips are 666.67 pixels and 1000 twips are 66.67; both constants
// drop the fraction.
constexpr int kOffset = 66;

// A picture whose four quarters differ, so stretching, flipping and replacing all show in the pixels.
QPixmap Quarters(QColor topLeft, QColor topRight, QColor bottomLeft, QColor bottomRight) {
    // The four 20 by 15 fills cover all of the 40 by 30 pixmap, which matters because a new
    // QPixmap has undefined content. Its 4:3 shape differs from the square window, so a picture
    // that kept its proportions would not fill it.
    QPixmap pixmap(40, 30);
    QPainter painter(&pixmap);
    painter.fillRect(0, 0, 20, 15, topLeft);
    painter.fillRect(20, 0, 20, 15, topRight);
    painter.fillRect(0, 15, 20, 15, bottomLeft);
    painter.fillRect(20, 15, 20, 15, bottomRight);
    return pixmap;
}

// Google Test builds a new fixture for each test, so no test sees a window that an earlier one
// moved or closed.
class ImageViewerTest : public ::testing::Test {
  protected:
    // Runs after a failed assertion too, so a test that stops halfway does not leave its window
    // open for the next one.
    void TearDown() override { viewer.close(); }

    QLabel* picture() const { return Control<QLabel>(&viewer, u"img"_s); }
    // Null until the viewer has a native window, so call it only after ShowImage.
    QWindow* window() const { return viewer.windowHandle(); }
    // The primary screen's origin is added because on a desktop with several screens it need not
    // be (0, 0).
    QPoint home() const { return QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(kOffset, kOffset); }
    // The colours at the centres of the window's four quarters, top left first.
    QList<QColor> quarterColours() {
        const QImage image = viewer.grab().toImage();
        // With a side of 666 the sample points are 166 and 1998 / 4 = 499. Both lie far from the
        // border and from the seams between the quarters, where scaling may mix colours.
        const int a = kSide / 4;
        const int b = kSide * 3 / 4;
        return {image.pixelColor(a, a), image.pixelColor(b, a), image.pixelColor(a, b), image.pixelColor(b, b)};
    }

    ImageViewer viewer;
    // The two pictures share no colour, so no quarter of the first can pass for one of the second.
    const QPixmap first = Quarters(Qt::red, Qt::green, Qt::blue, Qt::yellow);
    const QPixmap second = Quarters(Qt::cyan, Qt::magenta, Qt::darkGreen, Qt::darkRed);
};

TEST_F(ImageViewerTest, OpensAsAFixedSquareNearTheScreenCornerWithoutBlocking) {
    viewer.ShowImage(first);  // returning at all shows the caller is not held

    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    EXPECT_EQ(viewer.objectName(), u"frmImgShow"_s);
    EXPECT_EQ(viewer.windowTitle(), u"이미지보기"_s);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // For a top-level widget frameGeometry() includes the window frame and size() does not: the
    // frame's corner is what must sit at home(), while the inside measures 666 by 666.
    EXPECT_EQ(viewer.frameGeometry().topLeft(), home());
    EXPECT_EQ(viewer.size(), QSize(kSide, kSide));
    // Equal minimum and maximum sizes are what stops the user from resizing the window.
    EXPECT_EQ(viewer.minimumSize(), viewer.maximumSize());
    EXPECT_FALSE(viewer.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    ASSERT_NE(picture(), nullptr);
    EXPECT_EQ(picture()->geometry(), viewer.rect());
}

TEST_F(ImageViewerTest, StretchesThePictureInsideASingleBorder) {
    viewer.ShowImage(first);

    const QList<QColor> expected = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    EXPECT_EQ(quarterColours(), expected);
    // Pixel (0, 0) must belong to the border and (2, 2) already to the picture, which leaves the
    // border at most two pixels of width.
    const QImage image = viewer.grab().toImage();
    EXPECT_NE(image.pixelColor(0, 0), QColor(Qt::red)) << "the border frames the picture";
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::red)) << "the border is a single line";
}

TEST_F(ImageViewerTest, ShowingAgainWhileOpenReplacesThePictureAndResetsThePlace) {
    viewer.ShowImage(first);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QTest::mousePress(window(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(window(), QPoint(300, 250));
    // The window has moved by (200, 150), so the pointer is over window point (100, 100) again
    // when the button comes up.
    QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(100, 100));
    // Without this the later comparison with home() could pass on a window that had never moved.
    ASSERT_NE(viewer.pos(), home());

    viewer.ShowImage(second);

    const QList<QColor> expected = {Qt::cyan, Qt::magenta, Qt::darkGreen, Qt::darkRed};
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(quarterColours(), expected);
    EXPECT_EQ(viewer.frameGeometry().topLeft(), home());
    EXPECT_EQ(viewer.size(), QSize(kSide, kSide));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&viewer));
}

TEST_F(ImageViewerTest, AnEmptyPictureGivesAnEmptyWindowOfTheSameSize) {
    // A real picture goes first, so the empty one has something to clear; leftover pixels would
    // show in the sampled colours.
    viewer.ShowImage(first);
    viewer.ShowImage(QPixmap());

    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.size(), QSize(kSide, kSide));
    const QColor background = viewer.palette().color(QPalette::Window);
    EXPECT_EQ(quarterColours(), QList<QColor>(4, background));
}

// One pointer gesture on the picture, in window coordinates.
struct Step {
    enum Kind { Press, Move, Release } kind;
    QPoint at;
    Qt::MouseButton button = Qt::LeftButton;
};

struct DragCase {
    const char* name;
    QList<Step> steps;
    // Measured from home() over all steps: a move of (50, 20) followed by one of (10, 0) expects
    // (60, 20).
    QPoint expectedShift;
};

TEST_F(ImageViewerTest, DragsOnlyWithTheLeftButton) {
    // The last case presses the right button after the left one was released. A drag that outlived
    // the release would show there as a shift of (50, 20).
    const QList<DragCase> cases = {
        {"left drag follows the pointer", {{Step::Press, {100, 100}}, {Step::Move, {150, 120}}}, {50, 20}},
        // After the window followed, the same picture point is under the pointer again: a further 10 pixels
        // to the right arrive at 110, not at 160.
        {"the grabbed point stays under the pointer",
         {{Step::Press, {100, 100}}, {Step::Move, {150, 120}}, {Step::Move, {110, 100}}},
         {60, 20}},
        {"right button", {{Step::Press, {100, 100}, Qt::RightButton}, {Step::Move, {150, 120}}}, {0, 0}},
        {"middle button", {{Step::Press, {100, 100}, Qt::MiddleButton}, {Step::Move, {150, 120}}}, {0, 0}},
        {"release ends the drag",
         {{Step::Press, {100, 100}},
          {Step::Release, {100, 100}},
          {Step::Press, {100, 100}, Qt::RightButton},
          {Step::Move, {150, 120}}},
         {0, 0}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one viewer; showing the picture again puts the window back at home(),
        // from where the shift is measured.
        viewer.ShowImage(first);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        Qt::MouseButtons held;
        for (const Step& step : c.steps) {
            if (step.kind == Step::Press) QTest::mousePress(window(), step.button, {}, step.at);
            if (step.kind == Step::Move) QTest::mouseMove(window(), step.at);
            if (step.kind == Step::Release) QTest::mouseRelease(window(), step.button, {}, step.at);
            held.setFlag(step.button, step.kind == Step::Press);
        }
        EXPECT_EQ(viewer.pos(), home() + c.expectedShift);
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if (held & button) QTest::mouseRelease(window(), button, {}, QPoint(100, 100));
    }
}

TEST_F(ImageViewerTest, CanBeDraggedPartlyOffTheScreen) {
    viewer.ShowImage(first);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QTest::mousePress(window(), Qt::LeftButton, {}, QPoint(100, 100));
    // The pointer ends left of and above the window: -200 - 100 = -300 and -150 - 100 = -250. From
    // home() at (66, 66) on the screen that asks for (-234, -184), well past the screen's edge.
    QTest::mouseMove(window(), QPoint(-200, -150));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(100, 100));

    // The test platform nudges a window whose inside would start left of or above its screen by its 2-pixel
    // frame; a real window system places it where asked.
    const QPoint expected = home() + QPoint(-300, -250);
    EXPECT_NEAR(viewer.pos().x(), expected.x(), 2);
    EXPECT_NEAR(viewer.pos().y(), expected.y(), 2);
}

TEST_F(ImageViewerTest, DoubleTouchClosesAndTheNextPictureOpensItAgain) {
    viewer.ShowImage(first);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));

    // The right button has to be tried first, while the window is still open to show that it stays
    // so.
    QTest::mouseDClick(window(), Qt::RightButton, {}, QPoint(200, 200));
    EXPECT_TRUE(viewer.isVisible()) << "only the left button (a touch) closes";

    QTest::mouseDClick(window(), Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_FALSE(viewer.isVisible());

    viewer.ShowImage(second);
    const QList<QColor> expected = {Qt::cyan, Qt::magenta, Qt::darkGreen, Qt::darkRed};
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.pos(), home());
    EXPECT_EQ(quarterColours(), expected);
}

TEST_F(ImageViewerTest, FollowsATouchAndClosesOnADoubleTouch) {
    // The device is the test's to free; left registered, it is a leak the leak checker reports.
    const std::unique_ptr<QPointingDevice> touchScreen(QTest::createTouchDevice());
    QPointingDevice* screen = touchScreen.get();
    viewer.ShowImage(first);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));

    // Each statement makes a temporary touch sequence that sends its event when it is destroyed at
    // the end of the statement, so press, move and release arrive one after the other. Point id 0
    // marks them as the same finger.
    QTest::touchEvent(window(), screen).press(0, QPoint(100, 100), window());
    QTest::touchEvent(window(), screen).move(0, QPoint(140, 130), window());
    // The window followed the finger, so the finger is over the point it touched first.
    QTest::touchEvent(window(), screen).release(0, QPoint(100, 100), window());
    EXPECT_EQ(viewer.pos(), home() + QPoint(40, 30));

    // Two taps on the same point with no wait between them make the double touch. The check after
    // the first tap would catch a window that closes on a single one.
    QTest::touchEvent(window(), screen).press(0, QPoint(200, 200), window());
    QTest::touchEvent(window(), screen).release(0, QPoint(200, 200), window());
    EXPECT_TRUE(viewer.isVisible()) << "a single touch leaves the window open";
    QTest::touchEvent(window(), screen).press(0, QPoint(200, 200), window());
    QTest::touchEvent(window(), screen).release(0, QPoint(200, 200), window());
    EXPECT_FALSE(viewer.isVisible());
}

}  // namespace

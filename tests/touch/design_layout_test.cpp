#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "touch/design_layout.h"
#include "touch/terminal_look.h"
#include "touch/touch_button.h"

using namespace Qt::StringLiterals;

namespace {

// A screen drawn as the list is: a bar of buttons, two rows of buttons of which the second may stand empty, the
// list, and a bottom bar.
struct BandedScreen {
    QWidget window;
    DesignLayout* layout = new DesignLayout(&window, kDesignScreen);
    TouchButton* top = new TouchButton(u"top"_s, u"작업지시목록"_s, &window);
    TouchButton* firstRow = new TouchButton(u"first"_s, u"공정 1"_s, &window);
    TouchButton* secondRow = new TouchButton(u"second"_s, u"공정 8"_s, &window);
    QLabel* list = new QLabel(&window);
    TouchButton* bottom = new TouchButton(u"bottom"_s, u"작업시작"_s, &window);

    BandedScreen() {
        layout->place(top, QRect(4, 4, 200, 56), 22);
        layout->place(firstRow, QRect(2, 120, 180, 46), 19);
        layout->place(secondRow, QRect(2, 170, 180, 46), 19);
        layout->place(list, QRect(4, 222, 1272, 670));
        layout->place(bottom, QRect(4, 904, 300, 108), 30);
        layout->setBands({0, 64, 118, 168, 218, 900, 1024}, 218);
    }
    void resize(QSize size) {
        window.resize(size);
        window.show();
        QApplication::processEvents();
    }
};

// On a low screen the buttons stay a finger high and the list gives way; a row of hidden buttons folds away and
// comes back when one shows again. On the design screen nothing folds.
TEST(DesignBands, ButtonsStayAFingerHighAndTheListGivesWay) {
    for (const QSize size : {QSize(1280, 720), QSize(1024, 768), QSize(1280, 1024), QSize(1920, 1080)}) {
        SCOPED_TRACE(u"%1x%2"_s.arg(size.width()).arg(size.height()).toStdString());
        BandedScreen screen;
        screen.resize(size);
        for (const TouchButton* button : {screen.top, screen.firstRow, screen.secondRow, screen.bottom})
            EXPECT_GE(button->height(), kSmallestTouchPixels) << button->objectName().toStdString();
        EXPECT_LT(screen.firstRow->geometry().bottom(), screen.secondRow->y()) << "rows do not overlap";
        EXPECT_LT(screen.list->geometry().bottom(), screen.bottom->y());
        EXPECT_LE(screen.bottom->geometry().bottom(), size.height() - 1);

        const int listHeight = screen.list->height();
        screen.secondRow->hide();
        const bool low = size.height() < kDesignScreen.height();
        EXPECT_EQ(screen.list->height() > listHeight, low) << "the list takes the empty row only on a low screen";
        screen.secondRow->show();
        EXPECT_EQ(screen.list->height(), listHeight);
    }
}

// A dialog whose keys would be lower than a finger on a low screen is drawn larger, as far as the screen allows.
TEST(DesignBands, DialogKeysAreAFingerHigh) {
    QWidget owner;
    owner.resize(1280, 720);
    QWidget dialog(&owner, Qt::Dialog);
    const QSize design(400, 200);
    FitToScreen(&dialog, design);
    DesignLayout layout(&dialog, design);
    auto* key = new TouchButton(u"key"_s, u"확인"_s, &dialog);
    layout.place(key, QRect(10, 130, 180, 60), 24);
    FitForFingers(&dialog, layout, design);
    dialog.show();
    QApplication::processEvents();
    EXPECT_GE(key->height(), kSmallestTouchPixels);
    EXPECT_LE(dialog.height(), 720);
}

}  // namespace

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

#include "runtime/ui_font.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program does: every screen in the one font that has the Korean glyphs.
    QApplication::setFont(QFont(kUiFontFamily, 12));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

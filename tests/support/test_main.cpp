#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

#include "runtime/ui_font.h"
#include "support/test_support.h"

namespace {

class ModalActionsEndWithTheirTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { CancelPendingModalActions(); }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program does: every screen in the one font that has the Korean glyphs.
    QApplication::setFont(QFont(kUiFontFamily, 12));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ModalActionsEndWithTheirTest);
    return RUN_ALL_TESTS();
}

/*
 * Opens the two message dialogs and answers them from a callback set up beforehand, because exec()
 * returns only once a button has ended the dialog.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "support/test_support.h"
#include "workorders/message_dialogs.h"

using namespace Qt::StringLiterals;

namespace {

TEST(MessageDialogs, PlainMessageWrapsInsideItsLabel) {
    const QString text =
        u"기준서 등록이 되어있지 않는 품번입니다. 품질팀에 문의하여 기준서를 먼저 등록하여 주십시오."_s;
    frm_MSG_001 dialog;
    dialog.Lb_msg->setText(text);
    QRect labelBefore;
    OnNextModal([&](QWidget* shown) {
        // Taken while the dialog is on screen, after any layout done on showing, so the comparison
        // at the end covers the time the long text was displayed.
        labelBefore = dialog.Lb_msg->geometry();
        EXPECT_TRUE(shown->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(shown->windowFlags() & Qt::WindowStaysOnTopHint);
        if (qEnvironmentVariableIsSet("TERMINAL_SCREENSHOT_DIR"))
            shown->grab().save(qEnvironmentVariable("TERMINAL_SCREENSHOT_DIR") + u"/frm_MSG_001.png"_s);
        QTest::mouseClick(dialog.Command14, Qt::LeftButton);
    });
    dialog.exec();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Lb_msg->wordWrap());
    EXPECT_EQ(dialog.Lb_msg->geometry(), labelBefore) << "the label does not grow with its text";
}

TEST(MessageDialogs, ExitConfirmationAnswers) {
    for (const auto& [button, answer] : {std::pair{u"Command14"_s, u"Exit"_s}, std::pair{u"Command1"_s, u"Cancel"_s}}) {
        frm_MSG_002 dialog;
        // The button name is a structured binding, which not every compiler lets a lambda capture
        // by reference, so it is copied under the same name.
        OnNextModal([&, button = button](QWidget* shown) {
            if (qEnvironmentVariableIsSet("TERMINAL_SCREENSHOT_DIR"))
                shown->grab().save(qEnvironmentVariable("TERMINAL_SCREENSHOT_DIR") + u"/frm_MSG_002.png"_s);
            QTest::mouseClick(shown->findChild<QPushButton*>(button), Qt::LeftButton);
        });
        dialog.exec();
        EXPECT_EQ(dialog.AA, answer);
        // The label holds the question whether to really exit, whichever button was pressed.
        EXPECT_EQ(dialog.Lb_msg->text(), u"정말로 종료하시겠습니까?"_s);
    }
}

}  // namespace

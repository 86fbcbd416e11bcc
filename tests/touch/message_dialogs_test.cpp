#include <gtest/gtest.h>

#include <QPixmapCache>
#include <QPointer>
#include <QTest>
#include <memory>

#include "support/test_support.h"
#include "touch/message_dialogs.h"

using namespace Qt::StringLiterals;

namespace {

TEST(MessageDialogs, PlainMessageWrapsInsideItsLabel) {
    const QString text =
        u"기준서 등록이 되어있지 않는 품번입니다. 품질팀에 문의하여 기준서를 먼저 등록하여 주십시오."_s;
    MessageDialog dialog;
    dialog.setText(text);
    QRect labelBefore;
    OnNextModal([&](QWidget* shown) {
        labelBefore = Control<QLabel>(&dialog, u"Lb_msg"_s)->geometry();
        EXPECT_TRUE(shown->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(shown->windowFlags() & Qt::WindowStaysOnTopHint);
        if (qEnvironmentVariableIsSet("TERMINAL_SCREENSHOT_DIR"))
            shown->grab().save(qEnvironmentVariable("TERMINAL_SCREENSHOT_DIR") + u"/frm_MSG_001.png"_s);
        QTest::mouseClick(Control<QPushButton>(&dialog, u"Command14"_s), Qt::LeftButton);
    });
    dialog.exec();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(Control<QLabel>(&dialog, u"Lb_msg"_s)->wordWrap());
    EXPECT_EQ(Control<QLabel>(&dialog, u"Lb_msg"_s)->geometry(), labelBefore)
        << "the label does not grow with its text";
}

TEST(MessageDialogs, ExitConfirmationAnswers) {
    for (const auto& [button, confirmed] : {std::pair{u"Command14"_s, true}, std::pair{u"Command1"_s, false}}) {
        ExitConfirmDialog dialog;
        OnNextModal([&, button = button](QWidget* shown) {
            if (qEnvironmentVariableIsSet("TERMINAL_SCREENSHOT_DIR"))
                shown->grab().save(qEnvironmentVariable("TERMINAL_SCREENSHOT_DIR") + u"/frm_MSG_002.png"_s);
            QTest::mouseClick(Control<QPushButton>(shown, button), Qt::LeftButton);
        });
        dialog.exec();
        EXPECT_EQ(dialog.confirmed(), confirmed);
        EXPECT_EQ(Control<QLabel>(&dialog, u"Lb_msg"_s)->text(), u"정말로 종료하시겠습니까?"_s);
    }
}

// A box is shown after every save of a shift, for weeks: each one shown and closed gives back what it took,
// the pictures of its buttons included.
TEST(MessageDialogs, ShowingABoxAgainAndAgainLeavesNothingBehind) {
    if (!HeapInUse()) GTEST_SKIP() << "measures the heap through glibc";
    const auto showAndClose = [] {
        OnNextModal([](QWidget* shown) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
            QCoreApplication::processEvents();
            QTest::mouseClick(Control<QPushButton>(shown, u"Command14"_s), Qt::LeftButton);
        });
        MessageDialog::showMessage(u"저장이 완료되었습니다."_s);
    };
    // Pictures left in the process-wide pixmap cache stay until it is full: from an empty cache they all count.
    QPixmapCache::clear();
    for (int i = 0; i < 10; ++i) showAndClose();
    constexpr int kBoxes = 40;
    const qint64 before = *HeapInUse();
    for (int i = 0; i < kBoxes; ++i) showAndClose();
    EXPECT_LT((*HeapInUse() - before) / kBoxes, 4096) << "bytes left on the heap by each box";
}

// Each window keeps one message and one exit confirmation, built on their first opening: an opening shows its own
// text and answer, nothing of the one before.
TEST(MessageDialogs, EachWindowKeepsOneOfEachAndEveryOpeningIsItsOwn) {
    auto window = std::make_unique<QWidget>();
    QStringList texts;
    QList<QWidget*> shownDialogs;
    for (const QString& text : {u"저장 실패"_s, u"저장이 완료되었습니다."_s}) {
        OnNextModal([&](QWidget* shown) {
            shownDialogs.append(shown);
            texts.append(Control<QLabel>(shown, u"Lb_msg"_s)->text());
            QTest::mouseClick(Control<QPushButton>(shown, u"Command14"_s), Qt::LeftButton);
        });
        MessageDialog::showMessage(text, window.get());
    }
    EXPECT_EQ(texts, (QStringList{u"저장 실패"_s, u"저장이 완료되었습니다."_s}));
    ASSERT_EQ(shownDialogs.size(), 2);
    EXPECT_EQ(shownDialogs[0], shownDialogs[1]);
    EXPECT_EQ(shownDialogs[0]->parent(), window.get());

    // Confirmed once, then closed with Escape: the second opening confirms nothing.
    OnNextModal([](QWidget* shown) { QTest::mouseClick(Control<QPushButton>(shown, u"Command14"_s), Qt::LeftButton); });
    EXPECT_TRUE(ExitConfirmDialog::confirmExit(window.get()));
    OnNextModal([](QWidget* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
    EXPECT_FALSE(ExitConfirmDialog::confirmExit(window.get()));
    EXPECT_EQ(window->findChildren<ExitConfirmDialog*>().size(), 1);
    EXPECT_EQ(window->findChildren<MessageDialog*>().size(), 1);

    QPointer<QWidget> kept = shownDialogs[0];
    window.reset();
    EXPECT_FALSE(kept) << "the message went with its window";
}

}  // namespace

#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/quality_dialogs.h"
#include "database/db_session.h"
#include "database/terminal_identity.h"
#include "grid/grid_binding.h"
#include "platform/clock.h"
#include "running/running_job_screen.h"
#include "support/plant_fixture.h"
#include "support/screen_driver.h"
#include "support/test_support.h"

// Puts a text into a cell of a screen's grid as a keyboard would.
inline void FillCell(const QObject* screen, ColumnId column, int row, const QString& text) {
    Grid(screen)->setText(ColumnOf(screen, column), row, text);
}

// A small plant with one running job (R001, process P010, product W1001) that the running job screen shows.
class QualityTest : public ::testing::Test {
  protected:
    static inline const QString kWorkOrder = QStringLiteral("20250301001001");
    static inline const QString kJob = QStringLiteral("20250301002001");
    static inline const QString kOtherJob = QStringLiteral("20250228005001");
    static inline const QDateTime kNow{QDate(2025, 3, 1), QTime(10, 20, 30)};

    void SetUp() override {
        using namespace Qt::StringLiterals;
        TerminalClock::setFixed(kNow);
        SqlFile& sql = db.sql();
        Plant::AddProcess(sql, u"P010"_s, u"프레스"_s);
        Plant::AddEquipment(sql, u"R001"_s, u"프레스 1호기"_s, GetTerminalIp(), {u"P010"_s});
        Plant::AddProduct(sql, u"W1001"_s, u"BR-1001"_s, u"브래킷"_s);
        Plant::AddRunningJob(sql,
                             {.prodNo = u"20250301001"_s,
                              .seq = kWorkOrder,
                              .process = u"P010"_s,
                              .equipment = u"R001"_s,
                              .product = u"W1001"_s,
                              .date = u"2025-03-01"_s},
                             {.prodNo = u"20250301001"_s,
                              .seq = kWorkOrder,
                              .opSeq = u"20250301002"_s,
                              .opSeqSub = kJob,
                              .process = u"P010"_s,
                              .equipment = u"R001"_s,
                              .product = u"W1001"_s,
                              .qty = 120,
                              .badQty = 5,
                              .startDate = u"2025-03-01"_s,
                              .startTime = u"08:00"_s,
                              .workers = 3});
    }

    void TearDown() override { TerminalClock::setReal(); }

    // The running screen as the work order list leaves it after opening the job.
    RunningJobScreen& showJob() {
        using namespace Qt::StringLiterals;
        screen = std::make_unique<RunningJobScreen>(&QualityJobDialogs());
        screen->openJob(u"R001"_s, kWorkOrder, u"P010"_s, kJob);
        EXPECT_EQ(Control<QLabel>(screen.get(), u"lblOp_seq_sub"_s)->text(), kJob) << "the fixture's job is shown";
        return *screen;
    }

    // Touches a control of the running screen and works the dialog it opens; a dialog left open is closed.
    // True when such a dialog opened.
    template <typename Dialog, typename Act>
    bool throughRunningScreen(const QString& touched, Act act) {
        bool opened = false;
        OnNextModal([&](QWidget* shown) {
            auto* dialog = qobject_cast<Dialog*>(shown);
            if (!dialog) return;
            opened = true;
            act(dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        QTest::mouseClick(Control(screen.get(), touched), Qt::LeftButton);
        return opened;
    }

    RecordingNotifier notifier;
    TestDatabase db;
    std::unique_ptr<RunningJobScreen> screen;
};

/*
 * Puts the terminal's screens and dialogs on the primary screen of the run and asserts on the
 * geometry of the live widgets. The fixture fills a test database with long names and six-digit
 * quantities and fixes the clock; the tests then open windows and mostly hand them to check(),
 * which shows a window, saves its picture and runs the helpers for position, text, touch height
 * and grid width. The helpers walk the window's child widgets and report with non-fatal
 * expectations, so one run can list several failures. Rows a window is to show must be inserted
 * before it is opened.
 */
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>

#include "app/quality_dialogs.h"
#include "database/terminal_identity.h"
#include "grid/grid_view.h"
#include "grid/grid_widget.h"
#include "keypads/inspection_keypad.h"
#include "keypads/numeric_keypad.h"
#include "platform/clock.h"
#include "quality/defect_dialog.h"
#include "quality/downtime_dialog.h"
#include "quality/inspection_handover.h"
#include "quality/inspection_screen.h"
#include "quality/inspector_dialog.h"
#include "running/running_job_screen.h"
#include "running/worker_dialogs.h"
#include "support/plant_fixture.h"
#include "support/screen_driver.h"
#include "support/test_support.h"
#include "touch/message_box_notifier.h"
#include "touch/message_dialogs.h"
#include "touch/terminal_look.h"
#include "touch/touch_button.h"
#include "touch/touch_label.h"
#include "viewer/image_viewer.h"
#include "workorders/work_order_list_screen.h"

using namespace Qt::StringLiterals;

// Every screen and dialog of the terminal on the screen this run was given (1024 x 768, 1280 x 1024 or
// 1920 x 1080; see CMakeLists.txt), with a plant whose names and quantities are longer than the demo's.
namespace {

// The ending " 15" matters: expectLongCaptionsWhole() picks its buttons by it. This name and the
// next differ only in their last characters, so a caption cut at the end would make the two look
// alike.
const QString kLongProcess = u"탠덤 프레스 라인 조립 공정 15"_s;
const QString kShortEnding = u"탠덤 프레스 라인 조립 공정 5"_s;
const QString kLongEquipment = u"탠덤 프레스 라인 1200톤 15호기"_s;
const QString kWorkOrder = u"20250301001001"_s;
// Ties the rows of the job together: it is the job's opSeqSub in SetUp(), the key of its P_BADQTY
// row, and what runningJob() opens.
const QString kJob = u"20250301002001"_s;

// The environment variable wins over the folder compiled in as SCREEN_SHOT_DIR.
QString shotFolder() {
    const QString folder = qEnvironmentVariableIsSet("TERMINAL_SCREENSHOT_DIR")
                               ? qEnvironmentVariable("TERMINAL_SCREENSHOT_DIR")
                               : QStringLiteral(SCREEN_SHOT_DIR);
    // Creates missing parent folders too and accepts a folder that exists. Saving a picture does
    // not create its folder, so this has to come first.
    QDir().mkpath(folder);
    return folder;
}

// Gives for example "1280x1024". It goes into picture names and failure messages, so runs at
// different sizes keep separate pictures in one folder.
QString screenName() {
    const QSize size = QGuiApplication::primaryScreen()->size();
    return u"%1x%2"_s.arg(size.width()).arg(size.height());
}

// Starts at the parent, so a scroll area is not counted as inside itself, and stops below the
// window, so the window's own type plays no part. Grids' inner widgets are recognised this way.
bool insideScrollArea(const QWidget* widget, const QWidget* window) {
    for (const QWidget* p = widget->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
    }
    return false;
}

// The window and every control the operator can see lie wholly on the screen. Controls inside a grid are the
// grid's to scroll; the grid itself must be on the screen.
QStringList offScreen(const QWidget* window) {
    // The full screen area, not the part a desktop leaves free, is compared with the window
    // including its frame.
    const QRect screen = window->screen()->geometry();
    QStringList outside;
    if (!screen.contains(window->frameGeometry())) outside.append(window->objectName());
    for (const QWidget* control : window->findChildren<QWidget*>()) {
        // Child dialogs are found as well, but they are windows with a position of their own and
        // are checked separately. isVisibleTo() leaves out controls that would stay hidden even
        // with the window shown.
        if (control->isWindow() || !control->isVisibleTo(window) || insideScrollArea(control, window)) continue;
        // A control's position is relative to its parent, so it is mapped to the screen first. On
        // a 1024 wide screen, a control 200 wide at x = 900 ends at 1099 and is reported.
        const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
        // The whole rectangle must be inside. A visible control of size 0 x 0 is reported too,
        // because QRect::contains() is false for a null rectangle.
        if (!screen.contains(onScreen))
            outside.append(u"%1 at %2,%3 %4x%5"_s.arg(control->objectName())
                               .arg(onScreen.x())
                               .arg(onScreen.y())
                               .arg(onScreen.width())
                               .arg(onScreen.height()));
    }
    return outside;
}

// Selects the controls the text, touch and grid-width checks look at. A grid standing directly on
// the window passes, while the widgets within its scrolling view do not, so grids are handled as a
// whole.
bool shownOn(const QWidget* control, const QWidget* window) {
    return !control->isWindow() && control->isVisibleTo(window) && !insideScrollArea(control, window);
}

// Builds the text that names the place of a failure: window, screen size, control and its text. It
// is a std::string because googletest prints that readably.
std::string where(const QWidget* window, const QWidget* control, const QString& text) {
    return (window->objectName() + u" on "_s + screenName() + u": "_s + control->objectName() + u" \""_s + text +
            u"\""_s)
        .toStdString();
}

// No text the operator reads is drawn under the smallest readable size: the labels, fields and buttons in the font
// each is painted with, the grids' captions and cells as each is fitted; and each of them is there whole (a name
// in a grid may end in "…", its whole one tap away).
void expectTextsReadableAndWhole(const QWidget* window) {
    for (const QWidget* control : window->findChildren<QWidget*>()) {
        if (!shownOn(control, window)) continue;
        // Cells are not child widgets, so the grid is asked for the texts it draws, and the rest
        // of the loop, meant for single controls, is skipped.
        if (const auto* grid = qobject_cast<const GridWidget*>(control)) {
            for (const GridWidget::DrawnText& text : grid->drawnTexts()) {
                const std::string cell =
                    where(window, grid, text.text) + u" (%1, %2)"_s.arg(text.col).arg(text.row).toStdString();
                EXPECT_GE(text.pixels, kSmallestTextPixels) << cell;
                EXPECT_TRUE(text.fits) << cell << " does not fit its cell";
                // A shortened text is accepted only in a column for which columnWraps() is true;
                // in the other columns it fails.
                EXPECT_TRUE(text.whole || grid->columnWraps(text.col)) << cell << " is not whole";
            }
            continue;
        }
        // Defaults for a plain control; the branches below replace what differs. A control of none
        // of these kinds leaves the text empty and is passed over.
        QString text;
        QFont font = control->font();
        QRect area = control->contentsRect();
        int flags = Qt::AlignCenter;
        // A touch button is measured with the font, rectangle and flags it reports for its
        // caption, since these can differ from the widget's own font and contents. The branch
        // stands before the general one for buttons, which skips the fit check.
        if (const auto* button = qobject_cast<const TouchButton*>(control)) {
            text = button->text();
            font = button->captionFont();
            area = button->captionRect();
            flags = TouchButton::kCaptionFlags;
        } else if (const auto* label = qobject_cast<const QLabel*>(control)) {
            text = label->text();
            if (label->wordWrap()) flags |= Qt::TextWordWrap;
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            text = button->text();
            area = QRect();  // drawn by the style beside its mark
        } else if (const auto* field = qobject_cast<const QLineEdit*>(control)) {
            text = field->text();
            area = QRect();  // scrolls
        }
        // Captions made only of blanks count as empty, so neither size nor fit is asked of them.
        if (text.trimmed().isEmpty()) continue;
        // QFontInfo gives the pixel size of the font really used; QFont::pixelSize() would be -1
        // for a font set in points.
        EXPECT_GE(QFontInfo(font).pixelSize(), kSmallestTextPixels) << where(window, control, text);
        // An invalid rectangle, set above for plain buttons and entry fields, means that only the
        // font size is checked.
        if (area.isValid()) {
            // The width of the area is where wrapped text breaks. The height may exceed it by 2
            // pixels: in an area of 200 x 40, a text needing 190 x 42 passes and one needing 190 x
            // 43 fails.
            const QRect needed = QFontMetrics(font).boundingRect(area, flags, text);
            EXPECT_TRUE(needed.width() <= area.width() && needed.height() <= area.height() + 2)
                << where(window, control, text) << " is not whole in " << area.width() << "x" << area.height();
        }
    }
}

// Everything a finger must hit is at least a finger high: buttons, options, touch fields, entry boxes and the rows
// of the grids.
void expectTargetsForFingers(const QWidget* window) {
    for (const QWidget* control : window->findChildren<QWidget*>()) {
        // Disabled controls take no touch and may be smaller; their text is still checked by
        // expectTextsReadableAndWhole().
        if (!shownOn(control, window) || !control->isEnabled()) continue;
        if (const auto* grid = qobject_cast<const GridWidget*>(control)) {
            // Each row of the model is measured in the view. A grid without rows passes, so tests
            // that care about rows must see to it that there are some.
            for (int row = 0; row < grid->view()->model()->rowCount(); ++row)
                EXPECT_GE(grid->view()->rowHeight(row), kSmallestTouchPixels) << where(window, grid, u"row"_s);
            continue;
        }
        // A read-only field only displays, so it need not be a finger high; one that can be typed
        // in must be.
        const auto* field = qobject_cast<const QLineEdit*>(control);
        const bool target = qobject_cast<const QAbstractButton*>(control) || qobject_cast<const TouchLabel*>(control) ||
                            (field && !field->isReadOnly());
        if (target) {
            EXPECT_GE(control->height(), kSmallestTouchPixels) << where(window, control, u""_s);
        }
    }
}

// The columns of every grid use its whole width: at most a tenth of it is left blank.
void expectGridsFilled(const QWidget* window) {
    for (const GridWidget* grid : window->findChildren<GridWidget*>()) {
        if (!shownOn(grid, window)) continue;
        const int width = grid->view()->viewport()->width();
        // The sum of the column widths. With a viewport of 1005 pixels the integer division allows
        // 100 blank ones; columns wider than the viewport give a negative rest and pass, since
        // such a grid scrolls.
        const int used = grid->view()->horizontalHeader()->length();
        EXPECT_LE(width - used, width / 10) << where(window, grid, u""_s) << " uses " << used << " of " << width;
    }
}

// Number cells of the window's grids show their text whole.
void expectNumberCellsFit(const QWidget* window) {
    for (const GridWidget* grid : window->findChildren<GridWidget*>()) {
        // Unlike isVisibleTo(), this is true only once the window itself is shown, so the check
        // has to follow show().
        if (!grid->isVisible()) continue;
        for (const QPoint& cell : grid->numberCellsNotFitting()) {
            ADD_FAILURE() << window->objectName().toStdString() << ": number cell (" << cell.x() << ", " << cell.y()
                          << ") of " << grid->objectName().toStdString() << " shows \""
                          << grid->shownText(cell.x(), cell.y()).toStdString() << "\", which does not fit";
        }
    }
}

// A caption naming one of the plant's long processes or machines is read whole, its distinguishing end
// included: at the font the button draws it in, it takes at most two lines inside the button, and that font is
// still readable.
void expectCaptionWhole(const TouchButton* button, const QString& where) {
    const QFont font = button->captionFont();
    const QFontMetrics metrics(font);
    const QRect area = button->captionRect();
    const QRect needed = metrics.boundingRect(area, TouchButton::kCaptionFlags, button->text());
    const std::string which = (button->objectName() + u" "_s + button->text() + u" on "_s + where).toStdString();
    EXPECT_LE(needed.width(), area.width()) << which;
    EXPECT_LE(needed.height(), area.height()) << which;
    // Three lines take about three times the font's height. At a height of 20, two lines need
    // about 40 and pass, while three need 60 and fail.
    EXPECT_LT(needed.height(), 3 * metrics.height()) << which << ": more than two lines";
    // pixelSize() is -1 for a font set in points, so this also requires that the caption font is
    // set in pixels.
    EXPECT_GE(font.pixelSize(), 11) << which;
}

// Looks for " 15" with its blank, which matches kLongProcess and kLongEquipment but not
// kShortEnding. Call it only on a window that shows at least one of the long names.
void expectLongCaptionsWhole(const QWidget* window) {
    int checked = 0;
    for (const TouchButton* button : window->findChildren<TouchButton*>()) {
        if (!button->isVisibleTo(window) || !button->text().contains(u" 15"_s)) continue;
        expectCaptionWhole(button, screenName());
        ++checked;
    }
    // Without the count the loop would pass silently on a window where no button carries a long
    // name.
    EXPECT_GT(checked, 0) << window->objectName().toStdString() << " shows the long names";
}

// Googletest makes a new fixture for each test, so every test starts with its own database and
// without a running job screen.
class ScreenSizes : public ::testing::Test {
  protected:
    // The running job below starts at 08:00 on this same day, 2 hours 20 minutes and 30 seconds
    // before the fixed time.
    static inline const QDateTime kNow{QDate(2025, 3, 1), QTime(10, 20, 30)};

    void SetUp() override {
        const QSize size = QGuiApplication::primaryScreen()->size();
        // A fatal failure in SetUp() keeps the test body from running, so a run on another screen
        // size stops here instead of reporting layouts nobody uses.
        ASSERT_TRUE(size == QSize(1024, 768) || size == QSize(1280, 720) || size == QSize(1280, 1024) ||
                    size == QSize(1920, 1080))
            << "run with one of the terminals' screens, not " << size.width() << "x" << size.height();
        // Set before any screen is built, so that what is read from this clock is the same in each
        // run and the pictures can be compared.
        TerminalClock::setFixed(kNow);
        SqlFile& sql = db.sql();
        Plant::AddProcess(sql, u"P015"_s, kLongProcess);
        Plant::AddProcess(sql, u"P005"_s, kShortEnding);
        Plant::AddEquipment(sql, u"R015"_s, kLongEquipment, GetTerminalIp(), {u"P015"_s, u"P005"_s});
        Plant::AddEquipment(sql, u"R005"_s, u"탠덤 프레스 라인 1200톤 5호기"_s, GetTerminalIp(), {u"P015"_s});
        Plant::AddProduct(sql, u"W1001"_s, u"BR-1001-LH-2025-EXT"_s, u"프런트 사이드 멤버 보강 브래킷 어셈블리 LH"_s);
        // As long as the plant's names of people get.
        Plant::AddEmployee(sql, u"E1"_s, u"남궁하늘빛나"_s);
        sql.exec(
            u"INSERT INTO B_EQUIPMENT_TIME (equipment_code, process_code, product_code) "
            "VALUES ('R015', 'P015', 'W1001')"_s);
        // The longest numbers a job shows: 150000 ordered, 149999 made, 12345 bad, twelve workers.
        Plant::AddRunningJob(sql,
                             {.prodNo = u"20250301001"_s,
                              .seq = kWorkOrder,
                              .process = u"P015"_s,
                              .equipment = u"R015"_s,
                              .product = u"W1001"_s,
                              .date = u"2025-03-01"_s,
                              .orderQty = 150000,
                              .qty = 149999,
                              .badQty = 12345,
                              .workers = 12,
                              .employeeNo = u"E1"_s},
                             {.prodNo = u"20250301001"_s,
                              .seq = kWorkOrder,
                              .opSeq = u"20250301002"_s,
                              .opSeqSub = kJob,
                              .process = u"P015"_s,
                              .equipment = u"R015"_s,
                              .product = u"W1001"_s,
                              .qty = 149999,
                              .badQty = 12345,
                              .startDate = u"2025-03-01"_s,
                              .startTime = u"08:00"_s,
                              .workers = 12,
                              .employeeNo = u"E1"_s});
        sql.exec(
            u"INSERT INTO B_PROCESSBAD (ProcessBad_code, PROCESSBAD_NAME) VALUES ('BD01', '프레스 찍힘 및 긁힘')"_s);
        // Links the defect to P015, the process of the running job.
        sql.exec(u"INSERT INTO B_PROCESSBAD1 (processbad_code, process_code) VALUES ('BD01', 'P015')"_s);
        // The two keys repeat the opSeq and opSeqSub of the job added above; with others the row
        // would belong to a different job. The quantity of 150000 puts six digits into a number
        // cell.
        sql.exec(
            u"INSERT INTO P_BADQTY (Op_seq, Op_seq_sub, ProcessBad_code, Bad_Qty, Bigo) "
            "VALUES ('20250301002', ?, 'BD01', 150000, '')"_s,
            {kJob});
        sql.exec(u"INSERT INTO B_BIGADONG (bigadong_code, bigadong_name) VALUES ('BG01', '금형 교환 및 조정')"_s);
    }

    // The fixed clock is shared by the whole process and would otherwise carry over into later
    // tests.
    void TearDown() override { TerminalClock::setReal(); }

    // Shows the window as the terminal does, saves its picture and checks that all of it is on the screen.
    void check(QWidget* window, const QString& name) {
        // A message box is already open when its handler calls check(), so it is not shown a
        // second time.
        if (!window->isVisible()) window->show();
        // Sizes and positions are settled only once the window is exposed. A failure here leaves
        // check() alone; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << name.toStdString();
        // Lets pending layout and paint events run before anything is measured or grabbed.
        QApplication::processEvents();
        // Taken before the checks, so a window that fails them still leaves its picture.
        window->grab().save(shotFolder() + u"/%1_%2.png"_s.arg(name, screenName()));
        // Comparing with an empty list, rather than testing for emptiness, makes the failure print
        // each control that lies outside.
        EXPECT_EQ(offScreen(window), QStringList()) << name.toStdString() << " on " << screenName().toStdString();
        expectNumberCellsFit(window);
        expectTextsReadableAndWhole(window);
        expectTargetsForFingers(window);
        expectGridsFilled(window);
    }

    // Builds the screen at the first call and returns the same one afterwards. A test that needs
    // more rows in the database inserts them before that call.
    RunningJobScreen& runningJob() {
        if (!job) {
            job = std::make_unique<RunningJobScreen>(&QualityJobDialogs());
            job->openJob(u"R015"_s, kWorkOrder, u"P015"_s, kJob);
            job->show();
        }
        return *job;
    }

    // Members are destroyed in reverse order: the job screen goes first, while the database and
    // the notifier still exist.
    RecordingNotifier notifier;
    TestDatabase db;
    std::unique_ptr<RunningJobScreen> job;
};

TEST_F(ScreenSizes, WorkOrderListAndEntry) {
    WorkOrderListScreen list;
    list.show();
    for (int i = 0; i < WorkOrderListScreen::kProcessButtons; ++i) {
        auto* process = Control<TouchButton>(&list, u"btnEquipment(%1)"_s.arg(i));
        // Buttons are found by the code in their tag, because their place depends on the order in
        // which the processes are listed. The process is pressed before the machine.
        if (process->tag() == u"P015"_s) QTest::mouseClick(process, Qt::LeftButton);
    }
    // The machine of the running job, wherever its button stands.
    for (int i = 0; i < WorkOrderListScreen::kMachineButtons; ++i) {
        auto* machine = Control<TouchButton>(&list, u"btnEquipment2(%1)"_s.arg(i));
        if (machine->tag() == u"R015"_s) QTest::mouseClick(machine, Qt::LeftButton);
    }
    // With no work order listed, the checks would run on an empty grid and there would be nothing
    // to open with btnJakup below.
    ASSERT_GT(Grid(&list)->rowCount(), 0);
    check(&list, u"frm_S_jakupjisi_list"_s);
    expectLongCaptionsWhole(&list);

    QTest::mouseClick(Control(&list, u"btnJakup"_s), Qt::LeftButton);
    QWidget* entry = Control(&list, u"frm_S_Jakup"_s);
    check(entry, u"frm_S_Jakup"_s);
    // The names are shown whole in their boxes.
    for (const QLineEdit* name :
         {Control<QLineEdit>(entry, u"txtprocess_name"_s), Control<QLineEdit>(entry, u"txtequipment_name"_s)}) {
        // The general text check leaves out the fit of entry fields because they scroll, so it is
        // done here. 8 pixels are kept for the field's inner margins: a box 300 wide takes a text
        // of up to 292.
        EXPECT_LE(QFontMetrics(name->font()).horizontalAdvance(name->text()), name->contentsRect().width() - 8)
            << name->text().toStdString();
    }
}

// A terminal with every button the screens have room for: 35 processes and 14 machines, all with long names. The
// rows of buttons stay a finger high and the lists keep room for their rows.
TEST_F(ScreenSizes, EveryRowOfButtonsFilled) {
    SqlFile& sql = db.sql();
    QStringList processes = {u"P015"_s, u"P005"_s};
    // SetUp() has already added two processes, so 33 more fill the 35 buttons. Their codes run
    // from P101 to P133 and their names end in 16 to 48, so none repeats an earlier one.
    for (int i = 1; i <= WorkOrderListScreen::kProcessButtons - 2; ++i) {
        const QString code = u"P1%1"_s.arg(i, 2, 10, QChar(u'0'));
        Plant::AddProcess(sql, code, u"탠덤 프레스 라인 조립 공정 %1"_s.arg(i + 15));
        processes.append(code);
    }
    // Every machine runs an order, so that the running screen has a button for each.
    QStringList machines = {u"R005"_s};
    for (int i = 1; i <= WorkOrderListScreen::kMachineButtons - 2; ++i) {
        const QString code = u"M1%1"_s.arg(i, 2, 10, QChar(u'0'));
        Plant::AddEquipment(sql, code, u"탠덤 프레스 라인 1200톤 %1호기"_s.arg(i + 15), GetTerminalIp(), processes);
        machines.append(code);
    }
    for (int i = 0; i < machines.size(); ++i) {
        const QString& code = machines[i];
        Plant::AddWorkOrder(sql, {.prodNo = u"20250301%1"_s.arg(101 + i),
                                  .seq = u"20250301%1001"_s.arg(101 + i),
                                  .process = u"P015"_s,
                                  .equipment = code,
                                  .product = u"W1001"_s,
                                  .date = u"2025-03-01"_s,
                                  .status = u"2"_s,
                                  .orderQty = 150000 + i});
    }
    WorkOrderListScreen list;
    list.show();
    for (int i = 0; i < WorkOrderListScreen::kProcessButtons; ++i) {
        auto* process = Control<TouchButton>(&list, u"btnEquipment(%1)"_s.arg(i));
        EXPECT_TRUE(process->isVisibleTo(&list)) << i;
        if (process->tag() == u"P015"_s) QTest::mouseClick(process, Qt::LeftButton);
    }
    // Buttons are numbered from 0, so 13 is the last of the 14 machine buttons.
    EXPECT_TRUE(Control<TouchButton>(&list, u"btnEquipment2(13)"_s)->isVisibleTo(&list));
    check(&list, u"frm_S_jakupjisi_list_full"_s);
    // The list still shows its header and two rows at the least.
    EXPECT_GE(Grid(&list)->height(), 3 * kSmallestTouchPixels);

    // First use of the running screen in this test, and so it opens with all the orders above in
    // the database.
    RunningJobScreen& screen = runningJob();
    EXPECT_TRUE(Control<TouchButton>(&screen, u"btnEquipment2(13)"_s)->isVisibleTo(&screen));
    check(&screen, u"frm_S_dayReport_full"_s);
}

TEST_F(ScreenSizes, RunningJobAndItsDialogs) {
    RunningJobScreen& screen = runningJob();
    check(&screen, u"frm_S_dayReport"_s);
    expectLongCaptionsWhole(&screen);

    // The dialogs share the screen's job and have the screen as parent. Being locals, they are
    // destroyed before the screen, which the fixture owns, so the parent never deletes them.
    DefectDialog defects(screen.job(), &screen);
    check(&defects, u"frm_S_badqty"_s);
    DowntimeDialog downtime(screen.job(), &screen);
    check(&downtime, u"frm_S_bigadong2"_s);
    WorkerDialog workers(screen.job(), &screen);
    check(&workers, u"frm_S_employee"_s);
    StartTimeDialog start(screen.job(), &screen);
    check(&start, u"frm_S_starttime"_s);
    EndTimeDialog end(screen.job(), &screen);
    check(&end, u"frm_S_endtime"_s);
}

TEST_F(ScreenSizes, InspectionAndItsInspectors) {
    SqlFile& sql = db.sql();
    sql.exec(
        u"INSERT INTO B_TESTLIST_TYPE (testlist_type_code, testlist_type_name) VALUES ('T1', '프레스 성형부 치수 검사')"_s);
    sql.exec(
        u"INSERT INTO B_TESTLIST (testlist_code, testlist_name, testlist_type_code) VALUES "
        "('TL1', '사이드 멤버 보강 브래킷 전장 길이', 'T1'), ('TL2', '외관', 'T1')"_s);
    // The standard is for W1001, the product of the running job. Its two lines refer to TL1 and
    // TL2 above and give the two rows expected in the grid below.
    sql.exec(
        u"INSERT INTO Q_CHOJUNGJONGTEST_STD (process_test_num, product_code, reg_yn) VALUES ('QS-1', 'W1001', '1')"_s);
    sql.exec(
        u"INSERT INTO Q_CHOJUNGJONGTEST_STD_SUB (process_test_num, process_test_num_sub, testlist_code, spec_std, "
        "spec_min, spec_max, spec_unit, process_test_gu, process_siryo_su, sortby) VALUES "
        "('QS-1', 'QS-1-01', 'TL1', '기준면 A에서 125,000 ± 25,000 (μm), 양 끝단 포함', '100000', '150000', 'μm', "
        "'삼차원 측정기', '5', 1), "
        "('QS-1', 'QS-1-02', 'TL2', '찍힘, 긁힘 없을 것', '', '', '', '육안', '1', 2)"_s);
    RunningJobScreen& screen = runningJob();
    OpenInspection(*screen.job(), &screen);
    auto* inspection = screen.findChild<InspectionScreen*>();
    // Fatal, because the next line uses the pointer.
    ASSERT_NE(inspection, nullptr);
    GridWidget* items = Grid(inspection);
    ASSERT_EQ(items->rowCount(), 2);
    // Six-digit samples as keyed in, one of them failing.
    items->setText(items->columnOf(u"x1"_s), 1, u"149999.5"_s);
    items->setText(items->columnOf(u"x2"_s), 1, u"150001.25"_s);
    items->setText(items->columnOf(u"x3"_s), 1, u"125000"_s);
    check(inspection, u"frm_S_jajutest"_s);
    InspectorDialog inspectors(inspection);
    // If the query fails, the dialog is filled with an empty result, and its layout is checked
    // without any inspectors.
    inspectors.refill(DbQuery(Inspection::InspectorListQuery(), u"test"_s).value_or(DbResult()));
    check(&inspectors, u"frm_S_jaju_employee"_s);
    inspection->close();
}

TEST_F(ScreenSizes, MessagesKeypadsAndViewer) {
    WorkOrderListScreen list;
    list.show();
    MessageDialog message(&list);
    message.setText(u"이미 진행,완료 된 품번입니다."_s);
    check(&message, u"frm_MSG_001"_s);
    // Hidden before the next one opens, so that only one window at a time stands over the list.
    message.hide();
    ExitConfirmDialog question(&list);
    check(&question, u"frm_MSG_002"_s);
    question.hide();

    NumericKeypad numbers(&list);
    check(&numbers, u"frmKey2"_s);
    numbers.hide();
    InspectionKeypad inspectionKeys(&list);
    check(&inspectionKeys, u"frmKey2_jaju"_s);
    inspectionKeys.hide();

    ImageViewer viewer(&list);
    // The picture is made in memory, so the viewer can be checked without an image file.
    QPixmap picture(400, 300);
    picture.fill(Qt::darkCyan);
    viewer.ShowImage(picture);
    check(&viewer, u"frmImgShow"_s);
}

// The boxes the terminal shows are the terminal's own: keys a finger can hit, with Korean captions, and the whole
// message, scaled to the screen.
TEST_F(ScreenSizes, BoxesAreForFingers) {
    WorkOrderListScreen list;
    list.show();
    MessageBoxNotifier boxes;
    SetNotifier(&boxes);
    // Key sizes are set for 1280 x 1024 and follow the tighter direction. At 1024 x 768 this is
    // min(0.8, 0.75) = 0.75, so a key must be at least 112.5 wide and 45 high.
    const double scale = std::min(list.screen()->size().width() / 1280.0, list.screen()->size().height() / 1024.0);
    const struct {
        BoxButtons buttons;
        QStringList captions;
        BoxAnswer answer;  // of the first key
    } cases[] = {{BoxButtons::Ok, {u"확인"_s}, BoxAnswer::Ok},
                 {BoxButtons::OkCancel, {u"확인"_s, u"취소"_s}, BoxAnswer::Ok},
                 {BoxButtons::RetryCancel, {u"다시 시도"_s, u"취소"_s}, BoxAnswer::Retry},
                 {BoxButtons::YesNo, {u"예"_s, u"아니오"_s}, BoxAnswer::Yes}};
    const QString text =
        u"작업지시수량 150,000을(를) 넘을 수 없습니다.\n탠덤 프레스 라인 조립 공정 15의 "
        u"탠덤 프레스 라인 1200톤 15호기에서 입력한 수량을 고쳐 주십시오."_s;
    for (const auto& c : cases) {
        // Declared outside the handler because they are compared after the box has closed.
        // textWhole starts as false, so the case also fails if the handler never runs.
        QStringList captions;
        QStringList small;
        QStringList outside;
        bool textWhole = false;
        // Registered before show(), which returns only when the box is answered. The handler does
        // all its measuring while the box is open and clicks last, as the click closes it.
        OnNextModal([&](QWidget* box) {
            // The captions make the picture's name, without blanks: the retry case gives
            // "box_다시시도_취소".
            check(box, u"box_%1"_s.arg(c.captions.join(u"_"_s)).remove(u' '));
            outside = offScreen(box);
            for (QPushButton* key : box->findChildren<QPushButton*>()) {
                captions.append(key->text());
                if (key->width() < 150 * scale || key->height() < 60 * scale) small.append(key->text());
            }
            const auto* label = box->findChild<QLabel*>(u"boxText"_s);
            // Wraps the text at the label's width just as it is displayed; the result must lie
            // wholly within the label.
            const QRect needed = QFontMetrics(label->font())
                                     .boundingRect(label->contentsRect(), Qt::AlignCenter | Qt::TextWordWrap, text);
            textWhole = label->text() == text && label->contentsRect().contains(needed);
            QTest::mouseClick(box->findChildren<QPushButton*>().first(), Qt::LeftButton);
        });
        EXPECT_EQ(boxes.show(BoxIcon::Warning, u"입력오류"_s, text, c.buttons), c.answer);
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(small, QStringList()) << "keys too small for a finger";
        EXPECT_EQ(outside, QStringList());
        EXPECT_TRUE(textWhole);
    }
    // boxes is local to this test, so the fixture's notifier is put back before it is destroyed.
    SetNotifier(&notifier);
}

// A touch field shows the finger on it, as the touch buttons do, and lets go with it.
TEST_F(ScreenSizes, TouchFieldShowsThePress) {
    RunningJobScreen& screen = runningJob();
    QLabel* field = Control<QLabel>(&screen, u"lblJakupsu"_s);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    const QColor pressed(0x27, 0x3F, 0xC5);
    // Sampled at the left edge at half height, away from the centred press and the text, so the
    // pixel shows the field's own colour. It is read before, during and after the press.
    const QPoint edge(1, field->height() / 2);
    EXPECT_NE(field->grab().toImage().pixelColor(edge), pressed);
    QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
    EXPECT_EQ(field->grab().toImage().pixelColor(edge), pressed);
    // Released off the field: no touch, and the press is gone.
    QTest::mouseRelease(field, Qt::LeftButton, Qt::NoModifier, QPoint(-5, -5));
    EXPECT_NE(field->grab().toImage().pixelColor(edge), pressed);
}

}  // namespace

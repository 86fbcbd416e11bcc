/*
 * Works whole jobs through the terminal's real screens, from issuing an order to ending the job,
 * and hands each touch to Timings for measuring. timedActions() alternates the press and assembly
 * lines, and jobLoops() repeats one press job untimed while its caller watches the memory. Two
 * kinds of failure are kept apart: a Problem() is noted and the work goes on, whereas `broken_`
 * means that the next steps have nothing to stand on and ends the timed run. Answers to dialogs
 * are queued before the touch that opens them.
 */
#include "bench_run.h"

#include <QApplication>
#include <cstdio>

#include "app/main_windows.h"
#include "app/quality_dialogs.h"
#include "bench_driver.h"
#include "grid/grid_widget.h"
#include "office.h"
#include "quality/defect_entry.h"
#include "quality/downtime_entry.h"
#include "quality/inspection_screen.h"
#include "running/running_job_screen.h"
#include "timings.h"
#include "workorders/work_order_entry.h"
#include "workorders/work_order_list_screen.h"

using namespace Qt::StringLiterals;
using namespace BenchDriver;

namespace {

// Compared letter for letter with the text of the message box, so a change of wording on the
// screens shows up as a problem here.
const QString kSaved = u"저장이 완료되었습니다."_s;

// "job start" becomes "job start (1 material)" or "job start (6 materials)", which gives lines
// with different material counts separate names in the timings.
QString withMaterials(const QString& action, const BenchLine& line) {
    return u"%1 (%2 material%3)"_s.arg(action).arg(line.materials).arg(line.materials == 1 ? u""_s : u"s"_s);
}

// Used both as the quantity ordered and as the count typed on the keypad, so a job makes exactly
// what was ordered. Up to 5 materials it is 300, from 6 on it is 100.
int goodCountOf(const BenchLine& line) {
    return line.materials > 5 ? 100 : 300;
}

// A control of a screen by the name the plant gives it, as an operator finds it.
template <typename T = QWidget>
T* control(const QWidget* screen, const QString& name) {
    T* widget = screen->findChild<T*>(name);
    // qFatal() ends the program, so callers use the result without a null check.
    if (!widget) qFatal("panel-bench: no control %s on %s", qPrintable(name), qPrintable(screen->objectName()));
    return widget;
}

GridWidget* gridOf(const QWidget* screen) {
    return control<GridWidget>(screen, u"ss"_s);
}

// Rows count from 1; 0 means that no row has the value, and callers must check for it before they
// use the row.
int rowOf(const QWidget* screen, ColumnId column, const QString& value) {
    GridWidget* grid = gridOf(screen);
    return grid->findRow(grid->columnOf(column.text()), value);
}

int columnOf(const QWidget* screen, ColumnId column) {
    return gridOf(screen)->columnOf(column.text());
}

// Looks only at direct children and skips hidden ones, so a screen that was closed but still
// exists is not taken for the open one. Null when none is open.
InspectionScreen* openInspection(RunningJobScreen* job) {
    for (auto* screen : job->findChildren<InspectionScreen*>(QString(), Qt::FindDirectChildrenOnly))
        if (screen->isVisible()) return screen;
    return nullptr;
}

}  // namespace

BenchRun::BenchRun(const WorkCopy& plant, Office& office, Timings& timings, const QDate& today)
    : plant_(plant),
      office_(office),
      timings_(timings),
      today_(today),
      windows_(std::make_unique<MainWindows>(QualityJobDialogs())) {
    // The list is up and its start-up events are done before anything is measured.
    windows_->list()->showFullScreen();
    Settle();
}

// Defined here, where MainWindows is a complete type, as a unique_ptr member needs.
BenchRun::~BenchRun() = default;

void BenchRun::measure(const QString& action, bool record, const std::function<void()>& touch) {
    timings_.measure(action, record, touch);
}

// Issues an order dated today for the line and returns its SEQ. Without an order there is no job
// to work, so a failure breaks the run.
std::optional<QString> BenchRun::issueOrder(const BenchLine& line) {
    QString error;
    const std::optional<IssuedOrder> order =
        IssueWorkOrder(office_, line.equipment, line.process, line.product, today_, goodCountOf(line), &error);
    if (!order) {
        std::fprintf(stderr, "panel-bench: cannot issue a work order: %s\n", qPrintable(error));
        broken_ = true;
        return std::nullopt;
    }
    return order->seq;
}

// Makes the order's row the active one without a touch, for steps where the selection is only a
// preparation. A missing row breaks the run, unlike in touchOrderRow().
bool BenchRun::selectOrderRow(ColumnId column, const QString& value) {
    WorkOrderListScreen* list = windows_->list();
    const int row = rowOf(list, column, value);
    if (row == 0) {
        std::fprintf(stderr, "panel-bench: the list shows no order %s\n", qPrintable(value));
        broken_ = true;
        return false;
    }
    gridOf(list)->setActiveCell(2, row);
    return true;
}

// The selection by a real touch, as it is timed. A missing row is noted as a problem and nothing
// is touched.
void BenchRun::touchOrderRow(const QString& seq) {
    WorkOrderListScreen* list = windows_->list();
    const int row = rowOf(list, ListColumn::kSeq, seq);
    if (row == 0) return Problem(u"the list shows no order "_s + seq);
    TouchCell(gridOf(list), columnOf(list, ListColumn::kSeq), row);
}

void BenchRun::clickProcessButton(const QString& processCode) {
    // Buttons are matched by the code in their tag, and hidden ones are passed over, as an
    // operator could not touch them.
    for (int i = 0; i < WorkOrderListScreen::kProcessButtons; ++i) {
        auto* button = control<TouchButton>(windows_->list(), u"btnEquipment(%1)"_s.arg(i));
        if (button->isVisible() && button->tag() == processCode) return Click(button);
    }
    Problem(u"no process button "_s + processCode);
}

void BenchRun::clickEquipmentButton(const QString& equipmentCode) {
    for (int i = 0; i < WorkOrderListScreen::kMachineButtons; ++i) {
        auto* button = control<TouchButton>(windows_->list(), u"btnEquipment2(%1)"_s.arg(i));
        if (button->isVisible() && button->tag() == equipmentCode) return Click(button);
    }
    Problem(u"no equipment button "_s + equipmentCode);
}

// The first-piece value of the first item, on the inspection keypad.
void BenchRun::enterFirstValue(InspectionScreen* screen) {
    // Queued before the cell is touched, because the touch opens the keypad. The keys 1 and 0 make
    // the value 10, and the last key accepts it.
    OnModal(u"frmKey2_jaju"_s, [](QWidget* keypad) {
        for (const QString& key : {u"cmd1"_s, u"cmd0"_s, u"Command13"_s}) {
            if (auto* button = keypad->findChild<QPushButton*>(key))
                Click(button);
            else
                Problem(u"no key "_s + key + u" on the inspection keypad"_s);
        }
    });
    auto* grid = gridOf(screen);
    TouchCell(grid, grid->columnOf(Inspection::kSamples[0].text()), 1);
}

void BenchRun::saveInspection(RunningJobScreen* job) {
    InspectionScreen* screen = openInspection(job);
    if (!screen) return Problem(u"the inspection screen did not open"_s);
    enterFirstValue(screen);
    OnMessage(kSaved);
    Click(control(screen, u"btn_Savejaju"_s));
}

// One job of the line from the list to its end. The actions that do not depend on the product are timed on the
// press line only (`allActions`); on the assembly line they are worked untimed.
void BenchRun::jobRound(const BenchLine& line, bool allActions, bool record) {
    // The steps build on each other and cannot be reordered: the order must exist before its row
    // is touched, the job must run before counts are saved, and the inspection must be stored
    // before it is saved again. A missing screen sets `broken_` and leaves the round where it is.
    WorkOrderListScreen* list = windows_->list();
    // An untimed step makes the same touch, so the job reaches the same state on both lines;
    // Settle() then clears its leftovers before the next measured step.
    const auto timedIf = [&](bool timed, const QString& action, const std::function<void()>& touch) {
        if (timed) return measure(action, record, touch);
        touch();
        Settle();
    };
    const std::optional<QString> seq = issueOrder(line);
    if (!seq) return;
    timedIf(allActions, u"list refresh: all orders"_s, [&] { Click(control(list, u"btnFind"_s)); });
    timedIf(allActions, u"row click on the list"_s, [&] { touchOrderRow(*seq); });
    measure(withMaterials(u"job start"_s, line), record, [&] { Click(control(list, u"btnStart"_s)); });
    RunningJobScreen* job = windows_->running();
    // Everything below works on the running job, so a start that showed none ends the round.
    if (!job->jobShown()) {
        std::fprintf(stderr, "panel-bench: the job on %s did not start\n", qPrintable(line.equipment));
        broken_ = true;
        return;
    }
    timedIf(allActions, u"back to the list"_s, [&] { Click(control(job, u"btnJakupJisi"_s)); });
    // Done outside the measurement, so the next action times the opening of the screen and not the
    // selection.
    if (!selectOrderRow(ListColumn::kSeq, *seq)) return;
    measure(withMaterials(u"running screen open"_s, line), record, [&] { Click(control(list, u"btnDayReport"_s)); });
    measure(withMaterials(u"good count save"_s, line), record, [&] {
        // The keypad answer is queued inside the measured touch, so typing the digits is part of
        // the time.
        OnKeypad(QString::number(goodCountOf(line)));
        Click(control(job, u"lblOk_Cnt"_s));
    });
    // What every count change runs after the count: the material grid from the bill of materials, then the lots.
    measure(withMaterials(u"lot proposal"_s, line), record, [&] { job->refreshMaterialLots(); });
    measure(withMaterials(u"defect save"_s, line), record, [&] {
        // The keypad opens on top of the defect dialog, so its answer is queued from within the
        // dialog's own: cell touched, 3 typed, then saved. If the save leaves the dialog open,
        // OnModal() reports it.
        OnModal(u"frm_S_badqty"_s, [](QWidget* shown) {
            auto* grid = gridOf(shown);
            OnKeypad(u"3"_s);
            TouchCell(grid, grid->columnOf(DefectEntry::kQuantity.text()), 1);
            Click(control(shown, u"cmdSave"_s));
        });
        Click(control(job, u"lblBad_Cnt"_s));
    });
    timedIf(allActions, u"downtime save"_s, [&] {
        OnModal(u"frm_S_bigadong2"_s, [](QWidget* shown) {
            auto* grid = gridOf(shown);
            OnKeypad(u"10"_s);
            TouchCell(grid, grid->columnOf(DowntimeEntry::kMinutes.text()), 1);
            Click(control(shown, u"cmdSave"_s));
        });
        Click(control(job, u"btnBigadong"_s));
    });
    timedIf(allActions, u"worker count save"_s, [&] {
        OnKeypad(u"3"_s);
        Click(control(job, u"lblJakupsu"_s));
    });
    if (allActions) {
        measure(u"inspection screen open"_s, record, [&] { Click(control(job, u"btnProcess_test"_s)); });
        InspectionScreen* screen = openInspection(job);
        if (!screen) {
            std::fprintf(stderr, "panel-bench: the inspection screen did not open\n");
            broken_ = true;
            return;
        }
        // The value is typed and settled before the measurement, which then covers only the save
        // and its message.
        enterFirstValue(screen);
        Settle();
        measure(u"inspection save"_s, record, [&] {
            OnMessage(kSaved);
            Click(control(screen, u"btn_Savejaju"_s));
        });
        // The middle and last pieces are saved into the inspection stored at the first.
        Click(control(job, u"btnProcess_test"_s));
        Settle();
        // Looked up again, since the second opening need not show the same screen object.
        screen = openInspection(job);
        if (!screen) {
            std::fprintf(stderr, "panel-bench: the inspection screen did not open again\n");
            broken_ = true;
            return;
        }
        enterFirstValue(screen);
        Settle();
        measure(u"inspection save, stored inspection"_s, record, [&] {
            OnMessage(kSaved);
            Click(control(screen, u"btn_Savejaju"_s));
        });
    }
    measure(withMaterials(u"job end"_s, line), record, [&] {
        OnMessage(kSaved);
        Click(control(job, u"btnEnd"_s));
    });
    // Back on the list, where the next round starts.
    Click(control(job, u"btnJakupJisi"_s));
    Settle();
}

// The list's own buttons, the work order entry and the cancel of the order just entered.
void BenchRun::listRound(const BenchLine& line, bool record) {
    WorkOrderListScreen* list = windows_->list();
    measure(u"list refresh: process button"_s, record, [&] { clickProcessButton(line.process); });
    measure(u"list refresh: equipment button"_s, record, [&] { clickEquipmentButton(line.equipment); });
    // The entry is opened untimed; only its save and the later cancel are measured.
    Click(control(list, u"btnJakup"_s));
    Settle();
    auto* entry = list->findChild<QWidget*>(u"frm_S_Jakup"_s);
    if (!entry || !entry->isVisible()) {
        std::fprintf(stderr, "panel-bench: the work order entry did not open\n");
        broken_ = true;
        return;
    }
    const int productRow = rowOf(entry, EntryColumn::kProductCode, line.product);
    if (productRow == 0) {
        std::fprintf(stderr, "panel-bench: the work order entry does not offer %s\n", qPrintable(line.product));
        broken_ = true;
        return;
    }
    // The active row is the product to order, set directly so that no touch opens anything.
    gridOf(entry)->setActiveCell(columnOf(entry, EntryColumn::kPartNumber), productRow);
    measure(u"work order entry save"_s, record, [&] {
        OnMessage(kSaved);
        Click(control(entry, u"cmdSave"_s));
    });
    // Refreshes the list for this machine, so the order just entered can be found there.
    clickEquipmentButton(line.equipment);
    Settle();
    // The entry does not return the new number, so the highest one starting with today's date is
    // taken for it. This holds as long as nobody else enters orders in the same database
    // meanwhile.
    const std::optional<QString> entered =
        office_.scalar(u"SELECT MAX(PROD_NO) FROM B_JAKUPJISI_MASTER WHERE PROD_NO LIKE ?"_s,
                       {today_.toString(u"yyyyMMdd"_s) + u"%"_s});
    if (!entered) {
        std::fprintf(stderr, "panel-bench: %s\n", qPrintable(office_.error()));
        broken_ = true;
        return;
    }
    if (!selectOrderRow(ListColumn::kProdNo, *entered)) return;
    measure(u"work order cancel"_s, record, [&] {
        OnMessage(u"작업취소가 완료되었습니다."_s);
        Click(control(list, u"btnCancel"_s));
    });
}

bool BenchRun::timedActions(int pressReps, int assemblyReps) {
    // With 3 press and 5 assembly repetitions, rounds 0 to 2 work both lines and rounds 3 and 4
    // the assembly line only. `record` is set in the last round of each line, here 2 and 4. With
    // no repetitions at all nothing runs, and that counts as success.
    for (int rep = 0; rep < std::max(pressReps, assemblyReps) && !broken_; ++rep) {
        if (rep < pressReps) {
            jobRound(plant_.press, true, rep == pressReps - 1);
            if (!broken_) listRound(plant_.press, rep == pressReps - 1);
        }
        if (rep < assemblyReps && !broken_) jobRound(plant_.assembly, false, rep == assemblyReps - 1);
        std::fprintf(stderr, "panel-bench: repetition %d done\n", rep + 1);
    }
    return !broken_;
}

// The same work order is issued anew after every loop, and the loop's job record and inspection go with it: a
// day has only 999 job and inspection numbers, a list that grew by a row a loop would be measured as well, and a
// stored inspection would make every later save the update that is timed on its own.
bool BenchRun::jobLoops(int loops, const std::function<void(int loop)>& report) {
    const BenchLine& line = plant_.press;
    const std::optional<QString> seq = issueOrder(line);
    if (!seq) return false;
    WorkOrderListScreen* list = windows_->list();
    const QString reissue =
        u"UPDATE B_JAKUPJISI_MASTER SET end_yn = '1', ORDER_QTY = ?, QTY = 0, bad_QTY = 0 WHERE SEQ = ?"_s;
    const QString forgetJob = u"DELETE FROM P_SANGSAN_MASTER WHERE Seq = ?"_s;
    // Finds the items through the inspection's own rows, so it must run before those are deleted;
    // otherwise the inner SELECT finds nothing and the items stay behind.
    const QString forgetItems =
        u"DELETE FROM Q_CHOJUNGJONGTEST_RESULT_SUB WHERE process_num IN "
        "(SELECT process_num FROM Q_CHOJUNGJONGTEST_RESULT WHERE product_code = ? AND seq = ?) AND seq = ?"_s;
    const QString forgetInspection = u"DELETE FROM Q_CHOJUNGJONGTEST_RESULT WHERE product_code = ? AND seq = ?"_s;
    Click(control(list, u"btnFind"_s));
    Settle();
    int failed = 0;
    for (int loop = 1; loop <= loops; ++loop) {
        touchOrderRow(*seq);
        Click(control(list, u"btnStart"_s));
        RunningJobScreen* job = windows_->running();
        // Picks the machine on the running screen by its tag. No match is no problem here: the
        // steps below go on with what the screen shows.
        for (int i = 0; i < RunningJobScreen::kMachineButtons; ++i) {
            auto* button = control<TouchButton>(job, u"btnEquipment2(%1)"_s.arg(i));
            if (button->isVisible() && button->tag() == line.equipment) Click(button);
        }
        OnKeypad(QString::number(goodCountOf(line)));
        Click(control(job, u"lblOk_Cnt"_s));
        Click(control(job, u"btnProcess_test"_s));
        saveInspection(job);
        OnMessage(kSaved);
        Click(control(job, u"btnEnd"_s));
        Settle();
        // The statements run from left to right and stop at the first that fails. The values
        // follow the question marks in order, which is why the SEQ is given twice for the items.
        if (!office_.run(reissue, {goodCountOf(line), *seq}) || !office_.run(forgetJob, {*seq}) ||
            !office_.run(forgetItems, {line.product, *seq, *seq}) ||
            !office_.run(forgetInspection, {line.product, *seq})) {
            std::fprintf(stderr, "panel-bench: %s\n", qPrintable(office_.error()));
            return false;
        }
        Click(control(job, u"btnJakupJisi"_s));
        Settle();
        // Taken once per loop, so a problem is reported with the loop it arose in.
        const QStringList problems = TakeProblems();
        if (!problems.isEmpty()) {
            std::fprintf(stderr, "panel-bench: job loop %d: %s\n", loop, qPrintable(problems.join(u"; "_s)));
            // Failed loops are counted in total, not in a row: the third one ends the run at once,
            // before its report. With one or two the loops go on, but the result is still false.
            if (++failed >= 3) return false;
        }
        report(loop);
    }
    return failed == 0;
}

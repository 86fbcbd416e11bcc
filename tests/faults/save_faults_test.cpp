#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "app/quality_dialogs.h"
#include "database/db_session.h"
#include "database/terminal_identity.h"
#include "faults_support.h"
#include "grid/grid_view.h"
#include "platform/clock.h"
#include "platform/notifier.h"
#include "quality/defect_dialog.h"
#include "quality/defect_entry.h"
#include "quality/downtime_dialog.h"
#include "quality/downtime_entry.h"
#include "quality/inspection_saving.h"
#include "quality/inspection_screen.h"
#include "running/running_job_screen.h"
#include "support/faulty_link.h"
#include "support/plant_fixture.h"
#include "support/screen_driver.h"
#include "support/test_support.h"
#include "touch/message_dialogs.h"
#include "touch/touch_button.h"
#include "workorders/work_order_entry.h"
#include "workorders/work_order_list_screen.h"
#include "workorders/work_order_queries.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QDateTime kNow(QDate(2024, 5, 10), QTime(9, 0));
// The command time-out of the terminal under test, in seconds: a wait for a lock ends this soon.
constexpr int kCommandSeconds = 3;

const QString kReconnectQuestion = u"데이터베이스와의 접속이 끊여졌습니다."_s;
const QString kReconnected = u"접속되었습니다."_s;
// What the session tells once it has found out, after a lost answer to a commit, whether the save landed.
const QString kLanded = u"저장되었습니다"_s;
const QString kNotLanded = u"저장되지 않았습니다"_s;

// The work order to start or cancel (R001), the running job whose saves are faulted (R002), and a second running
// job (R003) whose worker count is the next save once the link is back.
const QString kOrderToStart = u"20240510001001"_s;
const QString kOrder = u"20240510002001"_s;
const QString kJob = u"20240510002001"_s;
const QString kOtherOrder = u"20240510003001"_s;
const QString kOtherJob = u"20240510003001"_s;

// The operator at the terminal: reads every box and message dialog, answers the reconnect question with Retry
// (once the server can take connections again) and confirms every message.
class Operator : public Notifier {
  public:
    Operator() {
        SetNotifier(this);
        clock_.start();
        QObject::connect(&closer_, &QTimer::timeout, [this] {
            auto* message = qobject_cast<MessageDialog*>(QApplication::activeModalWidget());
            if (!message || !message->isVisible()) return;
            note(Control<QLabel>(message, u"Lb_msg"_s)->text());
            message->accept();
        });
        closer_.start(10);
    }
    ~Operator() override { SetNotifier(nullptr); }

    BoxAnswer show(BoxIcon, const QString&, const QString& text, BoxButtons buttons) override {
        note(text);
        if (buttons != BoxButtons::RetryCancel) return buttons == BoxButtons::YesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
        if (beforeAnswer) std::exchange(beforeAnswer, nullptr)();
        // A restart that never ends leaves the question to be answered anyway, so the test fails instead of hanging.
        for (int waited = 0; !serverUp_.load() && waited < 90000; waited += 20) std::this_thread::sleep_for(20ms);
        return BoxAnswer::Retry;
    }
    void setBusy(bool) override {}

    void startWatch() {
        told_.clear();
        toldAt_.clear();
        watch_ = clock_.elapsed();
    }
    const QStringList& told() const { return told_; }
    // When the first word reached the operator, in ms after the watch started; -1 before any.
    qint64 firstWordAfter() const { return toldAt_.isEmpty() ? -1 : toldAt_.first() - watch_; }
    bool wasTold(const QString& text) const {
        for (const QString& said : told_) {
            if (said.startsWith(text)) return true;
        }
        return false;
    }
    bool asked() const { return wasTold(kReconnectQuestion); }
    // Whether the server takes connections, so that Retry can work.
    void setServerUp(bool up) { serverUp_ = up; }
    // Runs once, when the reconnect question is next asked, before it is answered.
    std::function<void()> beforeAnswer;

  private:
    void note(const QString& text) {
        told_.append(text);
        toldAt_.append(clock_.elapsed());
    }

    QTimer closer_;
    QElapsedTimer clock_;
    qint64 watch_ = 0;
    QStringList told_;
    QList<qint64> toldAt_;
    std::atomic<bool> serverUp_{true};
};

// The small plant every save runs on.
void PutPlant(SqlFile& sql) {
    const QString ip = GetTerminalIp();
    Plant::AddProcess(sql, u"P010"_s, u"프레스"_s);
    for (const QString& machine : {u"R001"_s, u"R002"_s, u"R003"_s})
        Plant::AddEquipment(sql, machine, machine + u" 프레스"_s, ip, {u"P010"_s});
    sql.exec(u"UPDATE B_EQUIPMENT_TIME SET product_code = 'W1' WHERE equipment_code = 'R001'"_s);
    Plant::AddProduct(sql, u"W1"_s, u"BR-100"_s, u"브래킷"_s, u"반제품"_s);
    Plant::AddProduct(sql, u"M1"_s, u"ST-1"_s, u"강판"_s, u"원자재"_s);
    Plant::AddEmployee(sql, u"E1"_s, u"김하늘"_s);
    sql.exec(
        u"INSERT INTO B_BOM (bom_code, high_bom_code, product_code, usage) VALUES ('B1', '', 'W1', 1), "
        "('B2', 'B1', 'M1', 2)"_s);
    sql.exec(
        u"INSERT INTO S_PRODUCT_STORE (PRODUCT_CODE, lot_no, IPGO_SU, JEGO_SU, REG_DATE) VALUES "
        "('M1', 'A', 1000, 1000, '2024-05-01')"_s);
    sql.exec(u"INSERT INTO B_PROCESSBAD (ProcessBad_code, PROCESSBAD_NAME) VALUES ('BD01', '찍힘')"_s);
    sql.exec(u"INSERT INTO B_PROCESSBAD1 (processbad_code, process_code) VALUES ('BD01', 'P010')"_s);
    sql.exec(u"INSERT INTO B_BIGADONG (bigadong_code, bigadong_name) VALUES ('BG01', '금형 교환')"_s);
    sql.exec(u"INSERT INTO B_TESTLIST_TYPE (testlist_type_code, testlist_type_name) VALUES ('T2', '치수')"_s);
    sql.exec(
        u"INSERT INTO B_TESTLIST (testlist_code, testlist_name, testlist_type_code) VALUES ('TL2', '전장', 'T2')"_s);
    sql.exec(
        u"INSERT INTO Q_CHOJUNGJONGTEST_STD (process_test_num, product_code, reg_yn) VALUES ('QS-1', 'W1', '1')"_s);
    sql.exec(
        u"INSERT INTO Q_CHOJUNGJONGTEST_STD_SUB (process_test_num, process_test_num_sub, testlist_code, spec_std, "
        "spec_min, spec_max, spec_unit, process_test_gu, process_siryo_su, sortby) VALUES "
        "('QS-1', 'QS-1-01', 'TL2', '1.0 ~ 2.0', '1.0', '2.0', 'mm', '줄자', '3', 1)"_s);
    Plant::AddWorkOrder(sql, {.prodNo = kOrderToStart.left(11),
                              .seq = kOrderToStart,
                              .process = u"P010"_s,
                              .equipment = u"R001"_s,
                              .product = u"W1"_s,
                              .date = u"2024-05-10"_s});
    for (const auto& [order, job, machine] :
         {std::tuple{kOrder, kJob, u"R002"_s}, {kOtherOrder, kOtherJob, u"R003"_s}}) {
        Plant::AddRunningJob(sql,
                             {.prodNo = order.left(11),
                              .seq = order,
                              .process = u"P010"_s,
                              .equipment = machine,
                              .product = u"W1"_s,
                              .date = u"2024-05-10"_s,
                              .employeeNo = u"E1"_s},
                             {.prodNo = order.left(11),
                              .seq = order,
                              .opSeq = job.left(11),
                              .opSeqSub = job,
                              .process = u"P010"_s,
                              .equipment = machine,
                              .product = u"W1"_s,
                              .qty = 0,
                              .badQty = 0,
                              .startDate = u"2024-05-10"_s,
                              .startTime = u"08:00"_s,
                              .endDate = u""_s,
                              .endTime = u""_s,
                              .workers = 1,
                              .employeeNo = u"E1"_s});
    }
}

// One save of the terminal, driven on its real screen: the screen opened and the operator's entries made, the
// touch that saves, and what it writes.
class Save {
  public:
    virtual ~Save() = default;
    virtual void prepare() = 0;
    virtual void touch() = 0;
    // The rows the save writes, read on a connection of the test's own.
    virtual QStringList written(SqlFile& sql) = 0;
    // After a save that did not land: the operator's entries are still there to save again.
    virtual bool entriesKept() = 0;
    // After a save that landed: the screen went on as saved (closed, cleared, moved on).
    virtual bool wentOn() = 0;
    // The table whose write a lock of another session holds up.
    virtual QString writtenTable() const = 0;
    // What the screen says when saved, and its own word for a failure; empty where it says nothing of its own.
    virtual QString savedText() const { return {}; }
    virtual QString failedText() const { return {}; }
};

// The list's process button P010 and the machine button of `machine`.
void ChooseMachine(WorkOrderListScreen& list, const QString& machine) {
    QTest::mouseClick(Control(&list, u"btnEquipment(0)"_s), Qt::LeftButton);
    for (int i = 0; i < 10; ++i) {
        auto* button = list.findChild<TouchButton*>(u"btnEquipment2(%1)"_s.arg(i));
        if (button && button->tag() == machine) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no machine button " << machine.toStdString();
}

class JobStartSave : public Save {
  public:
    void prepare() override {
        list_.show();
        QObject::connect(&list_, &WorkOrderListScreen::runningJobRequested,
                         [this](const QString&, const QString& seq, const QString&, const QString&) { opened_ = seq; });
        ChooseMachine(list_, u"R001"_s);
        row_ = RowWith(&list_, ListColumn::kSeq, kOrderToStart);
        Grid(&list_)->setActiveCell(2, row_);
    }
    void touch() override { QTest::mouseClick(Control(&list_, u"btnStart"_s), Qt::LeftButton); }
    QStringList written(SqlFile& sql) override {
        return sql.rows(u"SELECT seq, end_yn FROM B_JAKUPJISI_MASTER WHERE seq = ?"_s, {kOrderToStart}) +
               sql.rows(u"SELECT seq, sdate, stime FROM P_SANGSAN_MASTER WHERE seq = ?"_s, {kOrderToStart});
    }
    bool entriesKept() override {
        return opened_.isEmpty() && Grid(&list_)->activeRow() == row_ &&
               CellText(&list_, ListColumn::kSeq, row_) == kOrderToStart;
    }
    bool wentOn() override { return opened_ == kOrderToStart; }
    QString writtenTable() const override { return u"P_SANGSAN_MASTER"_s; }
    QString failedText() const override { return u"저장실패"_s; }

  private:
    WorkOrderListScreen list_;
    int row_ = 0;
    QString opened_;
};

class WorkOrderCancelSave : public Save {
  public:
    void prepare() override {
        list_.show();
        row_ = RowWith(&list_, ListColumn::kSeq, kOrderToStart);
        Grid(&list_)->setActiveCell(2, row_);
    }
    void touch() override { QTest::mouseClick(Control(&list_, u"btnCancel"_s), Qt::LeftButton); }
    QStringList written(SqlFile& sql) override {
        return sql.rows(u"SELECT seq, end_yn FROM B_JAKUPJISI_MASTER ORDER BY seq"_s);
    }
    bool entriesKept() override {
        return Grid(&list_)->activeRow() == row_ && CellText(&list_, ListColumn::kSeq, row_) == kOrderToStart;
    }
    bool wentOn() override { return RowWith(&list_, ListColumn::kSeq, kOrderToStart) == 0; }
    QString writtenTable() const override { return u"B_JAKUPJISI_MASTER"_s; }
    QString savedText() const override { return u"작업취소가 완료되었습니다."_s; }
    QString failedText() const override { return u"취소 실패"_s; }

  private:
    WorkOrderListScreen list_;
    int row_ = 0;
};

class WorkOrderEntrySave : public Save {
  public:
    void prepare() override {
        list_.show();
        ChooseMachine(list_, u"R001"_s);
        QTest::mouseClick(Control(&list_, u"btnJakup"_s), Qt::LeftButton);
        entry_ = Control(&list_, u"frm_S_Jakup"_s);
        Grid(entry_)->setActiveCell(4, 1);
    }
    void touch() override { QTest::mouseClick(Control(entry_, u"cmdSave"_s), Qt::LeftButton); }
    QStringList written(SqlFile& sql) override {
        return sql.rows(u"SELECT seq, product_code, end_yn FROM B_JAKUPJISI_MASTER ORDER BY seq"_s);
    }
    bool entriesKept() override {
        return entry_->isVisible() && Grid(entry_)->activeRow() == 1 &&
               CellText(entry_, EntryColumn::kProductCode, 1) == u"W1"_s;
    }
    bool wentOn() override { return !entry_->isVisible(); }
    QString writtenTable() const override { return u"B_JAKUPJISI_MASTER"_s; }
    QString savedText() const override { return u"저장이 완료되었습니다."_s; }
    QString failedText() const override { return u"저장 실패"_s; }

  private:
    WorkOrderListScreen list_;
    QWidget* entry_ = nullptr;
};

// Saves of the running job screen, which shows the faulted job.
class RunningSave : public Save {
  protected:
    void showJob() {
        screen_.show();
        screen_.openJob(u"R002"_s, kOrder, u"P010"_s, kJob);
        EXPECT_EQ(Control<QLabel>(&screen_, u"lblOp_seq_sub"_s)->text(), kJob);
    }
    QString field(const QString& name) { return Control<QLabel>(&screen_, name)->text(); }

    RunningJobScreen screen_{&QualityJobDialogs()};
};

class JobEndSave : public RunningSave {
  public:
    void prepare() override {
        showJob();
        TypeOnNextKeypad(u"100"_s);
        QTest::mouseClick(Control(&screen_, u"lblOk_Cnt"_s), Qt::LeftButton);
        EXPECT_EQ(field(u"lblOk_Cnt"_s), u"100"_s);
    }
    void touch() override { QTest::mouseClick(Control(&screen_, u"btnEnd"_s), Qt::LeftButton); }
    QStringList written(SqlFile& sql) override {
        return sql.rows(u"SELECT seq, end_yn, qty FROM B_JAKUPJISI_MASTER WHERE seq = ?"_s, {kOrder}) +
               sql.rows(u"SELECT qty, etime, lot_no FROM P_SANGSAN_MASTER WHERE op_seq_sub = ?"_s, {kJob}) +
               sql.rows(
                   u"SELECT product_code, culgo_type, lot_no, ipgo_su, culgo_su FROM S_PRODUCT_STORE "
                   "ORDER BY idx"_s) +
               sql.rows(u"SELECT COUNT(*) FROM S_LOT_HISTORY"_s) + sql.rows(u"SELECT COUNT(*) FROM P_PRODUCT_IPGO"_s);
    }
    bool entriesKept() override { return field(u"lblOp_seq_sub"_s) == kJob && field(u"lblOk_Cnt"_s) == u"100"_s; }
    bool wentOn() override { return field(u"lblOp_seq_sub"_s).isEmpty(); }
    QString writtenTable() const override { return u"P_SANGSAN_MASTER"_s; }
    QString savedText() const override { return u"저장이 완료되었습니다."_s; }
    QString failedText() const override { return u"저장 실패"_s; }
};

class WorkerCountSave : public RunningSave {
  public:
    void prepare() override { showJob(); }
    void touch() override {
        TypeOnNextKeypad(u"4"_s);
        QTest::mouseClick(Control(&screen_, u"lblJakupsu"_s), Qt::LeftButton);
    }
    QStringList written(SqlFile& sql) override {
        return sql.rows(u"SELECT op_seq_sub, employee_su FROM P_SANGSAN_MASTER ORDER BY op_seq_sub"_s);
    }
    bool entriesKept() override { return field(u"lblJakupsu"_s) == u"4"_s; }
    bool wentOn() override { return field(u"lblJakupsu"_s) == u"4"_s; }
    QString writtenTable() const override { return u"P_SANGSAN_MASTER"_s; }
    QString failedText() const override { return u"저장 실패"_s; }
};

// The defect and downtime dialogs, opened over the running screen with its job.
template <typename Dialog>
class EntrySave : public RunningSave {
  public:
    EntrySave(ColumnId amount, QString amountText) : amount_(amount), amountText_(std::move(amountText)) {}
    void prepare() override {
        showJob();
        dialog_ = std::make_unique<Dialog>(screen_.job(), &screen_);
        dialog_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
        EXPECT_TRUE(EnterOnKeypad(Grid(dialog_.get()), ColumnOf(dialog_.get(), amount_), 1, Digits(amountText_)));
    }
    void touch() override { QTest::mouseClick(Control(dialog_.get(), u"cmdSave"_s), Qt::LeftButton); }
    bool entriesKept() override { return dialog_->isVisible() && CellText(dialog_.get(), amount_, 1) == amountText_; }
    bool wentOn() override { return !dialog_->isVisible() && dialog_->result() == QDialog::Accepted; }

  protected:
    ColumnId amount_;
    QString amountText_;
    std::unique_ptr<Dialog> dialog_;
};

class DefectSave : public EntrySave<DefectDialog> {
  public:
    DefectSave() : EntrySave(DefectEntry::kQuantity, u"3"_s) {}
    QStringList written(SqlFile& sql) override {
        return sql.rows(u"SELECT op_seq_sub, processbad_code, bad_qty FROM P_BADQTY ORDER BY idx"_s) +
               sql.rows(u"SELECT bad_qty FROM P_SANGSAN_MASTER WHERE op_seq_sub = ?"_s, {kJob});
    }
    QString writtenTable() const override { return u"P_BADQTY"_s; }
};

class DowntimeSave : public EntrySave<DowntimeDialog> {
  public:
    DowntimeSave() : EntrySave(DowntimeEntry::kMinutes, u"15"_s) {}
    QStringList written(SqlFile& sql) override {
        return sql.rows(u"SELECT bigadong_code, min FROM P_BIGADONG ORDER BY idx"_s);
    }
    QString writtenTable() const override { return u"P_BIGADONG"_s; }
};

class InspectionSave : public RunningSave {
  public:
    void prepare() override {
        showJob();
        QTest::mouseClick(Control(&screen_, u"btnProcess_test"_s), Qt::LeftButton);
        inspection_ = screen_.findChild<InspectionScreen*>();
        ASSERT_TRUE(inspection_);
        OnNextModal([](QWidget* keypad) {
            for (const QString& key : {u"cmd1"_s, u"Command3"_s, u"cmd5"_s, u"Command13"_s})
                QTest::mouseClick(Control<QPushButton>(keypad, key), Qt::LeftButton);
        });
        GridView* view = Grid(inspection_)->view();
        const QModelIndex cell = view->model()->index(0, ColumnOf(inspection_, Inspection::kSamples[0]) - 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        EXPECT_EQ(CellText(inspection_, Inspection::kSamples[0], 1), u"1.5"_s);
    }
    void touch() override { QTest::mouseClick(Control(inspection_, u"btn_Savejaju"_s), Qt::LeftButton); }
    QStringList written(SqlFile& sql) override {
        return sql.rows(u"SELECT process_num, seq, process_test_num FROM Q_CHOJUNGJONGTEST_RESULT"_s) +
               sql.rows(u"SELECT process_num, process_test_num_sub, x1 FROM Q_CHOJUNGJONGTEST_RESULT_SUB"_s);
    }
    bool entriesKept() override {
        return inspection_ && inspection_->isVisible() && CellText(inspection_, Inspection::kSamples[0], 1) == u"1.5"_s;
    }
    bool wentOn() override { return !inspection_ || !inspection_->isVisible(); }
    QString writtenTable() const override { return u"Q_CHOJUNGJONGTEST_RESULT"_s; }
    QString savedText() const override { return u"저장이 완료되었습니다."_s; }
    QString failedText() const override { return u"저장 실패"_s; }

  private:
    QPointer<InspectionScreen> inspection_;
};

struct SaveKind {
    const char* name;
    std::function<std::unique_ptr<Save>()> make;
};

const SaveKind kSaves[] = {
    {"JobStart", [] { return std::make_unique<JobStartSave>(); }},
    {"GoodCountAndJobEnd", [] { return std::make_unique<JobEndSave>(); }},
    {"DefectSave", [] { return std::make_unique<DefectSave>(); }},
    {"DowntimeSave", [] { return std::make_unique<DowntimeSave>(); }},
    {"WorkerCount", [] { return std::make_unique<WorkerCountSave>(); }},
    {"InspectionSave", [] { return std::make_unique<InspectionSave>(); }},
    {"WorkOrderEntry", [] { return std::make_unique<WorkOrderEntrySave>(); }},
    {"WorkOrderCancel", [] { return std::make_unique<WorkOrderCancelSave>(); }},
};

// One terminal with a fresh plant, its session going through a link of its own, its save prepared.
struct Terminal {
    explicit Terminal(const SaveKind& kind) {
        PutPlant(db.sql());
        DbSession::instance().useServer(FaultsServer::ThroughLink(db.path(), link, kCommandSeconds));
        EXPECT_TRUE(DbSession::instance().open());
        save = kind.make();
        save->prepare();
    }
    QStringList written() {
        SqlFile sql(db.path());
        return save->written(sql);
    }

    TempAppFolder app;
    Operator person;
    TestDatabase db;
    FaultyLink link{FaultsServer::Port()};
    std::unique_ptr<Save> save;
};

enum class Fault { CutBefore, CutAfterSent, CutAfterAnswer, CutWhileIdle, Lag, RestartMidSave, LockPastTimeOut };

struct FaultCase {
    Fault fault;
    int request = 0;  // the request of the save the cut comes at, from 1
    QString what;     // how the table names it
};

class SaveFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(OnTestServer()) << "the faults tests run against their own server (--pg-pass)";
        TerminalClock::setFixed(kNow);
    }
    void TearDown() override {
        TerminalClock::setReal();
        if (kind_) writeTable();
    }

    const SaveKind& kind() const { return *kind_; }

    void runAll(const SaveKind& save) {
        kind_ = &save;
        countRequests();
        if (HasFatalFailure()) return;
        for (const FaultCase& c : cases()) run(c);
    }

    // The request as the table names it: its messages' types and the statement it carried.
    QString requestLabel(int k) const {
        const FaultyLink::Request r = requests_.value(k - 1);
        return u"["_s + r.messages + u"] "_s + r.sql.simplified().left(60);
    }

    // The save once without a fault: what it writes, and the requests it sends.
    void countRequests() {
        Terminal t(kind());
        before_ = t.written();
        t.link.mark();
        t.person.startWatch();
        t.save->touch();
        requests_ = t.link.requests();
        once_ = t.written();
        EXPECT_NE(once_, before_) << "the save writes something";
        EXPECT_TRUE(t.save->wentOn());
        EXPECT_FALSE(t.person.asked());
        if (!t.save->savedText().isEmpty()) {
            EXPECT_TRUE(t.person.wasTold(t.save->savedText())) << told(t);
        }
        for (int i = 0; i < requests_.size(); ++i) {
            const QString sql = requests_[i].sql.simplified();
            if (sql.startsWith(u"BEGIN"_s, Qt::CaseInsensitive) && begin_ == 0) begin_ = i + 1;
            if (sql.compare(u"COMMIT"_s, Qt::CaseInsensitive) == 0) commit_ = i + 1;
        }
        ASSERT_GT(commit_, 0) << "the save commits: " << describeRequests().toStdString();
        // A driver that opens its transaction with the first statement: the transaction's first request is the one
        // after the last read that stood alone.
        if (begin_ == 0 || begin_ > commit_) begin_ = firstOfTransaction();
        // The transaction's first statement is the save's receipt: up to its execution nothing of the save has run,
        // so a link lost until then is reopened without a word and the save runs on it.
        for (int i = begin_; i <= commit_ && receiptRun_ == 0; ++i) {
            if (!requests_[i - 1].sql.contains(u"PANEL_SAVE_RECEIPT"_s)) continue;
            for (int j = i; j <= commit_; ++j) {
                // Run by an Execute, or by a simple query when the save's statements went together in one request.
                if (requests_[j - 1].messages.contains(u'E') || requests_[j - 1].messages.contains(u'Q')) {
                    receiptRun_ = j;
                    break;
                }
            }
        }
        ASSERT_GT(receiptRun_, 0) << "the save carries its receipt: " << describeRequests().toStdString();
    }

    // The driver looks up the columns of a table it reads for the first time on its connection while it reads an
    // answer (its own catalog query, wrapped in statement time-out settings). A cut there may fail that read or
    // only the next request: saved once or not at all either way, and the operator told which.
    static bool isDriversOwn(const QString& sql) {
        const QString text = sql.simplified();
        return text.startsWith(u"SET statement_timeout"_s, Qt::CaseInsensitive) ||
               text.startsWith(u"select n.nspname, c.relname"_s, Qt::CaseInsensitive);
    }

    int firstOfTransaction() const {
        for (int i = commit_ - 1; i >= 1; --i) {
            if (requests_[i - 1].sql.contains(u"COMMIT"_s, Qt::CaseInsensitive)) return i + 1;
        }
        return 1;
    }

    QString describeRequests() const {
        QStringList lines;
        for (int k = 1; k <= requests_.size(); ++k) lines << QString::number(k) + u". "_s + requestLabel(k);
        return lines.join(u"\n"_s);
    }
    static std::string told(const Terminal& t) { return t.person.told().join(u" / "_s).toStdString(); }

    QList<FaultCase> cases() const {
        QList<FaultCase> out;
        for (int k = 1; k <= requests_.size(); ++k) {
            out.append({Fault::CutBefore, k, u"cut before request %1"_s.arg(k)});
        }
        out.append({Fault::CutAfterSent, commit_, u"cut after the commit was sent"_s});
        out.append({Fault::CutAfterAnswer, commit_, u"cut after the commit's answer"_s});
        out.append({Fault::CutWhileIdle, 0, u"link cut while idle, before the touch"_s});
        out.append({Fault::Lag, 0, u"20 ms lag each way"_s});
        out.append({Fault::RestartMidSave, 0, u"server restart while the save waits"_s});
        out.append({Fault::LockPastTimeOut, 0, u"lock held past the command time-out"_s});
        return out;
    }

    // Runs the save under one fault and checks what the operator and the database are left with.
    void run(const FaultCase& c) {
        SCOPED_TRACE(c.what.toStdString());
        Terminal t(kind());
        std::unique_ptr<SqlFile> holder;
        std::thread restarter;
        std::atomic<bool> restarted{false};

        t.link.mark();
        switch (c.fault) {
            case Fault::CutBefore:
                t.link.armCut(c.request, FaultyLink::Cut::BeforeRequest);
                break;
            case Fault::CutAfterSent:
                t.link.armCut(c.request, FaultyLink::Cut::AfterRequest);
                break;
            case Fault::CutAfterAnswer:
                t.link.armCut(c.request, FaultyLink::Cut::AfterAnswer);
                break;
            case Fault::CutWhileIdle:
                t.link.cutNow();
                std::this_thread::sleep_for(50ms);
                break;
            case Fault::Lag:
                t.link.setLag(20ms);
                break;
            case Fault::RestartMidSave:
            case Fault::LockPastTimeOut:
                holder = std::make_unique<SqlFile>(t.db.path());
                holder->db().transaction();
                holder->exec(u"LOCK TABLE "_s + t.save->writtenTable() + u" IN SHARE MODE"_s);
                if (c.fault == Fault::RestartMidSave) {
                    t.person.setServerUp(false);
                    restarter = std::thread([&, where = t.db.path()] {
                        // The server goes once the save waits on the held table, so the restart falls in the middle
                        // of the save, however slow the machine.
                        {
                            SqlFile watch(where);
                            for (int waited = 0; waited < 20000; waited += 20) {
                                if (watch.scalar(u"SELECT COUNT(*) FROM pg_locks WHERE NOT granted"_s).toInt() > 0)
                                    break;
                                std::this_thread::sleep_for(20ms);
                            }
                        }
                        restarted = FaultsServer::Restart();
                        t.person.setServerUp(true);
                    });
                }
                break;
        }

        t.person.startWatch();
        QElapsedTimer touch;
        touch.start();
        t.save->touch();
        const qint64 touchMs = touch.elapsed();
        if (restarter.joinable()) restarter.join();
        const bool cut =
            c.fault == Fault::CutBefore || c.fault == Fault::CutAfterSent || c.fault == Fault::CutAfterAnswer;
        if (cut) {
            EXPECT_TRUE(t.link.cutHappened()) << "the cut came";
        }
        t.link.setLag(0ms);
        if (c.fault == Fault::RestartMidSave) {
            EXPECT_TRUE(restarted) << "the server restarted";
        }
        if (holder && c.fault == Fault::LockPastTimeOut) holder->db().rollback();
        holder.reset();

        const QStringList after = t.written();
        const bool saved = after == once_;
        const bool untouched = after == before_;
        EXPECT_TRUE(saved || untouched) << "saved exactly once or not at all: " << after.join(u"; "_s).toStdString();

        // Where the save must have landed, and where it cannot have.
        // Cut before the save's own statements: reads are run again and the transaction begun again, unseen.
        const bool driversOwn = c.fault == Fault::CutBefore && isDriversOwn(requests_[c.request - 1].sql);
        const bool beforeWork = c.fault == Fault::CutBefore && c.request <= receiptRun_ && !driversOwn;
        const bool inTransaction =
            c.fault == Fault::CutBefore && c.request > receiptRun_ && c.request <= commit_ && !driversOwn;
        const bool afterCommit = (c.fault == Fault::CutBefore && c.request > commit_) ||
                                 c.fault == Fault::CutAfterSent || c.fault == Fault::CutAfterAnswer;
        // A restart that ends the save's first request (its receipt and reads sent together, waiting on the held
        // table) is met like a link lost before work: the save runs again, unseen, on the reopened link. A restart
        // that ends a later request loses the save, and the operator is asked.
        const bool restartBeforeWork = c.fault == Fault::RestartMidSave && saved && !t.person.asked();
        const bool restartInTransaction = c.fault == Fault::RestartMidSave && !restartBeforeWork;
        if (inTransaction || restartInTransaction || c.fault == Fault::LockPastTimeOut) {
            EXPECT_TRUE(untouched) << "not saved";
        }
        if (beforeWork || restartBeforeWork || afterCommit || c.fault == Fault::Lag || c.fault == Fault::CutWhileIdle) {
            EXPECT_TRUE(saved) << "saved";
        }

        // A cut after the commit hits the screen's reads that follow; a grid reopens the link by itself, without a
        // word, and keeps what it showed.
        const bool cutAfterCommit = (c.fault == Fault::CutBefore && c.request > commit_) ||
                                    (c.fault == Fault::CutAfterAnswer && commit_ < requests_.size());

        // What the operator was told.
        const bool lostLink = inTransaction || c.fault == Fault::CutAfterSent || restartInTransaction;
        if (lostLink) {
            EXPECT_TRUE(t.person.asked()) << "asked to reconnect: " << told(t);
        }
        if (beforeWork || c.fault == Fault::CutWhileIdle || c.fault == Fault::Lag ||
            c.fault == Fault::LockPastTimeOut) {
            EXPECT_FALSE(t.person.asked()) << "nothing of the save was lost: " << told(t);
        }
        if (c.fault == Fault::CutAfterSent) {
            EXPECT_TRUE(t.person.wasTold(kLanded)) << "the commit's lost answer was looked into: " << told(t);
        }
        const Save& s = *t.save;
        const bool wentOn = t.save->wentOn();
        const bool entriesKept = t.save->entriesKept();
        if (saved) {
            if (!cutAfterCommit) {
                EXPECT_TRUE(wentOn) << "the screen went on as saved";
            }
            if (!s.savedText().isEmpty() && c.fault != Fault::CutAfterSent) {
                EXPECT_TRUE(t.person.wasTold(s.savedText())) << told(t);
            }
            if (!s.failedText().isEmpty()) {
                EXPECT_FALSE(t.person.wasTold(s.failedText())) << told(t);
            }
            EXPECT_FALSE(t.person.wasTold(kNotLanded)) << told(t);
        } else {
            EXPECT_TRUE(entriesKept) << "the entries stay for another try";
            const bool saidSo = s.failedText().isEmpty()
                                    ? !t.person.told().isEmpty()
                                    : t.person.wasTold(s.failedText()) || t.person.wasTold(kNotLanded);
            EXPECT_TRUE(saidSo) << "told that it was not saved: " << told(t);
        }
        if (c.fault == Fault::LockPastTimeOut) {
            const qint64 limit = kCommandSeconds * 1000 + 2000;
            EXPECT_GE(t.person.firstWordAfter(), 0);
            EXPECT_LT(t.person.firstWordAfter(), limit) << "the wait ended with the command time-out";
            EXPECT_LT(touchMs, limit + 1000) << "the screen was held no longer";
        }

        const QString toldThen = toldSummary(t, s);

        // The link is back: the terminal goes on without a restart. A save that did not land is touched again; a
        // save that did is followed by another job's worker count.
        t.person.startWatch();
        bool nextSaved = false;
        if (untouched) {
            t.save->touch();
            nextSaved = t.written() == once_;
        } else {
            RunningJobScreen other{&QualityJobDialogs()};
            other.show();
            other.openJob(u"R003"_s, kOtherOrder, u"P010"_s, kOtherJob);
            TypeOnNextKeypad(u"6"_s);
            QTest::mouseClick(Control(&other, u"lblJakupsu"_s), Qt::LeftButton);
            SqlFile sql(t.db.path());
            nextSaved =
                sql.scalar(u"SELECT employee_su FROM P_SANGSAN_MASTER WHERE op_seq_sub = ?"_s, {kOtherJob}).toInt() ==
                6;
        }
        EXPECT_TRUE(nextSaved) << "the next save: " << told(t);
        const QStringList nextTold = t.person.told();

        const QString screen = wentOn ? u"went on"_s : entriesKept ? u"entries kept"_s : u"**neither**"_s;
        rows_.append(u"| %1 | %2 | %3 | %4 | %5 | %6 |"_s.arg(
            c.what, c.request > 0 ? requestLabel(c.request) : QString(),
            saved       ? u"saved once"_s
            : untouched ? u"not saved"_s
                        : u"**written wrong**"_s,
            toldThen, screen, nextSaved ? u"saved"_s : u"**not saved**: "_s + nextTold.join(u" / "_s).simplified()));
    }

    QString toldSummary(const Terminal& t, const Save& s) const {
        QStringList out;
        for (const QString& text : t.person.told()) {
            if (text.startsWith(kReconnectQuestion))
                out << u"reconnect question"_s;
            else if (text == kReconnected)
                out << u"\"접속되었습니다.\""_s;
            else if (text == s.savedText() || text == s.failedText() || text.startsWith(kLanded) ||
                     text.startsWith(kNotLanded))
                out << u"\""_s + text + u"\""_s;
            else
                out << u"database error"_s;
        }
        out.removeDuplicates();
        return out.isEmpty() ? u"nothing"_s : out.join(u", "_s);
    }

    // The table of this save, left in the build folder beside the others for the lead.
    void writeTable() {
        if (rows_.isEmpty()) return;
        const QString folder = QStringLiteral(PANEL_FAULTS_REPORT);
        QDir().mkpath(folder);
        QFile file(folder + u"/"_s + QString::fromLatin1(kind().name) + u".md"_s);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        QStringList lines = {u"### "_s + QString::fromLatin1(kind().name),
                             u"requests of the touch:"_s,
                             describeRequests(),
                             QString(),
                             u"| fault | request | database | operator told | next save |"_s,
                             u"|---|---|---|---|---|"_s};
        lines += rows_;
        file.write((lines.join(u"\n"_s) + u"\n\n"_s).toUtf8());
        std::printf("%s\n", qPrintable(lines.join(u"\n"_s)));
    }

    // The commit's answer is lost and the link stays down through the reconnect question: the save cannot be
    // settled then. Touched again once the link is back, it is settled first: one that landed is not run again, one
    // that did not runs now. Either way the database holds it once.
    void runUnsettled(const SaveKind& save, FaultyLink::Cut where) {
        kind_ = &save;
        countRequests();
        if (HasFatalFailure()) return;
        const bool landed = where == FaultyLink::Cut::AfterRequest;
        SCOPED_TRACE(landed ? "commit sent, answer lost" : "commit never sent");
        Terminal t(kind());
        t.link.mark();
        t.link.armCut(commit_, where);
        t.person.beforeAnswer = [&] { t.link.setDown(true); };
        t.person.startWatch();
        t.save->touch();
        EXPECT_TRUE(t.link.cutHappened());
        EXPECT_TRUE(t.person.asked()) << told(t);
        EXPECT_TRUE(t.person.wasTold(u"저장 여부를 아직 확인하지 못했습니다."_s)) << told(t);
        EXPECT_TRUE(DbSession::instance().hasUnsettledSave());
        EXPECT_EQ(t.written(), landed ? once_ : before_);
        EXPECT_TRUE(t.save->entriesKept()) << "the screen cannot tell yet";

        t.link.setDown(false);
        t.person.startWatch();
        t.save->touch();
        EXPECT_EQ(t.written(), once_) << "saved exactly once";
        EXPECT_FALSE(DbSession::instance().hasUnsettledSave());
        const QString earlier = u"앞서 확인하지 못한 저장("_s;
        EXPECT_TRUE(t.person.wasTold(earlier)) << told(t);
        const QString outcome = landed ? u"은 저장되었습니다"_s : u"은 저장되지 않았습니다"_s;
        bool toldOutcome = false;
        for (const QString& said : t.person.told()) toldOutcome |= said.startsWith(earlier) && said.contains(outcome);
        EXPECT_TRUE(toldOutcome) << told(t);
        EXPECT_TRUE(t.save->wentOn()) << "the save pressed again counts as saved: " << told(t);
        if (!t.save->failedText().isEmpty()) {
            EXPECT_FALSE(t.person.wasTold(t.save->failedText())) << told(t);
        }
    }

    const SaveKind* kind_ = nullptr;
    QStringList before_;
    QStringList once_;
    QList<FaultyLink::Request> requests_;
    int begin_ = 0;
    int receiptRun_ = 0;
    int commit_ = 0;
    QStringList rows_;
};

// Every save, under every fault: saved exactly once or not at all, the operator told which, and the terminal working
// on once the link is back.
TEST_F(SaveFaults, JobStart) {
    runAll(kSaves[0]);
}
TEST_F(SaveFaults, GoodCountAndJobEnd) {
    runAll(kSaves[1]);
}
TEST_F(SaveFaults, DefectSave) {
    runAll(kSaves[2]);
}
TEST_F(SaveFaults, DowntimeSave) {
    runAll(kSaves[3]);
}
TEST_F(SaveFaults, WorkerCount) {
    runAll(kSaves[4]);
}
TEST_F(SaveFaults, InspectionSave) {
    runAll(kSaves[5]);
}
TEST_F(SaveFaults, WorkOrderEntry) {
    runAll(kSaves[6]);
}
TEST_F(SaveFaults, WorkOrderCancel) {
    runAll(kSaves[7]);
}

// The saves a second press would book twice on their own (new rows, a new number), and the job end. (A job start
// pressed again is refused by the list before it saves: its machine now runs the order.)
TEST_F(SaveFaults, UnsettledSaveIsSettledBeforeItRunsAgain) {
    for (int save : {1, 2, 6}) {
        for (FaultyLink::Cut where : {FaultyLink::Cut::AfterRequest, FaultyLink::Cut::BeforeRequest}) {
            SCOPED_TRACE(kSaves[save].name);
            runUnsettled(kSaves[save], where);
        }
    }
}

}  // namespace

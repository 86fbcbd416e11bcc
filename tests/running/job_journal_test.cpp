/*
 * Checks that counts and times typed for a running job survive a restart of the terminal. The
 * first tests treat a journal as a value and a file: it is encoded, decoded, judged against the
 * job as loaded, applied, written and removed. The later ones drive the real RunningJobScreen by
 * clicks against a test database, where an entry writes the job's journal, opening the job applies
 * or refuses it, and a successful end deletes it. A restart replaces the screen while database and
 * folder stay, so only what was stored can come back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <tuple>

#include "app/quality_dialogs.h"
#include "database/terminal_identity.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/error_log.h"
#include "running/job_journal.h"
#include "running/running_job_screen.h"
#include "running_screen_driver.h"
#include "support/plant_fixture.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;
using JobJournal::Entries;
using JobJournal::Journal;
using JobJournal::Verdict;

namespace {

const QString kJob = u"20240510001001"_s;
const QString kOrder = u"20240510001"_s;

// The job as read from its row. stored keeps the row's values as text next to the parsed ones,
// here 5 good, no end yet and the stamp of the last change. A journal records this text and is
// later compared with it.
RunningJob::Job loadedJob() {
    RunningJob::Job job;
    job.jobNumber = kJob;
    job.workOrderSeq = kOrder;
    job.equipmentCode = u"R001"_s;
    job.good = 5;
    job.stored = {u"5"_s, u""_s, u""_s, u"2024-05-10"_s, u"081500"_s};
    return job;
}

// Every entry is filled and differs from loadedJob(), for example 37 good against 5, so a field
// that is lost or not applied shows up.
Journal fullJournal() {
    Entries entries;
    entries.good = 37;
    entries.startTime = QTime(7, 45);
    entries.endTime = QTime(17, 30);
    entries.worker = JobJournal::Worker{u"김하늘"_s, u"E1"_s};
    entries.workers = 3;
    return JobJournal::JournalOf(loadedJob(), entries, QDateTime(QDate(2024, 5, 10), QTime(9, 1, 2)));
}

// The stored values and the job's identity have to survive as exactly as the entries, because the
// decision whether to apply the journal rests on them.
TEST(JobJournalFormat, WhatIsWrittenIsReadBackWhole) {
    const Journal written = fullJournal();
    QString problem;
    const std::optional<Journal> read = JobJournal::Decode(JobJournal::Encode(written), &problem);
    ASSERT_TRUE(read) << problem.toStdString();
    EXPECT_EQ(read->entries, written.entries);
    EXPECT_EQ(read->stored, written.stored);
    EXPECT_EQ(read->jobNumber, kJob);
    EXPECT_EQ(read->workOrderSeq, kOrder);
    EXPECT_EQ(read->equipmentCode, u"R001"_s);
    EXPECT_EQ(read->written, written.written);

    // Entries never made stay unmade.
    Journal onlyGood = written;
    onlyGood.entries = {};
    // 0 is a real entry and must come back as 0, while the other fields come back empty. Were the
    // two confused, restoring would overwrite values nobody had touched.
    onlyGood.entries.good = 0;
    const std::optional<Journal> good = JobJournal::Decode(JobJournal::Encode(onlyGood));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->entries, onlyGood.entries);
}

// Anything but a whole journal of this version is refused, with a reason for the log.
TEST(JobJournalFormat, DamagedOrForeignFilesAreRefused) {
    // The damaged files are made by replacing text in a whole one, so each differs in one place
    // only. The replacements depend on the exact spelling of the output, down to the space after
    // the colon.
    const QByteArray whole = JobJournal::Encode(fullJournal());
    QByteArray otherVersion = whole;
    otherVersion.replace("\"version\": 1", "\"version\": 2");
    QByteArray badCount = whole;
    // Counts are kept as text. 37x must be refused as a whole and not read as 37.
    badCount.replace("\"good\": \"37\"", "\"good\": \"37x\"");
    QByteArray hugeCount = whole;
    hugeCount.replace("\"good\": \"37\"", "\"good\": \"99999999999\"");
    QByteArray badTime = whole;
    badTime.replace("\"07:45\"", "\"25:99\"");
    QByteArray numberForText = whole;
    // The same digits without quotes are valid JSON but a number, and a job number is accepted
    // only as text.
    numberForText.replace("\"job\": \"20240510001001\"", "\"job\": 20240510001001");
    QByteArray noJob = whole;
    noJob.replace("\"job\": \"20240510001001\"", "\"job\": \"\"");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"cut off by the power", whole.left(whole.size() / 2)},
        {"garbage", QByteArray("\x00\xff\x13 not a journal", 19)},
        {"another file's JSON", QByteArray(R"({"format": "something else", "version": 1})")},
        {"another version", otherVersion},
        {"a count that is no number", badCount},
        {"a count beyond 32 bits", hugeCount},
        {"a time that is none", badTime},
        {"a number where text belongs", numberForText},
        {"no job number", noJob},
    };
    // A replacement that matches nothing leaves the bytes as they were. These checks report that
    // directly, where the loop below would seem to show a damaged file being accepted.
    ASSERT_NE(otherVersion, whole);
    ASSERT_NE(badCount, whole);
    ASSERT_NE(hugeCount, whole);
    ASSERT_NE(badTime, whole);
    ASSERT_NE(numberForText, whole);
    for (const auto& c : cases) {
        QString problem;
        EXPECT_FALSE(JobJournal::Decode(c.bytes, &problem)) << c.name;
        EXPECT_FALSE(problem.isEmpty()) << c.name;
    }
}

TEST(JobJournalFormat, AppliesOnlyToTheSameJobAsStored) {
    const Journal journal = fullJournal();
    EXPECT_EQ(JobJournal::Judge(journal, loadedJob()), Verdict::Apply);
    const struct {
        const char* name;
        std::function<void(RunningJob::Job&)> change;
        // A different job number, machine or work order means another job. The same job whose
        // stored values differ from those in the journal means that somebody has changed it since.
        Verdict verdict;
    } cases[] = {
        {"another job", [](RunningJob::Job& j) { j.jobNumber = u"20240510002001"_s; }, Verdict::OtherJob},
        {"another machine", [](RunningJob::Job& j) { j.equipmentCode = u"R002"_s; }, Verdict::OtherJob},
        {"another work order", [](RunningJob::Job& j) { j.workOrderSeq = u"20240510009"_s; }, Verdict::OtherJob},
        {"good booked since", [](RunningJob::Job& j) { j.stored.good = u"40"_s; }, Verdict::ChangedSince},
        {"ended since", [](RunningJob::Job& j) { j.stored.endDate = u"2024-05-10"_s; }, Verdict::ChangedSince},
        {"end time written", [](RunningJob::Job& j) { j.stored.endTime = u"10:00"_s; }, Verdict::ChangedSince},
        // Ended on an earlier day and reopened by the office: the counts may be back, the change stamp is not.
        {"changed later", [](RunningJob::Job& j) { j.stored.lastTime = u"101500"_s; }, Verdict::ChangedSince},
        {"changed another day", [](RunningJob::Job& j) { j.stored.lastDate = u"2024-05-11"_s; }, Verdict::ChangedSince},
    };
    for (const auto& c : cases) {
        // Loaded afresh for each case, so one change cannot leak into the next verdict.
        RunningJob::Job job = loadedJob();
        c.change(job);
        EXPECT_EQ(JobJournal::Judge(journal, job), c.verdict) << c.name;
    }

    // The entries replace the job's values, 37 for 5, and the worker entry lands in the job's
    // worker number.
    const RunningJob::Job applied = JobJournal::Applied(loadedJob(), journal.entries);
    EXPECT_EQ(applied.good, 37);
    EXPECT_EQ(applied.startTime, QTime(7, 45));
    EXPECT_EQ(applied.endTime, QTime(17, 30));
    EXPECT_EQ(applied.workerNo, u"E1"_s);
    EXPECT_EQ(applied.workers, 3);
    EXPECT_EQ(applied.stored, loadedJob().stored) << "what the row held stays what the next journal records";
}

TEST(JobJournalFiles, EveryJobNumberStaysInsideTheFolder) {
    TempAppFolder app;
    const QString folder = JobJournal::Folder();
    EXPECT_EQ(JobJournal::FileOf(folder, kJob), QDir(folder).filePath(kJob + u".json"_s));
    // A climb out of the folder, a separator, an empty number and non-ASCII text. Whatever the
    // number contains, its file has to lie directly in the journal folder and not in a folder
    // below or above it.
    for (const QString& odd : {u"../../conf.ini"_s, u"a/b"_s, u""_s, u"작업"_s}) {
        const QString file = JobJournal::FileOf(folder, odd);
        EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(folder).absolutePath()) << odd.toStdString();
    }
    // Simply replacing the slash with an underscore would give both jobs the same file, and one
    // journal would overwrite the other.
    EXPECT_NE(JobJournal::FileOf(folder, u"a/b"_s), JobJournal::FileOf(folder, u"a_b"_s));

    Journal journal = fullJournal();
    ASSERT_TRUE(JobJournal::Write(folder, journal));
    // The result separates a file that exists from a journal that could be read; when there is no
    // journal, problem holds the reason.
    const JobJournal::Found found = JobJournal::Read(folder, kJob);
    ASSERT_TRUE(found.journal) << found.problem.toStdString();
    EXPECT_EQ(found.journal->entries, journal.entries);
    EXPECT_TRUE(JobJournal::Remove(folder, kJob));
    EXPECT_FALSE(JobJournal::Read(folder, kJob).exists);
    EXPECT_TRUE(JobJournal::Remove(folder, kJob)) << "nothing to remove is no failure";
}

// A work-in-process product W1 made from the material M1 (2 a piece), 500 of it in lot K-01; its job on R001
// runs since 08:00 with nothing counted yet. Each screen made is one run of the terminal on the same database
// and application folder.
class JobJournalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // With the clock fixed, booking dates and the path of the day's error log are known in
        // advance. The clock is shared by the whole process, so TearDown has to set it back for
        // the tests that follow.
        TerminalClock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(10, 0)));
        SqlFile& sql = db.sql();
        Plant::AddProcess(sql, u"P010"_s, u"프레스"_s);
        Plant::AddEquipment(sql, u"R001"_s, u"프레스 1호기"_s, GetTerminalIp(), {u"P010"_s});
        Plant::AddEquipment(sql, u"R002"_s, u"프레스 2호기"_s, GetTerminalIp(), {u"P010"_s});
        Plant::AddProduct(sql, u"W1"_s, u"W-1"_s, u"용접 프레임"_s, u"반제품"_s);
        Plant::AddProduct(sql, u"M1"_s, u"M-1"_s, u"강판"_s, u"원자재"_s);
        Plant::AddEmployee(sql, u"E1"_s, u"김하늘"_s);
        // M1 hangs below W1's entry B1 with a usage of 2, which is where the proposed quantities
        // come from: 37 pieces need 74.
        sql.exec(
            u"INSERT INTO B_BOM (bom_code, high_bom_code, product_code, usage) VALUES ('B1', '', 'W1', 1), "
            "('B2', 'B1', 'M1', 2)"_s);
        // The opening stock has a movement type of its own, which booked() leaves out.
        sql.exec(
            u"INSERT INTO S_PRODUCT_STORE (PRODUCT_CODE, lot_no, IPGO_SU, JEGO_SU, REG_DATE, CULGO_TYPE) VALUES "
            "('M1', 'K-01', 500, 500, '2024-05-01', '입고')"_s);
        addRunningJob(kOrder, kJob, u"R001"_s);
        // Made last, because a starting terminal drops the journals of jobs it does not find
        // running; the rows have to be there first.
        terminal = std::make_unique<RunningJobScreen>(&QualityJobDialogs());
        terminal->show();
    }
    void TearDown() override { TerminalClock::setReal(); }

    // Counts of 0 and blank end fields describe a job that nobody has ended. The worker count
    // starts at 2, so the 3 and the 5 typed later are real changes.
    void addRunningJob(const QString& order, const QString& job, const QString& equipment) {
        Plant::AddRunningJob(db.sql(),
                             {.prodNo = order,
                              .seq = order,
                              .process = u"P010"_s,
                              .equipment = equipment,
                              .product = u"W1"_s,
                              .date = u"2024-05-10"_s},
                             {.seq = order,
                              .opSeq = order,
                              .opSeqSub = job,
                              .process = u"P010"_s,
                              .equipment = equipment,
                              .product = u"W1"_s,
                              .qty = 0,
                              .badQty = 0,
                              .startDate = u"2024-05-10"_s,
                              .startTime = u"08:00"_s,
                              .endDate = u""_s,
                              .endTime = u""_s,
                              .workers = 2,
                              .employeeNo = u"E1"_s});
    }

    // The terminal ends (a power cut leaves nothing more behind than this) and starts again.
    RunningJobScreen& restart() {
        // The old screen is destroyed before the new one is built. Assigning the new one directly
        // would build it first, and for a moment two terminals would be running.
        terminal.reset();
        terminal = std::make_unique<RunningJobScreen>(&QualityJobDialogs());
        terminal->show();
        return *terminal;
    }
    // An ASSERT in a helper leaves only the helper. A test whose job did not open goes on and
    // fails at its next checks too.
    void open(const QString& equipment = u"R001"_s, const QString& order = kOrder, const QString& job = kJob) {
        terminal->openJob(equipment, order, u"P010"_s, job);
        ASSERT_TRUE(terminal->jobShown());
    }
    void enterGood(const QString& count) {
        // Set up before the click, because the click opens the keypad and does not return until it
        // is closed.
        TypeOnNextKeypad(count);
        QTest::mouseClick(Control(terminal.get(), u"lblOk_Cnt"_s), Qt::LeftButton);
    }
    QString field(const QString& name) { return FieldText(terminal.get(), name); }
    // Qt reports a widget as visible only when its parents are shown too, so this depends on the
    // screen having been shown in SetUp and in restart().
    bool restoredShown() { return Control<QLabel>(terminal.get(), u"lblRestored"_s)->isVisible(); }
    QString journalFile(const QString& job = kJob) { return JobJournal::FileOf(JobJournal::Folder(), job); }
    // Reads the file and not the screen. A missing and an unreadable journal both give nothing;
    // callers fall back to empty entries, so a lost journal fails the comparison and does not end
    // in an access to an empty optional.
    std::optional<Entries> kept(const QString& job = kJob) {
        const JobJournal::Found found = JobJournal::Read(JobJournal::Folder(), job);
        if (!found.journal) return std::nullopt;
        return found.journal->entries;
    }
    QString endJob() { return MessageOfNextTouch(Control(terminal.get(), u"btnEnd"_s)); }
    QString errorLog() { return QString::fromUtf8(ReadFileBytes(ErrorLogPath(TerminalClock::now()))); }
    // A row is either a receipt or an issue, so COALESCE picks the quantity that is set and each
    // line reads as type and quantity.
    QStringList booked() {
        return db.sql().rows(
            u"SELECT CULGO_TYPE, COALESCE(IPGO_SU, CULGO_SU) FROM S_PRODUCT_STORE WHERE CULGO_TYPE <> '입고' "
            "ORDER BY idx"_s);
    }

    // The screen is declared last and so destroyed first, while the database and the folder it
    // works with still exist.
    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
    std::unique_ptr<RunningJobScreen> terminal;
};

// The good count and the times live on the screen until the end; after a restart they are back, marked as not
// booked, they propose the material again, and the end books them once.
TEST_F(JobJournalTest, EntriesComeBackAfterARestartAndTheEndBooksThemOnce) {
    open();
    EXPECT_FALSE(restoredShown());
    enterGood(u"37"_s);
    ASSERT_EQ(kept().value_or(Entries()).good, 37) << "written before the count is shown";
    EXPECT_EQ(field(u"lblOk_Cnt"_s), u"37"_s);

    // From here on only the journal knows the 37, since the job's row still holds 0.
    restart();
    open();
    EXPECT_EQ(field(u"lblOk_Cnt"_s), u"37"_s);
    EXPECT_EQ(field(u"lblJakup_Cnt"_s), u"37"_s);
    EXPECT_EQ(field(u"lblOk_Cnt2"_s), u"0"_s) << "nothing of it is booked";
    EXPECT_TRUE(restoredShown());
    using namespace MaterialColumn;
    // The restored count drives the proposal just as a typed one does: 37 pieces at 2 each take 74
    // from lot K-01.
    EXPECT_EQ(ShownRows(terminal.get(), {kLotNo, kInputQuantity}), QStringList({u"K-01 | 74"_s}));

    EXPECT_EQ(endJob(), u"저장이 완료되었습니다."_s);
    EXPECT_FALSE(QFile::exists(journalFile())) << "booked, nothing is left to keep";
    EXPECT_FALSE(restoredShown());
    // One receipt and one issue. Typing and restoring must not have booked anything before the end
    // did.
    EXPECT_EQ(booked(), QStringList({u"재공품추가 | 37"_s, u"재공품소모 | 74"_s}));
    EXPECT_EQ(db.sql().rows(u"SELECT Qty, end_yn FROM B_JAKUPJISI_MASTER"_s), QStringList({u"37 | 3"_s}));
    EXPECT_EQ(db.sql().rows(u"SELECT Qty, Edate FROM P_SANGSAN_MASTER"_s), QStringList({u"37 | 2024-05-10"_s}));
}

// A job end the database refuses keeps the journal, so the count survives a restart after it too; the
// end after the restart books it.
TEST_F(JobJournalTest, FailedEndKeepsTheEntries) {
    open();
    enterGood(u"12"_s);
    // Only the update that closes the job is refused, while the stock tables can still be written.
    // Booked rows that remained would therefore show that the end was not undone as a whole.
    const QString refusal =
        RefuseWrites(db.sql(), u"UPDATE"_s, u"B_JAKUPJISI_MASTER"_s, u"closing refused by the test"_s);
    boxes.clear();
    EXPECT_EQ(endJob(), u"저장 실패"_s);
    EXPECT_EQ(kept().value_or(Entries()).good, 12);
    EXPECT_EQ(booked(), QStringList()) << "rolled back whole";
    // Lifted before the restart, otherwise the second end would be refused as well.
    StopRefusing(db.sql(), refusal, u"B_JAKUPJISI_MASTER"_s);

    restart();
    open();
    EXPECT_EQ(field(u"lblOk_Cnt"_s), u"12"_s);
    EXPECT_EQ(endJob(), u"저장이 완료되었습니다."_s);
    // The count of 12 and its material, 12 * 2 = 24, appear once although the end was attempted
    // twice.
    EXPECT_EQ(booked(), QStringList({u"재공품추가 | 12"_s, u"재공품소모 | 24"_s}));
    EXPECT_FALSE(QFile::exists(journalFile()));
}

// Times are kept as entered; the worker and the worker count only while their save failed, since otherwise
// the row holds them.
TEST_F(JobJournalTest, TimesAndUnsavedWorkerCountAreKept) {
    open();
    // The worker count is written to the job's row as soon as the keypad is confirmed, so a
    // successful save leaves nothing for a journal.
    TypeOnNextKeypad(u"3"_s);
    QTest::mouseClick(Control(terminal.get(), u"lblJakupsu"_s), Qt::LeftButton);
    EXPECT_FALSE(kept()) << "saved at once: nothing to keep";

    // Presses 0, 7, 4, 5 and then saves, which gives 07:45. As with the keypad, the handler has to
    // be waiting before the click opens the dialog.
    OnNextModal([](QWidget* dialog) {
        for (const QString& key : {u"cmdNum(0)"_s, u"cmdNum(7)"_s, u"cmdNum(4)"_s, u"cmdNum(5)"_s})
            QTest::mouseClick(dialog->findChild<QPushButton*>(key), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"cmdSave"_s), Qt::LeftButton);
    });
    QTest::mouseClick(Control(terminal.get(), u"lblStTime"_s), Qt::LeftButton);
    ASSERT_EQ(field(u"lblStTime"_s), u"07:45"_s);
    EXPECT_EQ(kept().value_or(Entries()).startTime, QTime(7, 45));

    const QString refusal = RefuseWrites(db.sql(), u"UPDATE"_s, u"P_SANGSAN_MASTER"_s, u"refused by the test"_s);
    QString message;
    // The inner handler is set only when the keypad is already open, so that it catches the
    // failure message and not the keypad itself. It has to be in place before the confirming
    // click, which brings that message up.
    OnNextModal([&](QWidget* keypad) {
        QTest::mouseClick(Control<QPushButton>(keypad, u"cmd5"_s), Qt::LeftButton);
        OnNextModal([&](QWidget* shown) {
            message = Control<QLabel>(shown, u"Lb_msg"_s)->text();
            QTest::mouseClick(Control<QPushButton>(shown, u"Command14"_s), Qt::LeftButton);
        });
        QTest::mouseClick(Control<QPushButton>(keypad, u"Command13"_s), Qt::LeftButton);
    });
    QTest::mouseClick(Control(terminal.get(), u"lblJakupsu"_s), Qt::LeftButton);
    EXPECT_EQ(message, u"저장 실패"_s);
    StopRefusing(db.sql(), refusal, u"P_SANGSAN_MASTER"_s);
    // The row still holds the 3 saved earlier. The 5 exists only in the journal and has to win
    // after the restart.
    EXPECT_EQ(kept().value_or(Entries()).workers, 5);

    restart();
    open();
    EXPECT_EQ(field(u"lblStTime"_s), u"07:45"_s);
    EXPECT_EQ(field(u"lblJakupsu"_s), u"5"_s);
    EXPECT_EQ(field(u"lblOk_Cnt"_s), u"0"_s);
    EXPECT_TRUE(restoredShown());
}

// A journal is applied only to the job it was written for, as that job was stored when it was written. The
// operator then sees the stored values; the refusal is logged and the file does not stay to be refused again.
TEST_F(JobJournalTest, NotAppliedToAnotherJobAnEndedJobOrFromADamagedFile) {
    // A second running job whose genuine, readable journal can be put under the first job's file
    // name.
    addRunningJob(u"20240510002"_s, u"20240510002001"_s, u"R002"_s);
    StartDiagnosticsLog(app.path());
    const struct {
        const char* name;
        // Runs after the entries are written and before the restart, the time in which a file gets
        // damaged or another terminal ends the job.
        std::function<void()> spoil;
        QString stored;  // the good count shown
        // An unreadable or misplaced file is kept under another name. A sound journal that is
        // merely out of date is dropped, since nothing about it needs looking into.
        bool setAside;   // kept beside for support, and in the error log
    } cases[] = {
        {"another job's journal under this job's name",
         [&] {
             // QFile::copy does not overwrite an existing file, so the job's own journal has to go
             // first.
             QFile::remove(journalFile());
             QFile::copy(journalFile(u"20240510002001"_s), journalFile());
         },
         u"0"_s, true},
        // Ended on another terminal with 20, then reopened by the office (its order set running again).
        {"ended since and reopened",
         [&] {
             // The reopened job looks running again, but its count, end fields and change stamp no
             // longer match what the journal recorded. The 20 from the row is shown and the typed
             // 37 is given up.
             db.sql().exec(
                 u"UPDATE P_SANGSAN_MASTER SET Qty = 20, Edate = '2024-05-10', Etime = '10:05', "
                 "Last_date = '2024-05-10', Last_time = '100500' WHERE Op_seq_sub = ?"_s,
                 {kJob});
         },
         u"20"_s, false},
        {"cut off", [&] { WriteFileBytes(journalFile(), ReadFileBytes(journalFile()).left(40)); }, u"0"_s, true},
        {"garbage", [&] { WriteFileBytes(journalFile(), QByteArray(300, '\xA7')); }, u"0"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the job rows back to the state before the first case, so that each journal is
        // written against an unended job with a count of 0.
        db.sql().exec(
            u"UPDATE P_SANGSAN_MASTER SET Qty = 0, Edate = '', Etime = '', Last_date = NULL, "
            "Last_time = NULL"_s);
        // Left over from the case before; with it still there, the check of setAside would pass
        // without this case having set anything aside.
        QFile::remove(journalFile() + u".unreadable"_s);
        restart();
        // The other job gets 55 and this one 37, so the value alone tells which journal was read.
        // The other job's file also has to exist before the first case can copy it.
        open(u"R002"_s, u"20240510002"_s, u"20240510002001"_s);
        enterGood(u"55"_s);
        open();
        enterGood(u"37"_s);
        c.spoil();

        restart();
        open();
        EXPECT_EQ(field(u"lblOk_Cnt"_s), c.stored);
        EXPECT_FALSE(restoredShown());
        EXPECT_FALSE(QFile::exists(journalFile())) << "refused once, not again";
        EXPECT_EQ(QFile::exists(journalFile() + u".unreadable"_s), c.setAside);
        EXPECT_EQ(kept(u"20240510002001"_s).value_or(Entries()).good, 55) << "the other job's journal stays";
    }
    // Stopped before the file is read back.
    StopDiagnosticsLog();
    const QString log = QString::fromUtf8(ReadFileBytes(app.file(kDiagnosticsFileName)));
    // Each kind of refusal leaves its own reason. For the misplaced file the job it was written
    // for is named, which shows that the content is checked and not just the file name.
    EXPECT_TRUE(log.contains(u"not applied: unreadable (written for the job 20240510002001)"_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"not applied: the job was ended or changed since"_s));
    EXPECT_TRUE(log.contains(u"not applied: unreadable (no journal at byte"_s));
    EXPECT_TRUE(errorLog().contains(u"입력 기록을 읽을 수 없어 적용하지 않았습니다"_s)) << errorLog().toStdString();
}

// When the terminal starts, journals of jobs that have ended since (or are gone) are dropped; a running job's
// journal waits for its job.
TEST_F(JobJournalTest, StartDropsJournalsOfEndedJobs) {
    addRunningJob(u"20240510002"_s, u"20240510002001"_s, u"R002"_s);
    addRunningJob(u"20240510003"_s, u"20240510003001"_s, u"R002"_s);
    // Each job is opened in turn on the one screen and gets its own journal. Opening the next job
    // must not remove the one before.
    for (const auto& [equipment, order, job] :
         {std::tuple{u"R001"_s, kOrder, kJob}, std::tuple{u"R002"_s, u"20240510002"_s, u"20240510002001"_s},
          std::tuple{u"R002"_s, u"20240510003"_s, u"20240510003001"_s}}) {
        open(equipment, order, job);
        enterGood(u"9"_s);
    }
    // The second job has been ended elsewhere and the third no longer has a row. In both cases no
    // end on this terminal is left to clear the file away.
    db.sql().exec(
        u"UPDATE P_SANGSAN_MASTER SET Qty = 9, Edate = '2024-05-10', Last_time = '100100' "
        "WHERE Op_seq_sub = '20240510002001'"_s);
    db.sql().exec(u"DELETE FROM P_SANGSAN_MASTER WHERE Op_seq_sub = '20240510003001'"_s);

    // No job is opened afterwards, so the clearing has to happen during the start itself.
    restart();
    EXPECT_TRUE(QFile::exists(journalFile()));
    EXPECT_FALSE(QFile::exists(journalFile(u"20240510002001"_s)));
    EXPECT_FALSE(QFile::exists(journalFile(u"20240510003001"_s)));
}

// The notice is read whole on the terminals' smaller and larger screens.
TEST_F(JobJournalTest, RestoredNoticeIsWholeOnTheTerminalsScreens) {
    open();
    enterGood(u"37"_s);
    restart();
    open();
    // Looked up after the restart, because the label belongs to the new screen and the old one is
    // gone.
    auto* notice = Control<QLabel>(terminal.get(), u"lblRestored"_s);
    for (const QSize size : {QSize(1024, 768), QSize(1280, 1024)}) {
        terminal->resize(size);
        // Lets the pending resize and layout events take effect, so the geometry read below is the
        // final one.
        QApplication::processEvents();
        SaveScreenshot(terminal.get(), u"frm_S_dayReport_restored_%1x%2.png"_s.arg(size.width()).arg(size.height()));
        const QFontMetrics metrics(notice->font());
        // Measures the text with the label's own font. A result larger than the contents area
        // means that part of the notice would be cut off.
        const QRect needed = metrics.boundingRect(notice->contentsRect(), Qt::AlignCenter, notice->text());
        EXPECT_TRUE(notice->isVisible());
        EXPECT_LE(needed.width(), notice->contentsRect().width()) << size.width();
        EXPECT_LE(needed.height(), notice->contentsRect().height()) << size.width();
        // pixelSize() gives -1 for a font set in points, so this also requires the size to be set
        // in pixels.
        EXPECT_GE(notice->font().pixelSize(), 14) << size.width();
        // geometry() is relative to a widget's parent, so comparing these rectangles means
        // something only as long as the three controls share one parent.
        const QRect counts = Control(terminal.get(), u"lblOk_Cnt"_s)->geometry();
        const QRect buttons = Control(terminal.get(), u"btnEnd"_s)->geometry();
        EXPECT_FALSE(notice->geometry().intersects(counts)) << size.width();
        EXPECT_FALSE(notice->geometry().intersects(buttons)) << size.width();
    }
}

}  // namespace

/*
 * Checks what an error leaves behind: the entry's text, the monthly file it goes to and the
 * message boxes shown. The format is tested with a time passed in directly, while the fixture
 * tests go through WriteErrorLog, pin the shared clock where the month matters and read the boxes
 * back from a recording notifier. The session is pointed at an SQLite file that no test here
 * opens, so the question about reconnecting can be seen too.
 */
#include <gtest/gtest.h>

#include "database/db_session.h"
#include "database/error_report.h"
#include "platform/app_folder.h"
#include "platform/clock.h"
#include "platform/error_log.h"
#include "platform/local_text.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

// Month, day, hour, minute and second are all below ten, so the expected stamp also proves the
// padding to two digits.
const QDateTime kMay3 = QDateTime(QDate(2024, 5, 3), QTime(9, 5, 7));

struct EntryCase {
    DbError error;
    QString message;
    QString location;
    QString expected;
};

TEST(ErrorLogEntry, TextFollowsTheLogFormat) {
    const QString stamp = u"[2024년05월03일 09시05분07초]\r\n"_s;
    // Number and location choose their parts separately: number 0 leaves out the stamp and the ERR
    // NO line, an empty location leaves out the ERR LOCATION line, and a location of blanks gives
    // a bare line end.
    const QList<EntryCase> cases = {
        {{-2147217900, u"Invalid object name 'X'."_s},
         u"Invalid object name 'X'."_s,
         u"frm_S_jakupjisi_list"_s,
         stamp + u"ERR NO(-2147217900) : Invalid object name 'X'.     \r\n"_s +
             u"ERR LOCATION : frm_S_jakupjisi_list / Invalid object name 'X'.\r\n\r\n\r\n"_s},
        {{0, u""_s}, u""_s, u"작업지시목록"_s, u"ERR LOCATION : 작업지시목록 / \r\n\r\n\r\n"_s},
        {{0, u""_s}, u""_s, u"   "_s, u"\r\n"_s},
        {{17, u"busy"_s}, u"busy"_s, u""_s, stamp + u"ERR NO(17) : busy     \r\n"_s},
    };
    for (const EntryCase& c : cases) {
        EXPECT_EQ(ErrorLogEntry(c.error, c.message, c.location, kMay3), c.expected) << c.expected.toStdString();
    }
}

class ErrorLogTest : public ::testing::Test {
  protected:
    void SetUp() override { DbSession::instance().useSqliteFile(app.file(u"none.db"_s)); }
    // Clock and session outlive the fixture; without this a pinned time would reach the next test.
    void TearDown() override {
        TerminalClock::setReal();
        DbSession::instance().release();
    }
    TempAppFolder app;
    RecordingNotifier boxes;
};

// The two times are one second apart across the end of May. Both June entries must land in one
// file, the second appended after the first.
TEST_F(ErrorLogTest, EachMonthGetsItsOwnFile) {
    TerminalClock::setFixed(QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59)));
    WriteErrorLog({-1, u"첫째"_s}, u""_s, u"작업지시목록"_s);
    TerminalClock::setFixed(QDateTime(QDate(2024, 6, 1), QTime(0, 0, 0)));
    WriteErrorLog({-2, u"둘째"_s}, u""_s, u"작업지시목록"_s);
    WriteErrorLog({-3, u"셋째"_s}, u""_s, u""_s);

    const QString may = FromLocalText(ReadFileBytes(app.file(u"202405.err"_s)));
    const QString june = FromLocalText(ReadFileBytes(app.file(u"202406.err"_s)));
    EXPECT_EQ(
        may,
        u"[2024년05월31일 23시59분59초]\r\nERR NO(-1) : 첫째     \r\nERR LOCATION : 작업지시목록 / \r\n\r\n\r\n"_s);
    EXPECT_TRUE(june.startsWith(u"[2024년06월01일 00시00분00초]\r\nERR NO(-2) : 둘째"_s));
    EXPECT_TRUE(june.endsWith(u"ERR NO(-3) : 셋째     \r\n"_s));
}

TEST_F(ErrorLogTest, ClosedConnectionAsksToReconnectBeforeTheMessage) {
    WriteErrorLog({-5, u"연결 끊김"_s}, u"연결 끊김"_s, u"x"_s);
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[0].buttons, BoxButtons::RetryCancel);
    EXPECT_EQ(boxes.boxes()[1].text, u"연결 끊김"_s);
    EXPECT_EQ(boxes.boxes()[1].icon, BoxIcon::None);
    EXPECT_EQ(boxes.boxes()[1].title, u"PANEL_Torvanel"_s);
}

TEST_F(ErrorLogTest, UnwritableFolderLosesTheEntryQuietly) {
    SetAppFolder(app.file(u"no/such/folder"_s));
    WriteErrorLog({-1, u"오류"_s}, u"오류"_s, u"x"_s);
    // The message comes last, after any question about reconnecting, and is shown even though the
    // entry was lost.
    EXPECT_EQ(boxes.texts().last(), u"오류"_s);
    // Looks at the first part of the path, so that not even a piece of the missing folder may be
    // created.
    EXPECT_FALSE(QFile::exists(app.file(u"no"_s)));
}

}  // namespace

/*
 * Checks that saved inspections continue the day's numbering past a key of another form, which
 * goes to the error log without a message box.
 */
#include <gtest/gtest.h>

#include "database/db_session.h"
#include "platform/clock.h"
#include "platform/error_log.h"
#include "platform/local_text.h"
#include "quality/inspection_saving.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

const QDate kMay10(2024, 5, 10);
const QDateTime kNow(kMay10, QTime(9, 15, 30));

// Records differ only in seq, which later tells the saved rows apart.
Inspection::Record newInspection(const QString& seq) {
    Inspection::Record r;
    r.productCode = u"W1"_s;
    r.seq = seq;
    r.standardNumber = u"QS-1"_s;
    r.inspectedQty = 10;
    r.date = kMay10;
    Inspection::Item item;
    item.testNumSub = u"QS-1-01"_s;
    r.items = {item};
    return r;
}

// Another program left an inspection number of the day that is no day number and sorts above the day's.
TEST(InspectionResultNumbering, ForeignKeyOfTheDayIsSkippedAndTheNumbersCountOn) {
    TerminalClock::setFixed(kNow);
    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
    // Both keys share the prefix 20240510; at the ninth character '5' beats '0', so the shorter
    // key is the highest as text.
    for (const QString& key : {u"20240510004"_s, u"2024051055 "_s})
        db.sql().exec(
            u"INSERT INTO Q_CHOJUNGJONGTEST_RESULT (seq, process_test_date, process_num) "
            "VALUES ('other', '2024-05-10', ?)"_s,
            {key});

    for (const QString& seq : {u"S1"_s, u"S2"_s})
        EXPECT_EQ(Inspection::Save(DbSession::instance(), newInspection(seq), kNow), Inspection::SaveOutcome::Saved);
    // 004 is the last usable number, so the saves take 005 and 006; the filter on S leaves out the
    // planted 'other' rows.
    EXPECT_EQ(
        db.sql().rows(u"SELECT seq, process_num FROM Q_CHOJUNGJONGTEST_RESULT WHERE seq LIKE 'S%' ORDER BY seq"_s),
        QStringList({u"S1 | 20240510005"_s, u"S2 | 20240510006"_s}));
    // The quotes make the key's trailing space part of the match.
    EXPECT_TRUE(FromLocalText(ReadFileBytes(ErrorLogPath(kNow))).contains(u"\"2024051055 \""_s));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    TerminalClock::setReal();
}

}  // namespace

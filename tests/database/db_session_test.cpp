/*
 * Tests the terminal's database session, its SQL dialects and its server connection, checking
 * return values along with what the operator and the error log get to see. The fixture seeds a
 * small SQLite table through one connection, points the process-wide DbSession at the same file,
 * and lets the tests compare three things: the table as the other connection reads it, the message
 * boxes the recorder collected and the log on disk. Further tests read an ODBC trace, compare
 * expanded statements as text, and open servers that cannot answer. Session, clock and
 * configuration are shared by the whole process, so the fixture's tear-down and the server tests
 * put them back.
 */
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <algorithm>
#include <limits>

#include "database/db_session.h"
#include "platform/clock.h"
#include "platform/config.h"
#include "platform/error_log.h"
#include "running/material_lots.h"
#include "running/running_job.h"
#include "support/test_support.h"
#include "workorders/work_order_queries.h"

using namespace Qt::StringLiterals;

namespace {

// A small table of its own, so the session's behaviour is seen apart from the plant's tables.
class DbSessionTest : public ::testing::Test {
  protected:
    // The clock is pinned before anything can be logged: its date gives the log file its name,
    // 202405.err, and its time appears in the entry header that a test compares literally. The
    // table has to exist before the session opens the file.
    void SetUp() override {
        TerminalClock::setFixed(QDateTime(QDate(2024, 5, 3), QTime(14, 22, 1)));
        sql = std::make_unique<SqlFile>(file());
        sql->exec(u"CREATE TABLE T (idx INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, qty INTEGER)"_s);
        // The two rows get idx 1 and 2, and the tests count on both the numbers and the NULL
        // quantity of the second row. The next insert therefore gets idx 3.
        sql->exec(u"INSERT INTO T (name, qty) VALUES ('가', 1), ('나', NULL)"_s);
        // 300 is the busy time-out in milliseconds. It is kept short because the locked-database
        // test really waits for it to pass.
        DbSession::instance().useSqliteFile(file(), 300, TestTransport());
        ASSERT_TRUE(DbOpen());
    }
    // DbSession is a singleton that outlives the fixture, so its connection and the pinned clock
    // would otherwise carry over into the next test.
    void TearDown() override {
        DbSession::instance().release();
        sql.reset();
        TerminalClock::setReal();
    }

    QString file() const { return app.file(u"plant.db"_s); }
    // The log is read in the system's local 8-bit encoding, not as UTF-8, so the Korean in it
    // compares correctly. The file name follows from the pinned month, May 2024.
    QString log() const { return FromLocal(ReadFileBytes(app.file(u"202405.err"_s))); }
    static QString FromLocal(const QByteArray& bytes) { return QString::fromLocal8Bit(bytes); }
    // Reads through the fixture's own connection, so it shows only what the session has committed,
    // never the writes of a transaction still open.
    QStringList names() { return sql->rows(u"SELECT name FROM T ORDER BY idx"_s); }

    // Members are destroyed in reverse order, so the folder declared first goes last, after the
    // recorder and the second connection.
    TempAppFolder app;
    RecordingNotifier boxes;
    std::unique_ptr<SqlFile> sql;
};

// Affects exactly one row and leaves qty NULL, which makes it a fitting member of a batch that
// expects one row from each statement.
DbStatement insertName(const QString& name) {
    return DbStatement(u"INSERT INTO T (name) VALUES (?)"_s, {name});
}

// The last argument is the row count that each statement has to reach. The first insert affects 1
// row and passes, the UPDATE finds no such name and affects 0, so the call returns false and the
// insert that had already succeeded is undone with it.
TEST_F(DbSessionTest, BatchExpectStopsAtFirstCountMismatchAndRollsBack) {
    const QList<DbStatement> batch = {
        insertName(u"다"_s),
        DbStatement(u"UPDATE T SET qty = 5 WHERE name = ?"_s, {u"없음"_s}),  // 0 rows, 1 expected
        insertName(u"라"_s),
    };
    EXPECT_FALSE(DbExecuteBatchExpect(batch, u"frm_S_jakupjisi_list"_s, 1));

    EXPECT_EQ(names(), QStringList({u"가"_s, u"나"_s}));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << "a count mismatch carries no database message";
    // The whole log is compared: with no driver error to report, the entry consists of the
    // location alone, without the date line and error number that a failing statement gets.
    EXPECT_EQ(log(), u"ERR LOCATION : frm_S_jakupjisi_list / \r\n\r\n\r\n"_s);
    EXPECT_FALSE(boxes.busy());
}

// Two batches commit and the third fails at its second statement, so the table must show the names
// from the first batch and nothing from the third, whose first insert had worked.
TEST_F(DbSessionTest, BatchCommitsAllOrRollsBackOnFailingStatement) {
    EXPECT_TRUE(DbExecuteBatchExpect({insertName(u"다"_s), insertName(u"라"_s)}, u"x"_s, 1));
    // This form takes no expected count, so one UPDATE may touch all four rows present by now.
    EXPECT_TRUE(DbExecuteBatch({DbStatement(u"UPDATE T SET qty = qty + 1"_s)}, u"x"_s));

    EXPECT_FALSE(
        DbExecuteBatch({insertName(u"마"_s), DbStatement(u"INSERT INTO Missing VALUES (1)"_s)}, u"작업지시목록"_s));
    EXPECT_EQ(names(), QStringList({u"가"_s, u"나"_s, u"다"_s, u"라"_s}));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, u"PANEL_Torvanel"_s);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(u"Missing"_s)) << boxes.boxes()[0].text.toStdString();
    const QString entry = log();
    EXPECT_TRUE(entry.startsWith(u"[2024년05월03일 14시22분01초]\r\nERR NO("_s)) << entry.toStdString();
    // The log entry is built around the very text of the message box, so operator and office see
    // the same driver message. The location given by the caller stands before it.
    EXPECT_TRUE(entry.contains(u"\r\nERR LOCATION : 작업지시목록 / "_s + boxes.boxes()[0].text + u"\r\n\r\n\r\n"_s));
    EXPECT_FALSE(boxes.busy());
    // A minimum of one busy display for each of the three batches; the check before it makes sure
    // that the last one was taken down even though its batch failed.
    EXPECT_GE(boxes.busyShown(), 3);
}

// A single value has three outcomes: the text, an empty text for a missing row as well as for a
// NULL column, and no value at all when the statement failed. Callers that must tell a missing row
// from a NULL need another query.
TEST_F(DbSessionTest, QueryShapesTellNoRowFromFailure) {
    EXPECT_EQ(DbQueryValue(DbStatement(u"SELECT name FROM T WHERE idx = ?"_s, {1}), u"x"_s), u"가"_s);
    EXPECT_EQ(DbQueryValue(DbStatement(u"SELECT name FROM T WHERE idx = ?"_s, {99}), u"x"_s), u""_s);
    EXPECT_EQ(DbQueryValue(DbStatement(u"SELECT qty FROM T WHERE idx = 2"_s), u"x"_s), u""_s);

    const auto row = DbQueryRow(DbStatement(u"SELECT name, qty FROM T WHERE idx = 1"_s), u"x"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(*row, QVariantList({u"가"_s, 1}));
    // A missing row comes back as a list with one empty text, not as an empty list and not as a
    // failure. A caller has to check the size before it reads the second column.
    EXPECT_EQ(DbQueryRow(DbStatement(u"SELECT name, qty FROM T WHERE idx = 99"_s), u"x"_s), QVariantList({u""_s}));
    EXPECT_TRUE(boxes.boxes().isEmpty());

    // Both failures give an empty optional, and each one adds its own box and its own log entry
    // under the location passed in.
    EXPECT_EQ(DbQueryValue(DbStatement(u"SELECT nothing FROM T"_s), u"loc1"_s), std::nullopt);
    EXPECT_EQ(DbQueryRow(DbStatement(u"SELECT nothing FROM T"_s), u"loc2"_s), std::nullopt);
    EXPECT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(log().count(u"ERR LOCATION : loc1 / "_s), 1);
    EXPECT_EQ(log().count(u"ERR LOCATION : loc2 / "_s), 1);
}

// The result starts on its first row, so the loop reads before it moves. Column names are matched
// without regard to case, qty being read as QTY, and a NULL reads as empty text, which gives "나/"
// for the second row.
TEST_F(DbSessionTest, QueryReturnsRowsToWalkByName) {
    std::optional<DbResult> rows = DbQuery(DbStatement(u"SELECT name AS 이름, qty FROM T ORDER BY idx"_s), u"x"_s);
    ASSERT_TRUE(rows);
    QStringList seen;
    for (; !rows->atEnd(); rows->moveNext()) seen.append(rows->text(u"이름"_s) + u"/"_s + rows->text(u"QTY"_s));
    EXPECT_EQ(seen, QStringList({u"가/1"_s, u"나/"_s}));
    constexpr ColumnId kName{u"이름"};
    // The loop left the result past its last row, so it has to go back before a field can be read
    // again.
    rows->moveFirst();
    EXPECT_EQ(rows->text(kName), u"가"_s) << "a named column reads the same field";

    const std::optional<DbResult> none = DbQuery(DbStatement(u"SELECT name FROM T WHERE idx > 5"_s), u"x"_s);
    ASSERT_TRUE(none) << "no row is an empty result, not a failure";
    EXPECT_EQ(none->rowCount(), 0);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // Only a statement that cannot run gives an empty optional, and it alone raises the single box
    // counted below.
    EXPECT_FALSE(DbQuery(DbStatement(u"SELECT broken FROM"_s), u"x"_s));
    EXPECT_EQ(boxes.boxes().size(), 1);
}

// The helpers open a closed connection themselves before they run a statement, for writing and for
// reading alike. No box may appear, because nothing has failed from the operator's point of view.
TEST_F(DbSessionTest, HelperReopensClosedConnectionWithoutAsking) {
    DbSession::instance().close();
    EXPECT_TRUE(DbExecute(insertName(u"다"_s), u"x"_s));
    EXPECT_TRUE(DbSession::instance().isOpen());
    EXPECT_TRUE(boxes.boxes().isEmpty());

    DbSession::instance().close();
    // Two seeded rows and the one inserted after the first reopening make 3.
    EXPECT_EQ(DbQueryValue(DbStatement(u"SELECT COUNT(*) FROM T"_s), u"x"_s), u"3"_s);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// Unlike the helpers above, this query uses the connection as it finds it: on a closed one it
// fails and leaves it closed. Its log entry carries no location line, since the caller passes
// none.
TEST_F(DbSessionTest, DefaultDatabaseQueryDoesNotReopenAndLogsWithoutLocation) {
    const std::optional<DbResult> count =
        DbSession::instance().queryDefaultDatabase(DbStatement(u"SELECT COUNT(*) AS n FROM T"_s));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text(u"n"_s), u"2"_s);

    DbSession::instance().close();
    EXPECT_FALSE(DbSession::instance().queryDefaultDatabase(DbStatement(u"SELECT 1"_s)));
    EXPECT_FALSE(DbSession::instance().isOpen());
    // Only the first box is pinned down, as further ones may follow it. With no answer queued the
    // recorder answers Cancel, so no reconnection takes place.
    ASSERT_GE(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].buttons, BoxButtons::RetryCancel) << "logging on a closed link asks to reconnect";
    EXPECT_FALSE(log().contains(u"ERR LOCATION"_s));
}

TEST_F(DbSessionTest, FailedOpenWarnsAndLeavesNoConnectionUntilNextTry) {
    // Pointing the session at another file replaces the connection that SetUp opened. The new file
    // does not exist, so the next open has to fail.
    DbSession::instance().useSqliteFile(app.file(u"missing.db"_s), 300, TestTransport());
    EXPECT_FALSE(DbOpen());
    EXPECT_FALSE(DbSession::instance().hasConnection());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].icon, BoxIcon::Warning);
    EXPECT_EQ(boxes.boxes()[0].title, u"PANEL_Torvanel"_s);
    EXPECT_EQ(boxes.boxes()[0].text, u"데이타베이스를 OPEN 할수 없습니다.\nCAUSE - -1"_s);
    // SQLite by default creates a database file that is missing, which would turn a wrong path
    // into an empty plant; the session must not let that happen.
    EXPECT_FALSE(QFile::exists(app.file(u"missing.db"_s))) << "no empty database is made in its place";

    // The next helper tries to open again, fails, asks to reconnect (Cancel) and shows the error.
    boxes.clear();
    EXPECT_FALSE(DbExecute(insertName(u"다"_s), u"x"_s));
    ASSERT_EQ(boxes.boxes().size(), 3);
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith(u"데이타베이스를 OPEN 할수 없습니다."_s));
    EXPECT_EQ(boxes.boxes()[1].text, u"데이터베이스와의 접속이 끊여졌습니다.\n재시도 하시겠습니까?"_s);
    EXPECT_EQ(boxes.boxes()[2].icon, BoxIcon::None);
    EXPECT_FALSE(boxes.busy());
}

// A reconnection asks first, tries once if the answer is Retry, and then reports the outcome.
// Success shows 2 boxes, failure 3 because the open adds its own warning, and Cancel only the
// question.
TEST_F(DbSessionTest, ReconnectRetriesOnceAndSaysHowItWent) {
    DbSession::instance().release();
    // The question is asked inside DbReconnect, so its answer has to be queued before the call. It
    // serves one box only, which is why the second attempt queues another.
    boxes.answerNext(BoxAnswer::Retry);
    DbReconnect();
    EXPECT_TRUE(DbSession::instance().isOpen());
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[1].icon, BoxIcon::Information);
    EXPECT_EQ(boxes.boxes()[1].text, u"접속되었습니다."_s);

    boxes.clear();
    DbSession::instance().useSqliteFile(app.file(u"missing.db"_s), 300, TestTransport());
    boxes.answerNext(BoxAnswer::Retry);
    DbReconnect();
    ASSERT_EQ(boxes.boxes().size(), 3);  // question, the open warning, the outcome
    EXPECT_EQ(boxes.boxes()[2].icon, BoxIcon::Warning);
    EXPECT_EQ(boxes.boxes()[2].text, u"접속실패!!! 전산실에 문의하여 주십시요..."_s);

    boxes.clear();
    DbReconnect();  // Cancel: no attempt
    EXPECT_EQ(boxes.boxes().size(), 1);
}

TEST_F(DbSessionTest, LockedDatabaseWaitsTheBusyTimeOutThenFailsAndLogs) {
    // The lock must be held by the other connection; on the session's own there would be no
    // contention. BEGIN IMMEDIATE takes SQLite's write lock at once rather than at the first
    // write.
    QSqlQuery lock(sql->db());
    ASSERT_TRUE(lock.exec(u"BEGIN IMMEDIATE"_s));
    ASSERT_TRUE(lock.exec(u"INSERT INTO T (name) VALUES ('잠금')"_s));

    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(DbExecute(insertName(u"다"_s), u"작업지시목록"_s));
    // The lower bound sits a little under the 300 ms time-out to allow for timer inaccuracy and
    // shows that the session did wait. The upper one catches a wait without end.
    EXPECT_GE(waited.elapsed(), 250);
    EXPECT_LT(waited.elapsed(), 5000);
    EXPECT_TRUE(log().contains(u"ERR LOCATION : 작업지시목록 / "_s));

    // The commit frees the lock and keeps the locker's row. The count below is then 4: two seeded
    // rows, that row and the repeated insert, while the refused insert left nothing.
    ASSERT_TRUE(lock.exec(u"COMMIT"_s));
    EXPECT_TRUE(DbExecute(insertName(u"다"_s), u"x"_s));
    EXPECT_EQ(names().size(), 4);
}

// The callback's result decides: true commits, false rolls back. The count of 3 inside the first
// one includes its own uncommitted insert. A refusal by the callback is no error, so neither box
// nor log entry may come of it.
TEST_F(DbSessionTest, TransactionReadsItsOwnWritesAndDeclinesQuietly) {
    const bool committed = DbSession::instance().transact(u"x"_s, [](DbTransaction& tx) {
        tx.execute(insertName(u"다"_s));
        return tx.queryValue(DbStatement(u"SELECT COUNT(*) FROM T"_s)) == u"3"_s;
    });
    EXPECT_TRUE(committed);

    EXPECT_FALSE(DbSession::instance().transact(u"x"_s, [](DbTransaction& tx) {
        tx.execute(insertName(u"라"_s));
        return false;  // the caller's own rule refused
    }));
    // Two seeded rows and the committed one; the row written before the refusal is gone.
    EXPECT_EQ(names().size(), 3);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_TRUE(log().isEmpty());
}

// What the operator and the other tables hand over arrives as it was given: no null becomes text, no empty text
// becomes null, no Korean is mangled and no 64-bit number is cut, through either driver.
TEST_F(DbSessionTest, BoundValuesArriveAsGiven) {
    // Both numbers lie so near the ends of the 64-bit range that a detour through a double, with
    // its 53 bits of precision, would change them: 9223372036854775801 would become
    // 9223372036854775808.
    const qlonglong large = std::numeric_limits<qlonglong>::max() - 6;
    const qlonglong small = std::numeric_limits<qlonglong>::min() + 6;
    // 똠 and 뷁 are not among the syllables of plain EUC-KR, so a conversion through that narrower
    // set would lose them.
    const QString korean = u"가나다 똠 뷁 ㈜"_s;
    const QString insert = u"INSERT INTO T (name, qty) VALUES (?, ?)"_s;
    // The rows get idx 3, 4 and 5. They cover an untyped null, an empty text and a null typed as a
    // 64-bit integer; both kinds of null have to be stored as NULL.
    ASSERT_TRUE(DbExecuteBatch({DbStatement(insert, {QVariant(), large}), DbStatement(insert, {u""_s, small}),
                                DbStatement(insert, {korean, QVariant(QMetaType::fromType<qlonglong>())})},
                               u"x"_s));

    // quote() writes a NULL as NULL and an empty text as '', which keeps apart two values that
    // would otherwise look the same here.
    EXPECT_EQ(sql->rows(u"SELECT quote(name), quote(qty) FROM T WHERE idx > 2 ORDER BY idx"_s),
              QStringList({u"NULL | "_s + QString::number(large), u"'' | "_s + QString::number(small),
                           u"'"_s + korean + u"' | NULL"_s}));

    // Read back through the session, and found again by the same values.
    const auto row = DbQueryRow(DbStatement(u"SELECT name, qty FROM T WHERE qty = ?"_s, {large}), u"x"_s);
    ASSERT_TRUE(row);
    // A row keeps a NULL as an invalid QVariant, whereas DbQueryValue turns it into empty text.
    EXPECT_FALSE(row->at(0).isValid()) << "a null reads as null";
    EXPECT_EQ(row->at(1).toLongLong(), large);
    EXPECT_EQ(DbQueryValue(DbStatement(u"SELECT qty FROM T WHERE name = ?"_s, {u""_s}), u"x"_s),
              QString::number(small));
    EXPECT_EQ(DbQueryValue(DbStatement(u"SELECT idx FROM T WHERE name = ?"_s, {korean}), u"x"_s), u"5"_s);
    // Only the first of the new rows counts; had the empty text been stored as NULL, the result
    // would be 2.
    EXPECT_EQ(DbQueryValue(DbStatement(u"SELECT COUNT(*) FROM T WHERE name IS NULL"_s), u"x"_s), u"1"_s);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// A statement is prepared once and kept; kept, it must still see what another terminal wrote since, take each
// call's own values, survive a table changed under it and a dropped link.
TEST_F(DbSessionTest, KeptStatementsSeeFreshDataAndTheirOwnValues) {
    const QString byName = u"SELECT qty FROM T WHERE name = ?"_s;
    auto qtyOf = [&](const QVariant& name) { return DbQueryValue(DbStatement(byName, {name}), u"x"_s); };
    EXPECT_EQ(qtyOf(u"가"_s), u"1"_s);
    // Taken after the first run, so the statement is already included. If the count is unchanged
    // after the calls below, the same text was served from the kept statement.
    const qsizetype kept = DbSession::instance().preparedCount();

    sql->exec(u"UPDATE T SET qty = 7 WHERE name = '가'"_s);  // another terminal
    sql->exec(u"INSERT INTO T (name, qty) VALUES ('다', 3)"_s);
    EXPECT_EQ(qtyOf(u"가"_s), u"7"_s) << "a kept statement read an old snapshot";
    EXPECT_EQ(qtyOf(u"다"_s), u"3"_s);
    // Comparing with NULL matches no row, so the answer is empty. If the value bound by the call
    // before were still in place, the answer would be 3.
    EXPECT_EQ(qtyOf(QVariant()), u""_s) << "a null bound after text found a row";
    EXPECT_EQ(qtyOf(u"나"_s), u""_s);
    EXPECT_EQ(DbSession::instance().preparedCount(), kept) << "the same text was prepared again";

    // Inside a transaction that is rolled back, the kept statements see its writes, and afterwards none.
    EXPECT_FALSE(DbSession::instance().transact(u"x"_s, [&](DbTransaction& tx) {
        tx.execute(DbStatement(u"UPDATE T SET qty = ? WHERE name = ?"_s, {9, u"가"_s}));
        return tx.queryValue(DbStatement(byName, {u"가"_s})) == u"9"_s && false;
    }));
    EXPECT_EQ(qtyOf(u"가"_s), u"7"_s);

    // The table rebuilt by the office with another column order.
    sql->exec(u"DROP TABLE T"_s);
    // idx is gone, and qty and name have changed places, so anything remembered about the old
    // layout would no longer give 11.
    sql->exec(u"CREATE TABLE T (note TEXT, qty INTEGER, name TEXT)"_s);
    sql->exec(u"INSERT INTO T (note, qty, name) VALUES ('n', 11, '가')"_s);
    std::optional<QString> afterRebuild = qtyOf(u"가"_s);
    if (!afterRebuild) afterRebuild = qtyOf(u"가"_s);  // a failed statement is prepared afresh
    EXPECT_EQ(afterRebuild, u"11"_s);

    DbSession::instance().close();  // the link dropped
    // Kept statements belong to their connection and go when it closes. The query after this
    // reopens the link and prepares its text anew.
    EXPECT_EQ(DbSession::instance().preparedCount(), 0);
    EXPECT_EQ(qtyOf(u"가"_s), u"11"_s);
}

// The driver manager's trace of one connection: what was asked of the driver, statement handle by handle.
class OdbcTrace {
  public:
    // Tracing is switched on for the ODBC handle beneath a Qt connection. Passing false keeps Qt
    // from opening that connection, so the session must already have done so, under the same name.
    // The QVariant holds the handle itself, hence the cast and the dereference.
    OdbcTrace(const QString& connectionName, const QString& file) : file_(file) {
        handle_ = *static_cast<const SQLHANDLE*>(
            QSqlDatabase::database(connectionName, false).driver()->handle().constData());
        const QByteArray path = QFile::encodeName(file);
        // The file is named before tracing is switched on, so that the first traced call already
        // goes there.
        SQLSetConnectAttr(handle_, SQL_ATTR_TRACEFILE, const_cast<char*>(path.constData()), SQL_NTS);
        SQLSetConnectAttr(handle_, SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(SQL_OPT_TRACE_ON), 0);
    }
    ~OdbcTrace() { stop(); }
    void stop() { SQLSetConnectAttr(handle_, SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(SQL_OPT_TRACE_OFF), 0); }

    struct Handles {
        QStringList executed;            // every handle a statement ran on, once per run
        QMap<QString, QString> timeout;  // the command time-out last set on a handle
    };
    // Reconstructs from the trace text which handles ran a statement and what time-out each had.
    // The attribute part of the pattern is optional, so calls without one match too, with empty
    // captures. A final W is left out of the function name, so SQLExecDirectW counts as
    // SQLExecDirect.
    Handles handles() const {
        Handles seen;
        const QString text = QString::fromUtf8(ReadFileBytes(file_));
        // Each call is a header line "[ODBC]...[Function.c][line]" followed by its indented "Entry:" fields.
        static const QRegularExpression call(
            uR"(\[(SQL\w+?)W?\.c\]\[\d+\]\s+Entry:\s+Statement = (\S+)(?:\s+Attribute = (\w+)\s+Value = (\S+))?)"_s);
        // Matches come in file order, so a later time-out on the same handle replaces the earlier
        // one. Prepared and direct execution both count as a run.
        for (auto it = call.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QString function = m.captured(1);
            if (function == u"SQLExecute"_s || function == u"SQLExecDirect"_s) seen.executed.append(m.captured(2));
            if (function == u"SQLSetStmtAttr"_s && m.captured(3) == u"SQL_ATTR_QUERY_TIMEOUT"_s)
                seen.timeout[m.captured(2)] = m.captured(4);
        }
        return seen;
    }

  private:
    QString file_;
    SQLHANDLE handle_ = nullptr;
};

// A statement blocked by a lock or a dead link must come back with an error after the command time-out instead
// of holding the terminal: every statement the session sends carries it on its own handle.
TEST(OdbcTransport, EveryStatementCarriesTheCommandTimeOut) {
    TempAppFolder app;
    RecordingNotifier boxes;
    const QString file = app.file(u"plant.db"_s);
    SqlFile sql(file);
    sql.exec(u"CREATE TABLE T (idx INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)"_s);
    DbSession& session = DbSession::instance();
    session.useSqliteFile(file, 300, DbSession::Transport::Odbc);
    ASSERT_TRUE(session.open());

    // The trace needs the handle of an open connection, so whatever open() itself sent is not in
    // it.
    OdbcTrace trace(u"terminal_session"_s, app.file(u"odbc.trace"_s));
    EXPECT_TRUE(session.execute(DbStatement(u"INSERT INTO T (name) VALUES (?)"_s, {u"가"_s}), u"x"_s));
    EXPECT_TRUE(
        session.executeBatchExpect({DbStatement(u"UPDATE T SET name = ? WHERE idx = 1"_s, {u"나"_s})}, u"x"_s, 1));
    EXPECT_EQ(session.queryValue(DbStatement(u"SELECT name FROM T"_s), u"x"_s), u"나"_s);
    EXPECT_FALSE(session.execute(DbStatement(u"INSERT INTO Missing VALUES (1)"_s), u"x"_s));  // and the link probe
    trace.stop();

    const OdbcTrace::Handles seen = trace.handles();
    // BEGIN, INSERT, COMMIT; BEGIN, UPDATE, COMMIT; SELECT; BEGIN, the failing INSERT's prepare, ROLLBACK, probe.
    EXPECT_GE(seen.executed.size(), 9);
    for (const QString& statement : seen.executed) {
        // The trace prints the value in hexadecimal: 0x64 is 100. A handle whose time-out was not
        // set yields an empty text here and fails too.
        EXPECT_EQ(seen.timeout.value(statement), u"0x64"_s)
            << "statement " << statement.toStdString() << " ran without the 100 s command time-out";
    }
    EXPECT_EQ(boxes.boxes().size(), 1);
    session.release();
}

// T-SQL takes a literal written '...' in the code page of the database's default collation; Korean survives
// any collation only as a national literal N'...'. Nothing else of a statement changes.
TEST(ServerDialect, KoreanLiteralsAreNational) {
    // Literals without Korean and those already marked N or n stay as they are, a doubled quote
    // does not end a literal, and quotes within [..] or ".." are no literals at all. In THEN'완료'
    // the N belongs to the keyword, so a space goes in before the new prefix; without it the text
    // would read THENN. An unclosed literal is marked as well.
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {u"CASE WHEN a = '0' THEN '야간' ELSE '주간' END AS [주야구분]"_s,
         u"CASE WHEN a = '0' THEN N'야간' ELSE N'주간' END AS [주야구분]"_s},
        {u"WHERE lot_no LIKE '%선진행재고%'"_s, u"WHERE lot_no LIKE N'%선진행재고%'"_s},
        {u"SELECT N'이미', n'작은', 'it''s 한', 'plain', ?"_s, u"SELECT N'이미', n'작은', N'it''s 한', 'plain', ?"_s},
        {u"THEN'완료' ELSE'1'"_s, u"THEN N'완료' ELSE'1'"_s},
        {u"[LOT 'x' 재고], \"열 'y'\""_s, u"[LOT 'x' 재고], \"열 'y'\""_s},
        {u"'미완"_s, u"N'미완"_s},
    };
    const auto dialect = MakeServerDialect(u"MES_TORVANEL"_s);
    for (const auto& c : cases) EXPECT_EQ(dialect->expand(c.text), c.expected) << c.text.toStdString();
    // SQLite has no N'...' literals, so its dialect has to leave the same text alone.
    EXPECT_EQ(MakeSqliteDialect()->expand(cases[0].text), cases[0].text);
}

// Quoted literals holding Korean that the server would read in its own code page rather than as national text.
QStringList PlainKoreanLiterals(const QString& sql) {
    // Pairs the quotes from left to right without regard to doubled ones, so it suits statements
    // that contain none. An unclosed quote ends the search.
    QStringList plain;
    for (qsizetype open = sql.indexOf(u'\''); open >= 0;) {
        const qsizetype close = sql.indexOf(u'\'', open + 1);
        if (close < 0) break;
        const QString literal = sql.mid(open + 1, close - open - 1);
        // U+AC00 to U+D7A3 is the Unicode block of Hangul syllables, 가 to 힣.
        const bool korean = std::any_of(literal.begin(), literal.end(),
                                        [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
        // The test for position 0 comes first because a literal at the very start has no character
        // before it to look at.
        if (korean && (open == 0 || sql[open - 1] != u'N')) plain.append(literal);
        open = sql.indexOf(u'\'', close + 1);
    }
    return plain;
}

TEST(ServerDialect, ScreensStatementsCarryTheirKoreanAsNationalLiterals) {
    const auto dialect = MakeServerDialect(u"MES_TORVANEL"_s);
    const QString list =
        dialect->expand(WorkOrderListQuery(ListVariant::B, ListFilter(), QDate(2024, 5, 10), u"10.0.0.1"_s).text);
    for (const QString& literal : {u"야간"_s, u"주간"_s, u"완료"_s, u"진행중"_s, u"미완료"_s})
        EXPECT_TRUE(list.contains(u"N'"_s + literal + u"'"_s)) << literal.toStdString();
    EXPECT_EQ(PlainKoreanLiterals(list), QStringList());
    // The job's shift caption comes from its stored code now; whatever Korean the job query carries is national.
    EXPECT_EQ(PlainKoreanLiterals(dialect->expand(RunningJob::JobQuery(u"M1"_s, u"J1"_s).text)), QStringList());
    // Shows that the search does find an unmarked literal, without which the empty lists above
    // would prove nothing.
    EXPECT_EQ(PlainKoreanLiterals(u"SELECT '야간', N'주간' FROM T"_s), QStringList({u"야간"_s}));
    EXPECT_TRUE(dialect->expand(LotListQuery(u"F1"_s, u"2024-05-10"_s).text).contains(u"N'%선진행재고%'"_s));
    EXPECT_EQ(dialect->expand(KeptLotListQuery(u"F1"_s, u"2024-05-10"_s).text).count(u"N'%선진행재고%'"_s), 2);
    // The server's own planner needs no hint to gather the listed orders first; no token is left unexpanded.
    EXPECT_FALSE(list.contains(u"MATERIALIZED"_s));
    EXPECT_FALSE(list.contains(u"{"_s));
}

// The text is compared character for character, including the spaces around the database keyword
// and the closing semicolon.
TEST(ServerConnection, StringIsBuiltInTheInstallationsOrder) {
    TerminalConfig config;
    config.IMIP = u"10.1.2.3,1433"_s;
    config.DBUSER = u"mes"_s;
    config.DBPWD = u"pw"_s;
    config.DBNAME = u"MES_TORVANEL"_s;
    EXPECT_EQ(ServerConnectionString(config),
              u"DRIVER={SQL Server};Server=10.1.2.3,1433;UID=mes;PWD=pw; database =MES_TORVANEL;"_s);
}

TEST(ServerConnection, UnreachableServerWarnsWithoutHanging) {
    TempAppFolder app;
    RecordingNotifier boxes;
    TerminalConfig config;
    config.IMIP = u"127.0.0.1,1"_s;  // nothing listens there
    config.DBUSER = u"mes"_s;
    config.DBPWD = u"secret-password"_s;
    config.DBNAME = u"MES_TORVANEL"_s;
    SetConfigForTests(config);
    // The configuration is in place before the session turns to the server, so that the open finds
    // these values.
    DbSession::instance().useServer();

    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(DbOpen());
    EXPECT_LT(waited.elapsed(), 30000);
    ASSERT_EQ(boxes.boxes().size(), 1);
    // Only the beginning is compared, since the cause number that follows comes from the driver.
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith(u"데이타베이스를 OPEN 할수 없습니다.\nCAUSE - "_s));
    EXPECT_FALSE(boxes.boxes()[0].text.contains(u"secret-password"_s));

    // The office learns what the driver said, without the password or the connection string.
    const QString log = QString::fromLocal8Bit(ReadFileBytes(ErrorLogPath(TerminalClock::now())));
    EXPECT_TRUE(log.contains(u"ERR LOCATION : DbOpen / ["_s)) << log.toStdString();
    EXPECT_FALSE(log.contains(u"secret-password"_s)) << log.toStdString();
    EXPECT_FALSE(log.contains(u"UID=mes"_s)) << log.toStdString();
    // The configuration and the session outlive the test, so both are set back to keep the
    // unreachable address from later tests.
    SetConfigForTests(TerminalConfig());
    DbSession::instance().useServer();
}

// An installation whose conf.ini names no server: the open fails at once, and the log says why.
TEST(ServerConnection, NoServerSetWarnsAndLogsWhy) {
    TempAppFolder app;
    RecordingNotifier boxes;
    TerminalConfig config;
    config.DBUSER = u"mes"_s;
    config.DBPWD = u"secret-password"_s;
    config.DBNAME = u"MES_TORVANEL"_s;
    SetConfigForTests(config);
    DbSession::instance().useServer();

    EXPECT_FALSE(DbOpen());
    EXPECT_FALSE(DbSession::instance().hasConnection());
    ASSERT_EQ(boxes.boxes().size(), 1);
    // The box shows the same cause, -1, as for a missing SQLite file. What is really wrong stands
    // only in the log, which names the empty setting.
    EXPECT_EQ(boxes.boxes()[0].text, u"데이타베이스를 OPEN 할수 없습니다.\nCAUSE - -1"_s);
    const QString log = QString::fromLocal8Bit(ReadFileBytes(ErrorLogPath(TerminalClock::now())));
    EXPECT_TRUE(log.contains(u"IMIP of [DB_SETTING] in conf.ini is empty"_s)) << log.toStdString();
    EXPECT_FALSE(log.contains(u"secret-password"_s));
    SetConfigForTests(TerminalConfig());
    DbSession::instance().useServer();
}

}  // namespace

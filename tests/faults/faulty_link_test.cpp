/*
 * Checks the faulty link itself, on which the other fault tests rest: what it records, where it
 * cuts, how it delays, and how a refused connection or a restarted server looks to the client.
 * Statements under test go through run, on a named ODBC connection that passes the link. probes
 * counts rows over the test database's own connection, which bypasses the link and so still shows
 * what the server did after a cut. SetUp only registers the linked connection; each test opens it.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "database/db_transport.h"
#include "faults_support.h"
#include "support/faulty_link.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A plain ODBC connection of the test's own to its database, through the link.
class FaultyLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(OnTestServer()) << "the faults tests run against their own server (--pg-pass)";
        db.sql().exec(u"CREATE TABLE link_probe (x INTEGER)"_s);
        // Nothing connects yet: addDatabase and setDatabaseName only store the settings until a
        // test calls open().
        QSqlDatabase linked = QSqlDatabase::addDatabase(u"QODBC"_s, kName);
        linked.setDatabaseName(PostgresConnectionString(FaultsServer::ThroughLink(db.path(), link)));
    }
    void TearDown() override {
        connection().close();
        // Qt wants no QSqlDatabase copy in use when a connection is removed; connection() returns
        // a temporary that is gone by the end of the line above.
        QSqlDatabase::removeDatabase(kName);
    }

    // The false stops the lookup from opening a closed connection by itself, so a connection is
    // made only where a test calls open().
    static QSqlDatabase connection() { return QSqlDatabase::database(kName, false); }
    // The first value of a statement run through the link; nothing when it failed.
    static std::optional<QVariant> run(const QString& text) {
        QSqlQuery query(connection());
        if (!query.exec(text)) return std::nullopt;
        // An INSERT has no row to give, so its success is a filled optional holding a null
        // QVariant; EXPECT_TRUE(run(...)) therefore asks only whether the statement ran.
        return query.next() ? query.value(0) : QVariant();
    }
    int probes() { return db.sql().scalar(u"SELECT COUNT(*) FROM link_probe"_s).toInt(); }

    static inline const QString kName = u"through_the_link"_s;
    TestDatabase db;
    // Destroyed before db but after TearDown, so the connection running through it is already
    // closed.
    FaultyLink link{FaultsServer::Port()};
};

TEST_F(FaultyLinkTest, CarriesStatementsAndRecordsTheirText) {
    ASSERT_TRUE(connection().open()) << connection().lastError().text().toStdString();
    // Leaves the requests of connecting out of the list, so the SELECT is the only one seen. The
    // count of connections is not reset by it: the one opened above still counts.
    link.mark();
    EXPECT_EQ(run(u"SELECT 41 + 1"_s).value_or(QVariant()).toInt(), 42);
    const QList<FaultyLink::Request> seen = link.requests();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].sql.contains(u"SELECT 41 + 1"_s)) << seen[0].sql.toStdString();
    EXPECT_EQ(link.connectionsTaken(), 1);
}

// The same commit, cut at each of its three points: the commit fails where its answer is lost, and whether it was
// done on the server is where the cut came. The dead link fails the next statement; a new one works.
TEST_F(FaultyLinkTest, EachCutOfACommitShowsWhereItCame) {
    const struct {
        FaultyLink::Cut cut;
        const char* name;
        bool committed;
        bool commitAnswered;
    } cases[] = {
        {FaultyLink::Cut::BeforeRequest, "before the commit", false, false},
        {FaultyLink::Cut::AfterRequest, "commit sent, its answer lost", true, false},
        {FaultyLink::Cut::AfterAnswer, "after the commit's answer", true, true},
    };
    // Rows stay in the table from case to case, so the count runs on: 0 after the commit that
    // never went out, 1 after the one whose answer was lost, 2 after the answered one.
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(connection().open()) << connection().lastError().text().toStdString();
        ASSERT_TRUE(connection().transaction());
        ASSERT_TRUE(run(u"INSERT INTO link_probe VALUES (1)"_s));
        // The INSERT has already gone out, so the next request is the commit: armCut(1) hits it,
        // and requests() holds nothing else.
        link.mark();
        link.armCut(1, c.cut);
        EXPECT_EQ(connection().commit(), c.commitAnswered);
        EXPECT_TRUE(link.cutHappened(2s));
        EXPECT_EQ(link.requests().size(), 1);
        EXPECT_TRUE(link.requests().value(0).sql.contains(u"COMMIT"_s, Qt::CaseInsensitive))
            << link.requests().value(0).sql.toStdString();
        if (c.committed) ++expected;
        EXPECT_EQ(probes(), expected);
        EXPECT_FALSE(run(u"SELECT 1"_s)) << "the link is gone";

        connection().close();
        ASSERT_TRUE(connection().open()) << connection().lastError().text().toStdString();
        EXPECT_EQ(run(u"SELECT 7"_s).value_or(QVariant()).toInt(), 7) << "a new link works";
        // The next case begins with its own open(), on a link whose cut is already spent.
        connection().close();
    }
}

// A statement cut before it goes out, or after the server ran it, fails the same to the client; only the server
// knows the difference.
TEST_F(FaultyLinkTest, AStatementCutAfterItWasSentRanOnTheServer) {
    ASSERT_TRUE(connection().open());
    link.armCut(1, FaultyLink::Cut::AfterRequest);
    EXPECT_FALSE(run(u"INSERT INTO link_probe VALUES (1)"_s));
    // No transaction is open here, so the INSERT stands once the server has run it, though the
    // client saw a failure.
    EXPECT_EQ(probes(), 1) << "autocommitted on the server";
    connection().close();
    ASSERT_TRUE(connection().open());
    link.armCut(1, FaultyLink::Cut::BeforeRequest);
    EXPECT_FALSE(run(u"INSERT INTO link_probe VALUES (1)"_s));
    // Still the one row of the first INSERT; the second never reached the server.
    EXPECT_EQ(probes(), 1);
}

TEST_F(FaultyLinkTest, LagDelaysEveryRoundTripBothWays) {
    ASSERT_TRUE(connection().open());
    link.setLag(20ms);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(run(u"SELECT 1"_s).value_or(QVariant()).toInt(), 1);
    // Only a lower bound is checked, since a slow machine can lengthen the round trip but not
    // shorten it.
    EXPECT_GE(timer.elapsed(), 40) << "20 ms there and 20 ms back";
    link.setLag(0ms);
}

// The bench's lag: each way waits for its own time, and a round trip for both added up.
TEST_F(FaultyLinkTest, EachWayWaitsItsOwnLag) {
    ASSERT_TRUE(connection().open());
    const struct {
        std::chrono::milliseconds towardServer;
        std::chrono::milliseconds towardClient;
        // The sum of the two waits, as in 10 + 25 = 35 for the last case.
        qint64 atLeastMs;
        const char* name;
    } cases[] = {
        {30ms, 0ms, 30, "the request held, its answer not"},
        {0ms, 30ms, 30, "the answer held, its request not"},
        {10ms, 25ms, 35, "both, each its own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        link.setLag(c.towardServer, c.towardClient);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(run(u"SELECT 1"_s).value_or(QVariant()).toInt(), 1);
        EXPECT_GE(timer.elapsed(), c.atLeastMs);
    }
    link.setLag(0ms);
}

TEST_F(FaultyLinkTest, DownRefusesEveryConnectionUntilUp) {
    ASSERT_TRUE(connection().open());
    // Being down does two things, checked in turn: it ends the open connection and turns away new
    // ones.
    link.setDown(true);
    EXPECT_FALSE(run(u"SELECT 1"_s)) << "going down cuts the link there is";
    connection().close();
    EXPECT_FALSE(connection().open());
    link.setDown(false);
    ASSERT_TRUE(connection().open()) << connection().lastError().text().toStdString();
    EXPECT_EQ(run(u"SELECT 1"_s).value_or(QVariant()).toInt(), 1);
}

TEST_F(FaultyLinkTest, ServerRestartEndsTheSessionAndTheNextOneWorks) {
    ASSERT_TRUE(connection().open());
    ASSERT_TRUE(FaultsServer::Restart());
    EXPECT_FALSE(run(u"SELECT 1"_s));
    connection().close();
    ASSERT_TRUE(connection().open()) << connection().lastError().text().toStdString();
    EXPECT_EQ(run(u"SELECT 1"_s).value_or(QVariant()).toInt(), 1);
    // The restart ended every session, the one behind db and probes() included, so the count needs
    // a fresh connection.
    SqlFile after(db.path());
    EXPECT_EQ(after.scalar(u"SELECT COUNT(*) FROM link_probe"_s).toInt(), 0);
}

}  // namespace

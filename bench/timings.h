#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

// A statement as the terminal sent it: the text after the dialect and its bound values.
struct SentStatement {
    QString text;
    QVariantList params;
};

// The measurements of one operator action: the time of every repetition, and the statements and transactions one
// repetition sent.
struct ActionRecord {
    QString name;
    QList<double> ms;
    QList<double> databaseMs;  // of each repetition, the part spent in the database driver
    QList<SentStatement> statements;
    int transactions = 0;     // write transactions begun
    int transactionEnds = 0;  // commits and rollbacks
    int requests = 0;         // what the session sent: round trips
    int sentOnWire = -1;      // requests the connection to a server carried; -1 without one
    int failures = 0;
};

// What one repetition of the action asks of the database and waits for: every statement, and every transaction's
// begin and its commit or rollback.
int RoundTrips(const ActionRecord& action);

// Times operator actions and records what they send to the database (through the session's statement and
// transaction observers, installed while the object lives).
class Timings {
  public:
    Timings();
    ~Timings();
    Timings(const Timings&) = delete;
    Timings& operator=(const Timings&) = delete;

    // Runs `touch` as one repetition of `action`, timed from the touch until the screen is done with it; the
    // statements are kept when `record` (the last repetition's replace earlier ones). A dialog that did not
    // open as planned, or a box the terminal showed, counts as a failure and is printed.
    void measure(const QString& action, bool record, const std::function<void()>& touch);

    // Counts what every action sends to a server as well: `sentSoFar` tells how many requests the connections to
    // it have carried so far.
    void countWire(std::function<qint64()> sentSoFar) { sentSoFar_ = std::move(sentSoFar); }

    const QList<ActionRecord>& actions() const { return actions_; }
    int failures() const;

  private:
    ActionRecord& recordFor(const QString& action);

    QList<ActionRecord> actions_;
    std::function<qint64()> sentSoFar_;
};

// Median and 95th percentile (nearest rank) of a set of times.
double Median(QList<double> values);
double Percentile95(QList<double> values);

/*
 * Times actions and collects what the database session sends meanwhile. The constructor installs
 * observers that write to the recording gRecording points at; measure() sets that pointer around
 * the touch and then moves the results into the action's record. The observers and the pointer are
 * global, so one object should live at a time.
 */
#include "timings.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bench_driver.h"
#include "database/db_session.h"

using namespace Qt::StringLiterals;

namespace {

// What the action under measurement sent so far; null between measurements.
struct Recording {
    QList<SentStatement> statements;
    int transactions = 0;
    int transactionEnds = 0;
    int requests = 0;
};
Recording* gRecording = nullptr;

}  // namespace

// The requests the session sent: statements alone, statements sent together, begins where they go alone, commits.
int RoundTrips(const ActionRecord& action) {
    return action.requests;
}

Timings::Timings() {
    SetStatementObserver([](const QString& text, const QVariantList& params) {
        if (gRecording) gRecording->statements.append({text, params});
    });
    SetRequestObserver([] {
        if (gRecording) ++gRecording->requests;
    });
    SetTransactionObserver([](TransactionStep step) {
        if (!gRecording) return;
        // Commit and rollback both count as an end.
        if (step == TransactionStep::Begin)
            ++gRecording->transactions;
        else
            ++gRecording->transactionEnds;
    });
}

Timings::~Timings() {
    SetStatementObserver(nullptr);
    SetTransactionObserver(nullptr);
    SetRequestObserver(nullptr);
}

// The reference holds until the next new action is appended, which may move the list's records.
ActionRecord& Timings::recordFor(const QString& action) {
    for (ActionRecord& record : actions_)
        if (record.name == action) return record;
    ActionRecord record;
    record.name = action;
    actions_.append(record);
    return actions_.last();
}

void Timings::measure(const QString& action, bool record, const std::function<void()>& touch) {
    // Timers that are due fire now, not inside the measurement.
    BenchDriver::Settle();
    // Problems left from earlier count as a failure of this action, but the repetition still runs.
    const QStringList before = BenchDriver::TakeProblems();
    if (!before.isEmpty()) {
        ++recordFor(action).failures;
        std::fprintf(stderr, "panel-bench: before %s: %s\n", qPrintable(action), qPrintable(before.join(u"; "_s)));
    }
    Recording sent;
    gRecording = &sent;
    // Read outside the timed span, here and after the touch, so the counter's own cost stays out
    // of `elapsed`.
    const qint64 wireBefore = sentSoFar_ ? sentSoFar_() : -1;
    const qint64 databaseBefore = DatabaseNanoseconds();
    QElapsedTimer timer;
    timer.start();
    touch();
    const qint64 elapsed = timer.nsecsElapsed();
    const qint64 inDatabase = DatabaseNanoseconds() - databaseBefore;
    const qint64 wireAfter = sentSoFar_ ? sentSoFar_() : -1;
    // Cleared before settling, so statements sent by late timers are not counted; `sent` is also a
    // local that must not be pointed at after the return.
    gRecording = nullptr;
    BenchDriver::Settle();

    ActionRecord& entry = recordFor(action);
    entry.ms.append(double(elapsed) / 1e6);
    entry.databaseMs.append(double(inDatabase) / 1e6);
    // Times are added for every repetition, while these fields are replaced by the latest recorded
    // one.
    if (record) {
        entry.statements = sent.statements;
        entry.transactions = sent.transactions;
        entry.transactionEnds = sent.transactionEnds;
        entry.requests = sent.requests;
        entry.sentOnWire = wireBefore >= 0 && wireAfter >= 0 ? int(wireAfter - wireBefore) : -1;
    }
    const QStringList problems = BenchDriver::TakeProblems();
    if (problems.isEmpty()) return;
    ++entry.failures;
    std::fprintf(stderr, "panel-bench: %s: %s\n", qPrintable(action), qPrintable(problems.join(u"; "_s)));
}

int Timings::failures() const {
    int total = 0;
    for (const ActionRecord& record : actions_) total += record.failures;
    return total;
}

// Sorts its own copy. 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5; an empty list gives 0.
double Median(QList<double> values) {
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Percentile95(QList<double> values) {
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    // Ranks count from 1, hence the minus one below: 30 values give 28.5, rank 29, index 28, the
    // second largest; 10 values give rank 10, the largest.
    const auto rank = qsizetype(std::ceil(0.95 * double(values.size())));
    return values[std::clamp<qsizetype>(rank - 1, 0, values.size() - 1)];
}

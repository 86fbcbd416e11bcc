#include "timings.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bench_driver.h"
#include "database/db_session.h"

using namespace Qt::StringLiterals;

namespace {

QList<SentStatement>* gRecording = nullptr;

}  // namespace

Timings::Timings() {
    SetStatementObserver([](const QString& text, const QVariantList& params) {
        if (gRecording) gRecording->append({text, params});
    });
}

Timings::~Timings() {
    SetStatementObserver(nullptr);
}

ActionRecord& Timings::recordFor(const QString& action) {
    for (ActionRecord& record : actions_)
        if (record.name == action) return record;
    actions_.append({action, {}, {}, {}, 0});
    return actions_.last();
}

void Timings::measure(const QString& action, bool record, const std::function<void()>& touch) {
    // Timers that are due fire now, not inside the measurement.
    BenchDriver::Settle();
    const QStringList before = BenchDriver::TakeProblems();
    if (!before.isEmpty()) {
        ++recordFor(action).failures;
        std::fprintf(stderr, "panel-bench: before %s: %s\n", qPrintable(action), qPrintable(before.join(u"; "_s)));
    }
    QList<SentStatement> sent;
    gRecording = &sent;
    const qint64 databaseBefore = DatabaseNanoseconds();
    QElapsedTimer timer;
    timer.start();
    touch();
    const qint64 elapsed = timer.nsecsElapsed();
    const qint64 inDatabase = DatabaseNanoseconds() - databaseBefore;
    gRecording = nullptr;
    BenchDriver::Settle();

    ActionRecord& entry = recordFor(action);
    entry.ms.append(double(elapsed) / 1e6);
    entry.databaseMs.append(double(inDatabase) / 1e6);
    if (record) entry.statements = sent;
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

double Median(QList<double> values) {
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Percentile95(QList<double> values) {
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = qsizetype(std::ceil(0.95 * double(values.size())));
    return values[std::clamp<qsizetype>(rank - 1, 0, values.size() - 1)];
}

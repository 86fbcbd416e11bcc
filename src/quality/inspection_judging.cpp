/*
 * Turns the texts of samples and limits into verdicts, keeping no state between calls. NumberOf()
 * decides what counts as a measurement, JudgeSample() compares it with the limits, and JudgeRow()
 * combines three samples. InspectionPasses() looks for the same code that VerdictText() returns
 * for a failed item.
 */
#include "quality/inspection_judging.h"

#include <QRegularExpression>
#include <cmath>

#include "database/tables.h"

using namespace Qt::StringLiterals;

namespace InspectionJudging {

std::optional<double> NumberOf(const QString& text) {
    static const QRegularExpression plainDecimal(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"_s);
    const QString trimmed = text.trimmed();
    if (!plainDecimal.match(trimmed).hasMatch()) return std::nullopt;
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    // Hundreds of digits read as infinity: no measurement, so judged like any other text.
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return number;
}

SampleJudgement JudgeSample(const QString& value, const QString& min, const QString& max) {
    if (const std::optional<double> v = NumberOf(value)) {
        const std::optional<double> low = NumberOf(min);
        const std::optional<double> high = NumberOf(max);
        if (low && high) {
            // The limits themselves pass: with 9.5 to 10.5, a sample of 10.5 passes and 10.6 fails
            // in red.
            const bool fails = *v > *high || *v < *low;
            return {fails, fails};
        }
        // Against a single limit or none the cell keeps its colour: only the item verdict shows the fail.
        if (high) return {*v > *high, false};
        if (low) return {*v < *low, false};
        return {true, false};
    }
    if (value.compare(u"NG"_s, Qt::CaseInsensitive) == 0) return {true, true};
    if (value.isEmpty() || value.compare(u"OK"_s, Qt::CaseInsensitive) == 0 || value == u"양호"_s) return {};
    return {true, true};
}

// The loop goes on after a failure so that each cell gets its colour: 10, 11 and an empty sample
// against 9 to 10.5 fail the item and redden only the second.
RowJudgement JudgeRow(const std::array<QString, 3>& samples, const QString& min, const QString& max) {
    RowJudgement row;
    for (size_t i = 0; i < samples.size(); ++i) {
        const SampleJudgement sample = JudgeSample(samples[i], min, max);
        row.fails = row.fails || sample.fails;
        row.red[i] = sample.fails && sample.red;
    }
    return row;
}

QString VerdictText(const RowJudgement& judgement) {
    return judgement.fails ? Code::ItemFailed : Code::ItemPassed;
}

// An empty list passes.
bool InspectionPasses(const QStringList& itemVerdicts) {
    return !itemVerdicts.contains(Code::ItemFailed);
}

// An empty list counts as complete.
bool InputComplete(const QList<std::array<QString, 3>>& samples) {
    for (const auto& row : samples) {
        for (const QString& sample : row) {
            if (sample.isEmpty()) return false;
        }
    }
    return true;
}

}  // namespace InspectionJudging

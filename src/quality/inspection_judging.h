#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// How the inspection screen judges the samples of an item against the item's limits. The values come from
// the inspection keypad or from a keyboard, so any text must be judged without failing.
namespace InspectionJudging {

// A plain decimal number (optional sign, digits with at most one point), read the same on every terminal
// whatever its locale; surrounding spaces are allowed. Nothing for any other text ("1..2", "1e3", "OK").
std::optional<double> NumberOf(const QString& text);

struct SampleJudgement {
    bool fails = false;
    bool red = false;  // the sample's cell turns red
};

// One sample against the item's lower and upper limit; a limit that is not a number is no limit.
// Samples passing their limits, "OK" (any case), "양호" and empty change nothing.
SampleJudgement JudgeSample(const QString& value, const QString& min, const QString& max);

struct RowJudgement {
    bool fails = false;
    std::array<bool, 3> red{};
};

// The first, middle and last sample of an item: the item fails when any of them fails.
RowJudgement JudgeRow(const std::array<QString, 3>& samples, const QString& min, const QString& max);

// The item verdict the grid shows ("합격" or "불합격").
QString VerdictText(const RowJudgement& judgement);

// The inspection passes when no item shows "불합격".
bool InspectionPasses(const QStringList& itemVerdicts);

// Every item has its first, middle and last sample.
bool InputComplete(const QList<std::array<QString, 3>>& samples);

}  // namespace InspectionJudging

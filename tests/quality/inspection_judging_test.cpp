/*
 * Pins how typed inspection values are judged, from a single sample up to a whole inspection. A
 * sample is held against two limits given as text, the samples of an item combine into one row
 * verdict, and the verdict captions decide whether the inspection passes. The functions are called
 * directly with literal values, so no database or fixture is involved. Failing and turning red are
 * checked as two separate answers throughout.
 */
#include <gtest/gtest.h>

#include "quality/inspection_judging.h"

using namespace Qt::StringLiterals;
using namespace InspectionJudging;

namespace {

TEST(InspectionJudging, SampleAgainstTheItemsLimits) {
    // The limits are text because an unusable limit is a case of its own: with min "abc" and max
    // "0.5", 0.6 is judged by the maximum alone, so it fails but stays black.
    const struct {
        QString value;
        QString min;
        QString max;
        bool fails;
        bool red;
    } cases[] = {
        // Both limits: inclusive, a fail turns the cell red.
        {u"1.0"_s, u"1.0"_s, u"2.0"_s, false, false},
        {u"2.0"_s, u"1.0"_s, u"2.0"_s, false, false},
        {u"2.01"_s, u"1.0"_s, u"2.0"_s, true, true},
        {u"0.99"_s, u"1.0"_s, u"2.0"_s, true, true},
        {u"-0.6"_s, u"-0.5"_s, u"0.5"_s, true, true},
        {u" 1.5 "_s, u"1"_s, u"2"_s, false, false},
        // A single limit: the fail shows only in the item verdict.
        {u"0.4"_s, u""_s, u"0.5"_s, false, false},
        {u"0.6"_s, u""_s, u"0.5"_s, true, false},
        {u"2"_s, u"3"_s, u""_s, true, false},
        {u"3"_s, u"3"_s, u""_s, false, false},
        // Limits that are not numbers are no limits; a measurement without limits fails.
        {u"5"_s, u""_s, u""_s, true, false},
        {u"5"_s, u"-"_s, u"-"_s, true, false},
        {u"0.6"_s, u"abc"_s, u"0.5"_s, true, false},
        // Words.
        {u"OK"_s, u""_s, u""_s, false, false},
        {u"ok"_s, u"1"_s, u"2"_s, false, false},
        {u"양호"_s, u""_s, u""_s, false, false},
        {u""_s, u"1"_s, u"2"_s, false, false},
        {u"NG"_s, u""_s, u""_s, true, true},
        {u"ng"_s, u"1"_s, u"2"_s, true, true},
        // Anything else typed from a keyboard fails as text.
        {u"1..2"_s, u"1"_s, u"2"_s, true, true},
        {u"1e0"_s, u"0"_s, u"2"_s, true, true},
        {u"1,5"_s, u"1"_s, u"2"_s, true, true},
        {u"inf"_s, u""_s, u""_s, true, true},
        {u"nan"_s, u"1"_s, u"2"_s, true, true},
        {u" OK"_s, u""_s, u""_s, true, true},
        {u"불량"_s, u""_s, u""_s, true, true},
        {QString(400, u'9'), u"1"_s, u"2"_s, true, true},
    };
    for (const auto& c : cases) {
        const SampleJudgement judgement = JudgeSample(c.value, c.min, c.max);
        // All cases share these two checks, so the message has to name the value and its limits to
        // show which case broke.
        EXPECT_EQ(judgement.fails, c.fails)
            << c.value.toStdString() << " in " << c.min.toStdString() << ".." << c.max.toStdString();
        EXPECT_EQ(judgement.red, c.red) << c.value.toStdString() << " in " << c.min.toStdString() << ".."
                                        << c.max.toStdString();
    }
}

TEST(InspectionJudging, PlainDecimalsAreNumbersWhateverTheLocale) {
    // Exact comparison works here because 1.5, 0.5, 2 and 7 have exact binary forms; a value such
    // as 0.1 would depend on rounding.
    EXPECT_EQ(NumberOf(u"1.5"_s), 1.5);
    EXPECT_EQ(NumberOf(u"-0.5"_s), -0.5);
    EXPECT_EQ(NumberOf(u"+2"_s), 2.0);
    EXPECT_EQ(NumberOf(u".5"_s), 0.5);
    EXPECT_EQ(NumberOf(u"7."_s), 7.0);
    // The Arabic-Indic digit shows that only ASCII digits count, and "0x10" that hexadecimal is
    // not read.
    for (const QString& text : {u""_s, u"."_s, u"-"_s, u"1..2"_s, u"1.2.3"_s, u"1 2"_s, u"١"_s, u"0x10"_s})
        EXPECT_EQ(NumberOf(text), std::nullopt) << text.toStdString();
}

TEST(InspectionJudging, AnItemFailsWhenAnySampleFails) {
    const RowJudgement firstFails = JudgeRow({u"2.5"_s, u"1.5"_s, u""_s}, u"1"_s, u"2"_s);
    EXPECT_TRUE(firstFails.fails);
    EXPECT_EQ(firstFails.red, (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(VerdictText(firstFails), u"불합격"_s);

    // The row fails through its last sample alone. With only a maximum no cell turns red, so the
    // verdict cannot be worked out from the red flags.
    const RowJudgement lastFailsBlack = JudgeRow({u"0.1"_s, u"0.2"_s, u"0.7"_s}, u""_s, u"0.5"_s);
    EXPECT_TRUE(lastFailsBlack.fails);
    EXPECT_EQ(lastFailsBlack.red, (std::array<bool, 3>{false, false, false}));

    const RowJudgement allPass = JudgeRow({u"OK"_s, u"양호"_s, u""_s}, u"-"_s, u"-"_s);
    EXPECT_FALSE(allPass.fails);
    EXPECT_EQ(VerdictText(allPass), u"합격"_s);
}

TEST(InspectionJudging, OverallVerdictAndInputComplete) {
    // An empty verdict does not count against the inspection, and neither does an empty list.
    EXPECT_TRUE(InspectionPasses({u"합격"_s, u""_s, u"합격"_s}));
    EXPECT_TRUE(InspectionPasses({}));
    EXPECT_FALSE(InspectionPasses({u"합격"_s, u"불합격"_s}));

    // Only emptiness matters: "NG" and "x" count as entered, while one empty cell in the second
    // row makes the input incomplete.
    EXPECT_TRUE(InputComplete({{u"1"_s, u"OK"_s, u"2"_s}, {u"NG"_s, u"x"_s, u"0"_s}}));
    EXPECT_FALSE(InputComplete({{u"1"_s, u"OK"_s, u"2"_s}, {u"NG"_s, u""_s, u"0"_s}}));
}

}  // namespace

/*
 * Checks how ShareColumnWidths divides a grid's width among its columns. Each case gives design
 * widths, needs and least widths and compares the result with hand-worked pixels. A second test
 * looks only at the total, on widths that do not divide evenly.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "grid/column_sharing.h"

namespace {

int Sum(const QList<int>& widths) {
    return std::accumulate(widths.begin(), widths.end(), 0);
}

// Design widths of a list's columns (numbers, codes and names) on grids narrower and wider than the design.
TEST(ColumnSharing, ColumnsShareTheWholeWidthAndNumbersComeFirst) {
    // In the third case 400 pixels first give the design widths 100, 200 and 100. The number lacks
    // 50; the others can give 160 (down to the least 40) and 100, so they give about 31 and 19,
    // leaving 169 and 81.
    const struct {
        const char* what;
        QList<ColumnShare> columns;
        int available;
        QList<int> expected;
    } cases[] = {
        {"wider than the design: every column grows in proportion",
         {{.design = 100}, {.design = 200, .givesWay = true, .least = 40}, {.design = 100}},
         800,
         {200, 400, 200}},
        {"a number needing more than its share takes it from the columns that need less",
         {{.design = 100, .needed = 150}, {.design = 200, .givesWay = true, .least = 40}, {.design = 100}},
         400,
         {150, 169, 81}},
        {"two names give in proportion to what they can give",
         {{.design = 100, .needed = 200},
          {.design = 100, .givesWay = true, .least = 50},
          {.design = 200, .givesWay = true, .least = 50}},
         400,
         {200, 75, 125}},
        {"not all fit: the number gets its need, the names share the rest by theirs",
         {{.design = 100, .needed = 150},
          {.design = 100, .needed = 200, .givesWay = true, .least = 50},
          {.design = 100, .needed = 100, .givesWay = true, .least = 50}},
         300,
         {150, 88, 62}},
        {"names at their least: the whole columns share what is left",
         {{.design = 100, .needed = 300},
          {.design = 100, .givesWay = true, .least = 80},
          {.design = 100, .needed = 300}},
         300,
         {110, 80, 110}},
        {"without names the numbers keep at least their share",
         {{.design = 100, .needed = 500}, {.design = 100, .needed = 500}},
         200,
         {100, 100}},
        {"nothing to share: the design widths, widened for what they hold",
         {{.design = 100, .needed = 120}, {.design = 50}},
         0,
         {120, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<int> widths = ShareColumnWidths(c.columns, c.available);
        ASSERT_EQ(widths.size(), c.expected.size());
        for (int i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], c.expected[i], 1) << "column " << i;
        // With nothing to share the widths come from the design and the needs, here 120 + 50 =
        // 170, so a sum equal to the available 0 cannot be asked for.
        if (c.available > 0) {
            EXPECT_EQ(Sum(widths), c.available);
        }
    }
}

// The pixels left by rounding go to columns, so that no blank strip is left at the right.
TEST(ColumnSharing, RoundingLeavesNoPixelBlank) {
    // Design widths 7 to 17 add up to 132, so 97 shrinks the columns and the other totals grow
    // them. 7 * 97 / 132 is about 5.14, a fraction that has to be rounded somewhere without
    // changing the sum.
    QList<ColumnShare> columns;
    for (int i = 0; i < 11; ++i) columns.append({.design = 7 + i, .givesWay = i % 3 == 0, .least = 5});
    for (int available : {97, 1000, 1019, 1913}) EXPECT_EQ(Sum(ShareColumnWidths(columns, available)), available);
}

}  // namespace

// Thinning a trace per pixel column keeps what the column's pixels show.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "utilities/analyzer/column_thinner.h"

namespace vessari {
namespace {

// Feeds the points in order to a thinner spanning [from, to] split into the given number of
// columns. With 0..10 and 10 columns, each column is one unit wide.
std::vector<TracePoint> thinned(double from, double to, int columns, const std::vector<TracePoint>& points) {
    ColumnThinner t;
    t.reset(from, to, columns);
    for (const TracePoint& p : points) t.add(p);
    return t.points();
}

// In "one column", every x lies in column 0, so (0.3, 4) is dropped as neither first, last, lowest
// nor highest. In "flat", the lowest and highest coincide with the ends.
TEST(ColumnThinner, KeepsTheFirstLowestHighestAndLastOfAColumnInTheirOrder) {
    struct Case {
        const char* name;
        std::vector<TracePoint> in;
        std::vector<TracePoint> out;
    };
    const std::vector<Case> cases = {
        {"one column", {{0, 5}, {0.1, 9}, {0.2, 1}, {0.3, 4}, {0.4, 3}}, {{0, 5}, {0.1, 9}, {0.2, 1}, {0.4, 3}}},
        {"flat", {{0, 7}, {0.2, 7}, {0.4, 7}, {0.6, 7}}, {{0, 7}, {0.6, 7}}},
        {"low before high", {{0, 5}, {0.2, 1}, {0.4, 9}, {0.6, 5}}, {{0, 5}, {0.2, 1}, {0.4, 9}, {0.6, 5}}},
        {"one point a column", {{0, 1}, {1, 2}, {2, 3}}, {{0, 1}, {1, 2}, {2, 3}}},
        {"left and right of the span share a column each",
         {{-3, 1}, {-2, 8}, {-1, 2}, {0, 5}, {10, 4}, {11, 9}, {12, 4}},
         {{-3, 1}, {-2, 8}, {-1, 2}, {0, 5}, {10, 4}, {11, 9}, {12, 4}}},
        {"left of the span thinned", {{-4, 1}, {-3, 1}, {-2, 1}, {-1, 1}, {0, 5}}, {{-4, 1}, {-1, 1}, {0, 5}}},
        {"a trace going back starts a new run", {{0, 1}, {5, 2}, {0.5, 3}}, {{0, 1}, {5, 2}, {0.5, 3}}},
    };
    // Points left of 0 share one column and points right of 10 share another, as the "left of the
    // span" cases show.
    for (const Case& c : cases) EXPECT_EQ(thinned(0, 10, 10, c.in), c.out) << c.name;
}

// The seed is fixed, so the 20000 points, spaced 0.05 apart over 0 to 1000, are the same on every
// run.
TEST(ColumnThinner, EachColumnReachesWhatAllItsPointsReachAndJoinsTheSamePoints) {
    std::mt19937 random(7);
    std::vector<TracePoint> points;
    for (int i = 0; i < 20000; ++i) points.push_back({i * 0.05, static_cast<double>(random() % 64)});
    const int columns = 97;
    const auto out = thinned(0, 1000, columns, points);
    // Each column keeps at most its first, lowest, highest and last point, so 97 columns give at
    // most 388 points.
    EXPECT_LE(out.size(), 4u * columns);
    struct Reach {
        // These start values lie outside the 0 to 63 range of every y, so the first point in a
        // column always replaces both.
        double low = 1e9, high = -1e9;
        TracePoint first, last;
        bool any = false;
    };
    const auto reach = [&](const std::vector<TracePoint>& ps) {
        std::map<int, Reach> r;
        for (const TracePoint& p : ps) {
            // This buckets by x divided by the column width 1000 / 97. It matches the thinner's
            // columns only because both use the same equal split from 0.
            Reach& c = r[static_cast<int>(p.x / (1000.0 / columns))];
            if (!c.any) c.first = p;
            c.any = true;
            c.last = p;
            c.low = std::min(c.low, p.y);
            c.high = std::max(c.high, p.y);
        }
        return r;
    };
    const auto all = reach(points);
    const auto kept = reach(out);
    // Equal counts mean no column lost all of its points.
    ASSERT_EQ(all.size(), kept.size());
    for (const auto& [column, r] : all) {
        const Reach& k = kept.at(column);
        EXPECT_EQ(k.low, r.low) << column;
        EXPECT_EQ(k.high, r.high) << column;
        EXPECT_EQ(k.first, r.first) << column;
        EXPECT_EQ(k.last, r.last) << column;
    }
}

}  // namespace
}  // namespace vessari

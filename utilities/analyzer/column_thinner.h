// Thinning a trace to what its pixels show: of each pixel column, the first, lowest, highest and last point.
#pragma once

#include <cstdint>
#include <vector>

namespace vessari {

struct TracePoint {
    double x = 0;
    double y = 0;
    bool operator==(const TracePoint&) const = default;
};

// Points are added in their order along the trace. Each run of points in one pixel column keeps its
// first, lowest, highest and last point, in that run's order: drawn as a line they reach every pixel the
// whole run reaches, and the lines between columns join the same points. Points left of the span share
// one column, and those right of it another, so the lines into the span stay as they were.
class ColumnThinner {
public:
    // The span [from, to] drawn over `columns` pixel columns; forgets every point.
    void reset(double from, double to, int columns);
    void add(TracePoint p);
    const std::vector<TracePoint>& points() const { return m_points; }

private:
    struct Kept {
        TracePoint point;
        std::uint64_t order = 0;
    };
    std::int64_t columnOf(double x) const;
    void rewriteRun();

    double m_from = 0;
    double m_perColumn = 1;
    std::int64_t m_columns = 1;
    std::vector<TracePoint> m_points;
    bool m_open = false;
    std::int64_t m_column = 0;
    std::size_t m_runStart = 0;
    std::uint64_t m_order = 0;
    Kept m_first, m_low, m_high, m_last;
};

}  // namespace vessari

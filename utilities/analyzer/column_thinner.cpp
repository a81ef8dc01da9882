// Thinning a trace per pixel column.
#include "utilities/analyzer/column_thinner.h"

#include <algorithm>
#include <cmath>

namespace vessari {

// Fewer than one column becomes one, and an empty or reversed span gets a width of 1 per column,
// so columnOf never divides by zero.
void ColumnThinner::reset(double from, double to, int columns) {
    m_columns = std::max(columns, 1);
    m_from = from;
    m_perColumn = to > from ? (to - from) / static_cast<double>(m_columns) : 1;
    m_points.clear();
    m_open = false;
    m_order = 0;
}

// e.g. from 0 with 2.5 per column: x = 6 gives floor(2.4) = 2, any x left of the span gives -1,
// and any x at or past its end gives m_columns.
std::int64_t ColumnThinner::columnOf(double x) const {
    const double at = std::floor((x - m_from) / m_perColumn);
    if (!(at >= 0)) return -1;  // NaN too
    return at >= static_cast<double>(m_columns) ? m_columns : static_cast<std::int64_t>(at);
}

// A point in a new column starts a run at m_runStart; the strict comparisons keep the earlier
// point when y values tie.
void ColumnThinner::add(TracePoint p) {
    const Kept kept{p, m_order++};
    const std::int64_t column = columnOf(p.x);
    if (!m_open || column != m_column) {
        m_open = true;
        m_column = column;
        m_runStart = m_points.size();
        m_first = m_low = m_high = m_last = kept;
        m_points.push_back(p);
        return;
    }
    m_last = kept;
    if (p.y < m_low.point.y) m_low = kept;
    if (p.y > m_high.point.y) m_high = kept;
    rewriteRun();
}

// Sorting by order restores trace order, and one point holding two roles is pushed once; e.g. y
// values 5, 9, 1 give first 5, high 9, and 1 as both low and last, so the run is 5, 9, 1.
void ColumnThinner::rewriteRun() {
    Kept run[4] = {m_first, m_low, m_high, m_last};
    std::sort(std::begin(run), std::end(run), [](const Kept& a, const Kept& b) { return a.order < b.order; });
    m_points.resize(m_runStart);
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0 && run[i].order == run[i - 1].order) continue;
        m_points.push_back(run[i].point);
    }
}

}  // namespace vessari

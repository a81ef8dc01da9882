// The chart's series, axes and units.
#include "utilities/analyzer/ui/analyzer_chart.h"

#include <cmath>

namespace vessari {
namespace {

// dBm labels show the axis value less 140.
constexpr double kDbmOffset = -140;

}  // namespace

// The view is parented to the widget, the chart to the view, and the axes, series and legend hang
// off the chart or view, so this class deletes none of them. Each of the 26 series is tied to both
// axes, and only the first 13 (the live traces) start drawn.
AnalyzerChart::AnalyzerChart(QWidget* parent)
    : m_view(new QChartView(parent)), m_chart(new QChart), m_bottom(new QValueAxis), m_left(new QValueAxis) {
    m_view->setObjectName("Chart1");
    m_view->setChart(m_chart);
    m_legend = new ChartLegend(m_view, m_chart, kSeries);
    m_view->setRubberBand(QChartView::RectangleRubberBand);
    m_chart->addAxis(m_bottom, Qt::AlignBottom);
    m_chart->addAxis(m_left, Qt::AlignLeft);
    m_bottom->setLabelFormat("%.0f");
    m_left->setLabelFormat("%.0f");
    for (int i = 0; i < kSeries; ++i) {
        auto* s = new QLineSeries;
        s->setObjectName(QString("Series%1").arg(i));
        m_chart->addSeries(s);
        s->attachAxis(m_bottom);
        s->attachAxis(m_left);
        m_series[static_cast<std::size_t>(i)] = s;
        setActive(i, i < kHistoryOffset);
    }
    // Both watches thin every trace again, because the thinner's columns depend on the visible
    // time span and on the plot's pixel width. The lambdas capture this, so the destructor cuts
    // both connections while the chart may live on.
    m_rangeWatch = QObject::connect(m_bottom, &QValueAxis::rangeChanged, m_chart, [this] { rethinAll(); });
    m_plotWatch = QObject::connect(m_chart, &QChart::plotAreaChanged, m_chart, [this] { rethinAll(); });
    rethinAll();
}

AnalyzerChart::~AnalyzerChart() {
    QObject::disconnect(m_rangeWatch);
    QObject::disconnect(m_plotWatch);
}

// Rounds the plot width up to whole pixel columns, so 812.3 px gives 813.
int AnalyzerChart::columns() const {
    // Before the chart is laid out: as many as a wide screen has.
    const double width = m_chart->plotArea().width();
    return width >= 1 ? static_cast<int>(std::ceil(width)) : 2000;
}

// Resets the trace's thinner to the current span and column count, feeds it every kept raw point
// again and replaces the drawn series.
void AnalyzerChart::rethin(int index) {
    ColumnThinner& t = m_thinned[static_cast<std::size_t>(index)];
    t.reset(m_bottom->min(), m_bottom->max(), columns());
    for (const QPointF& p : m_raw[static_cast<std::size_t>(index)]) t.add({p.x(), p.y()});
    redraw(index);
}

void AnalyzerChart::rethinAll() {
    for (int i = 0; i < kSeries; ++i) {
        // Skips any slot whose series is not set.
        if (m_series[static_cast<std::size_t>(i)]) rethin(i);
    }
}

void AnalyzerChart::setTitle(int index, const QString& title) {
    series(index)->setName(title);
    m_legend->setTitle(index, title);
}

void AnalyzerChart::setColour(int index, const QColor& colour) {
    series(index)->setColor(colour);
    m_legend->setColour(index, colour);
}

void AnalyzerChart::setLegend(int index, bool shown) {
    m_legend->setShown(index, shown);
}

bool AnalyzerChart::legendShown(int index) const {
    return m_legend->shown(index);
}

void AnalyzerChart::setActive(int index, bool active) {
    // The legend keeps its own choice: the history view lists both series of a channel, one drawn at a time.
    series(index)->setVisible(active);
}

bool AnalyzerChart::active(int index) const {
    return m_series[static_cast<std::size_t>(index)]->isVisible();
}

// Maps a raw level to its drawn height. In dBm a raw 40 is drawn at 40 × 1.5 − 140 = −80; in RSSI
// units it stays at 40.
QPointF AnalyzerChart::shown(const TracePoint& raw) const {
    return {raw.x, raw.y * multiplier() + (m_dbm ? kDbmOffset : 0)};
}

void AnalyzerChart::clear(int index) {
    m_raw[static_cast<std::size_t>(index)].clear();
    // The emptied thinner takes the current span at once, so points appended next fall into the
    // columns now on screen.
    m_thinned[static_cast<std::size_t>(index)].reset(m_bottom->min(), m_bottom->max(), columns());
    series(index)->clear();
}

void AnalyzerChart::clearAll() {
    for (int i = 0; i < kSeries; ++i) clear(i);
}

void AnalyzerChart::append(int index, const std::vector<QPointF>& raw) {
    if (raw.empty()) return;
    // The raw points are all kept for a later rethin, while the thinner takes only the new ones.
    auto& kept = m_raw[static_cast<std::size_t>(index)];
    kept.insert(kept.end(), raw.begin(), raw.end());
    ColumnThinner& t = m_thinned[static_cast<std::size_t>(index)];
    for (const QPointF& p : raw) t.add({p.x(), p.y()});
    // One change of the series for all the points (a series redraws itself whole on every change).
    redraw(index);
}

void AnalyzerChart::redraw(int index) {
    const auto& thinned = m_thinned[static_cast<std::size_t>(index)].points();
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(thinned.size()));
    for (const TracePoint& p : thinned) points.append(shown(p));
    series(index)->replace(points);
}

void AnalyzerChart::setUnits(bool dbm, const QString& leftTitle) {
    undoZoom();
    m_dbm = dbm;
    m_left->setTitleText(leftTitle);
    // In dBm the level range 0..105 puts the axis at −140..−35; in RSSI units the axis is 0..70.
    // Only a redraw follows: thinning works on raw values, so only the drawn heights change.
    setLeftRange(0, dbm ? 105 : 70);
    for (int i = 0; i < kSeries; ++i) redraw(i);
}

void AnalyzerChart::setBottomRange(double min, double max) {
    m_bottom->setRange(min, max);
}

void AnalyzerChart::setLeftRange(double min, double max) {
    // Takes values before the label offset: setLeftRange(0, 105) in dBm sets the axis to
    // −140..−35.
    const double offset = m_dbm ? kDbmOffset : 0;
    m_left->setRange(min + offset, max + offset);
}

double AnalyzerChart::leftMin() const {
    // leftMin and leftMax undo the offset, so they round-trip with setLeftRange.
    return m_left->min() - (m_dbm ? kDbmOffset : 0);
}

double AnalyzerChart::leftMax() const {
    return m_left->max() - (m_dbm ? kDbmOffset : 0);
}

void AnalyzerChart::undoZoom() {
    if (m_chart->isZoomed()) m_chart->zoomReset();
}

}  // namespace vessari

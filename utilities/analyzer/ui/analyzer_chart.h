// Wavrek's chart: 26 line series (the live traces of channels 1-13, then their history overviews), the
// level and time axes, and the two level units. Points are kept as raw levels and drawn in the units, thinned
// to what the pixels of the visible span show: new points cost only their own column, and a whole trace is
// thinned again only when the span, the plot or the units change.
#pragma once

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPointF>
#include <QValueAxis>

#include <array>
#include <vector>

#include "utilities/analyzer/column_thinner.h"
#include "utilities/analyzer/ui/chart_legend.h"

namespace vessari {

class AnalyzerChart {
public:
    static constexpr int kSeries = 26;
    static constexpr int kHistoryOffset = 13;

    explicit AnalyzerChart(QWidget* parent);
    // The view and its chart belong to the parent widget and may outlive this.
    ~AnalyzerChart();
    AnalyzerChart(const AnalyzerChart&) = delete;
    AnalyzerChart& operator=(const AnalyzerChart&) = delete;

    QChartView* view() { return m_view; }
    QChart* chart() { return m_chart; }
    QValueAxis* bottomAxis() { return m_bottom; }
    QValueAxis* leftAxis() { return m_left; }
    QLineSeries* series(int index) { return m_series[static_cast<std::size_t>(index)]; }
    ChartLegend* legend() { return m_legend; }

    void setTitle(int index, const QString& title);
    void setColour(int index, const QColor& colour);
    void setLegend(int index, bool shown);
    bool legendShown(int index) const;
    // An inactive series is not drawn.
    void setActive(int index, bool active);
    bool active(int index) const;

    void clear(int index);
    void clearAll();
    void append(int index, const std::vector<QPointF>& raw);
    const std::vector<QPointF>& rawPoints(int index) const { return m_raw[static_cast<std::size_t>(index)]; }

    // dBm: y x 1.5 drawn against labels of the value - 140; RSSI units: y as it is.
    void setUnits(bool dbm, const QString& leftTitle);
    bool dbm() const { return m_dbm; }
    double multiplier() const { return m_dbm ? 1.5 : 1.0; }

    void setBottomRange(double min, double max);
    // The left axis in the units' own values (before the dBm label offset).
    void setLeftRange(double min, double max);
    double leftMin() const;
    double leftMax() const;

    bool zoomed() const { return m_chart->isZoomed(); }
    void undoZoom();

private:
    QPointF shown(const TracePoint& raw) const;
    void redraw(int index);
    void rethin(int index);
    void rethinAll();
    int columns() const;

    QChartView* m_view;
    QChart* m_chart;
    QValueAxis* m_bottom;
    QValueAxis* m_left;
    ChartLegend* m_legend;
    std::array<QLineSeries*, kSeries> m_series{};
    std::array<std::vector<QPointF>, kSeries> m_raw;
    std::array<ColumnThinner, kSeries> m_thinned;
    QMetaObject::Connection m_rangeWatch;
    QMetaObject::Connection m_plotWatch;
    bool m_dbm = true;
};

}  // namespace vessari

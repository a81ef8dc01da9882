// The chart area shown when the chart module cannot be loaded: a plain panel that draws nothing.
#pragma once

#include "platform/qt/chart_area.h"

namespace vessari {

class BlankChartArea final : public ChartArea {
public:
    explicit BlankChartArea(QWidget* parent = nullptr);

    int addSeries(SeriesKind) override { return m_count++; }
    int addBand(const QColor&) override { return m_count++; }
    void setSeriesPen(int, const QPen&) override {}
    void setMarkerSize(int, double) override {}
    void setPoints(int, const QList<QPointF>&) override {}
    void appendPoint(int, const QPointF&) override {}
    void removePoint(int, int) override {}
    QList<QPointF> points(int) const override { return {}; }
    void setBandEdges(int, const QList<QPointF>&, const QList<QPointF>&) override {}
    void setAxisRange(Qt::Orientation, double, double) override {}
    double axisMin(Qt::Orientation) const override { return 0; }
    double axisMax(Qt::Orientation) const override { return 0; }
    void setAxisTitle(Qt::Orientation, const QString&) override {}
    QString axisTitle(Qt::Orientation) const override { return {}; }
    void setAxisLabelsVisible(Qt::Orientation, bool) override {}
    void setTitle(const QString&) override {}
    QWidget* canvas() const override { return const_cast<BlankChartArea*>(this); }
    // Nothing is drawn anywhere.
    QPointF pixelOf(const QPointF&) const override { return {-1, -1}; }
    QPointF valueAt(const QPoint&) const override { return {}; }
    void setBackgroundPicture(const QImage&) override {}
    const QImage& backgroundPicture() const override { return m_none; }
    void setOverlay(Overlay) override {}
    void redraw() override {}
    QImage image() override;
    // The failure to load the charts has been reported; there is nothing to print.
    bool print(QWidget*, QPrinter*) override { return false; }

private:
    int m_count = 0;
    QImage m_none;
};

}  // namespace vessari

// The chart area drawn with Qt Charts, printed with Qt's print dialog.
#pragma once

#include <QAbstractSeries>

#include <memory>
#include <vector>

#include "platform/qt/chart_area.h"

// Forward declarations are enough here because the members below hold only pointers to these Qt
// Charts types.
class QAreaSeries;
class QChart;
class QValueAxis;
class QXYSeries;

namespace vessari {

class ChartView;

// Being final, each ChartArea override declared here is the last one; nothing can derive from this
// class to change it.
class QtChartArea final : public ChartArea {
public:
    explicit QtChartArea(QWidget* parent = nullptr);
    ~QtChartArea() override;

    int addSeries(SeriesKind kind) override;
    int addBand(const QColor& fill) override;
    void setSeriesPen(int series, const QPen& pen) override;
    void setMarkerSize(int series, double size) override;
    void setPoints(int series, const QList<QPointF>& points) override;
    void appendPoint(int series, const QPointF& point) override;
    void removePoint(int series, int index) override;
    QList<QPointF> points(int series) const override;
    void setBandEdges(int band, const QList<QPointF>& upper, const QList<QPointF>& lower) override;
    void setAxisRange(Qt::Orientation axis, double min, double max) override;
    double axisMin(Qt::Orientation axis) const override;
    double axisMax(Qt::Orientation axis) const override;
    void setAxisTitle(Qt::Orientation axis, const QString& title) override;
    QString axisTitle(Qt::Orientation axis) const override;
    void setAxisLabelsVisible(Qt::Orientation axis, bool visible) override;
    void setTitle(const QString& title) override;
    QWidget* canvas() const override;
    QPointF pixelOf(const QPointF& value) const override;
    QPointF valueAt(const QPoint& pixel) const override;
    void setBackgroundPicture(const QImage& picture) override;
    const QImage& backgroundPicture() const override;
    void setOverlay(Overlay overlay) override;
    void redraw() override;
    QImage image() override;
    bool print(QWidget* dialogParent, QPrinter* printer) override;

private:
    void attach(QAbstractSeries* series);
    void fitValueTicks(const QRectF& plotArea);
    // These private helpers take the same int series number or orientation as the public calls,
    // and give back the XY series, the area band or the value axis that it names.
    QXYSeries* xy(int series) const;
    QAreaSeries* band(int series) const;
    QValueAxis* axis(Qt::Orientation orientation) const;

    QChart* m_chart = nullptr;
    QValueAxis* m_axisX = nullptr;
    QValueAxis* m_axisY = nullptr;
    ChartView* m_view = nullptr;
    // Series of every kind share this one vector through their common base QAbstractSeries, which
    // both QXYSeries and QAreaSeries derive from.
    std::vector<QAbstractSeries*> m_series;
    // This printer is owned here and deleted with the chart area; print() also accepts a QPrinter*
    // from its caller.
    std::unique_ptr<QPrinter> m_ownPrinter;
};

}  // namespace vessari

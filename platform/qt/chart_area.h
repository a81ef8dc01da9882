// A chart in a widget: line and scatter series and filled bands on two value axes. The charts are drawn by
// a module loaded on first use (see ChartModule), so the chart and printing libraries stay out of start-up.
#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>

class QColor;
class QPainter;
class QPen;
class QPrinter;

namespace vessari {

class ChartArea : public QWidget {
public:
    enum class SeriesKind { Line, Scatter };
    using Overlay = std::function<void(QPainter&)>;

    using QWidget::QWidget;

    // Series and bands share one numbering, in the order they are added; later ones are drawn on top.
    virtual int addSeries(SeriesKind kind) = 0;
    // A band filled between an upper and a lower edge (see setBandEdges), without an outline.
    virtual int addBand(const QColor& fill) = 0;
    virtual void setSeriesPen(int series, const QPen& pen) = 0;
    virtual void setMarkerSize(int series, double size) = 0;

    virtual void setPoints(int series, const QList<QPointF>& points) = 0;
    virtual void appendPoint(int series, const QPointF& point) = 0;
    virtual void removePoint(int series, int index) = 0;
    // A band's points are those of its upper edge.
    virtual QList<QPointF> points(int series) const = 0;
    virtual void setBandEdges(int band, const QList<QPointF>& upper, const QList<QPointF>& lower) = 0;

    virtual void setAxisRange(Qt::Orientation axis, double min, double max) = 0;
    virtual double axisMin(Qt::Orientation axis) const = 0;
    virtual double axisMax(Qt::Orientation axis) const = 0;
    virtual void setAxisTitle(Qt::Orientation axis, const QString& title) = 0;
    virtual QString axisTitle(Qt::Orientation axis) const = 0;
    virtual void setAxisLabelsVisible(Qt::Orientation axis, bool visible) = 0;
    virtual void setTitle(const QString& title) = 0;

    // The widget the chart is drawn on: it gets the mouse, and pixels are counted in it.
    virtual QWidget* canvas() const = 0;
    // The pixel of a value on the axes, and the value at a pixel.
    virtual QPointF pixelOf(const QPointF& value) const = 0;
    virtual QPointF valueAt(const QPoint& pixel) const = 0;

    // Drawn under the plot area, scaled to it; a null picture leaves the area plain.
    virtual void setBackgroundPicture(const QImage& picture) = 0;
    virtual const QImage& backgroundPicture() const = 0;
    // Painted in pixels after the chart: on the screen, in images and in prints.
    virtual void setOverlay(Overlay overlay) = 0;
    virtual void redraw() = 0;

    // The chart as it is shown.
    virtual QImage image() = 0;
    // Asks with the print dialog over `dialogParent`, then draws the chart over the page again at the
    // printer's resolution. Without a printer a high-resolution one of the chart's own is used (and kept,
    // with what the user chose). False when nothing was printed.
    virtual bool print(QWidget* dialogParent, QPrinter* printer) = 0;
};

}  // namespace vessari

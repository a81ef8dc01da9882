// The chart area drawn with Qt Charts.
#include "platform/qt/chart_module/qt_chart_area.h"

#include <QAreaSeries>
#include <QChart>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScatterSeries>
#include <QValueAxis>

#include "platform/qt/chart_module/chart_view.h"

namespace vessari {

QtChartArea::QtChartArea(QWidget* parent) : ChartArea(parent) {
    // The chart is made without a parent; the view made below takes ownership of it, and the chart
    // owns the axes added to it.
    m_chart = new QChart;
    m_chart->legend()->hide();
    // Qt's default margins take some 40 pixels of every side pair; the link quality tab's chart is little
    // more than a hundred high, and its value labels were elided to "..." for want of room (see also
    // fitValueTicks).
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_axisX = new QValueAxis;
    m_axisY = new QValueAxis;
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    // Every change of the plot area's size refits the value axis's tick count to the new height.
    connect(m_chart, &QChart::plotAreaChanged, this, &QtChartArea::fitValueTicks);
    m_view = new ChartView(m_chart, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

QtChartArea::~QtChartArea() = default;

void QtChartArea::attach(QAbstractSeries* series) {
    // Added to the chart first, which takes ownership, then bound to both shared axes; its index
    // is its place in m_series.
    m_chart->addSeries(series);
    series->attachAxis(m_axisX);
    series->attachAxis(m_axisY);
    m_series.push_back(series);
}

int QtChartArea::addSeries(SeriesKind kind) {
    if (kind == SeriesKind::Scatter) {
        attach(new QScatterSeries);
    } else {
        attach(new QLineSeries);
    }
    // The first series added gets 0; bands from addBand take the next numbers of the same count.
    return static_cast<int>(m_series.size()) - 1;
}

int QtChartArea::addBand(const QColor& fill) {
    // The edges belong to the band: they hold its points and are not drawn themselves.
    auto* area = new QAreaSeries;
    // Parented to the band, the edges are deleted with it; NoPen below leaves the fill without an
    // outline.
    area->setUpperSeries(new QLineSeries(area));
    area->setLowerSeries(new QLineSeries(area));
    area->setColor(fill);
    area->setPen(Qt::NoPen);
    attach(area);
    return static_cast<int>(m_series.size()) - 1;
}

QXYSeries* QtChartArea::xy(int series) const {
    // qobject_cast yields null when the entry is not an XY series, so for a band the XY setters
    // below do nothing.
    return qobject_cast<QXYSeries*>(m_series.at(static_cast<std::size_t>(series)));
}

QAreaSeries* QtChartArea::band(int series) const {
    return qobject_cast<QAreaSeries*>(m_series.at(static_cast<std::size_t>(series)));
}

// Qt elides every value label once they stand closer than about two lines apart; a short chart gets fewer
// of them instead: 5 (Qt's default, the quarters of the range), 3 (its halves) or 2 (its ends).
void QtChartArea::fitValueTicks(const QRectF& plotArea) {
    // With a 15-pixel line, a 100-pixel plot fits 100/30+1 = 4 labels and gets 3 ticks; 120 pixels
    // give 5, and 50 pixels give 2.
    const int line = QFontMetrics(m_axisY->labelsFont()).height();
    // A zero line height would divide by zero below.
    if (line <= 0) return;
    const int fitting = static_cast<int>(plotArea.height()) / (2 * line) + 1;
    m_axisY->setTickCount(fitting >= 5 ? 5 : fitting >= 3 ? 3 : 2);
}

QValueAxis* QtChartArea::axis(Qt::Orientation orientation) const {
    return orientation == Qt::Horizontal ? m_axisX : m_axisY;
}

void QtChartArea::setSeriesPen(int series, const QPen& pen) {
    if (QXYSeries* s = xy(series)) s->setPen(pen);
}

void QtChartArea::setMarkerSize(int series, double size) {
    // Only a scatter series has markers; for a line series the cast yields null and nothing
    // changes.
    if (auto* s = qobject_cast<QScatterSeries*>(xy(series))) s->setMarkerSize(size);
}

void QtChartArea::setPoints(int series, const QList<QPointF>& points) {
    if (QXYSeries* s = xy(series)) s->replace(points);
}

void QtChartArea::appendPoint(int series, const QPointF& point) {
    if (QXYSeries* s = xy(series)) s->append(point);
}

void QtChartArea::removePoint(int series, int index) {
    QXYSeries* s = xy(series);
    // An index outside 0 to count-1 is ignored rather than passed on.
    if (s && index >= 0 && index < s->count()) s->remove(index);
}

QList<QPointF> QtChartArea::points(int series) const {
    if (QXYSeries* s = xy(series)) return s->points();
    // A band is not an XY series, so xy returns null for it and its upper edge's points are
    // returned instead.
    if (QAreaSeries* b = band(series)) return b->upperSeries()->points();
    return {};
}

void QtChartArea::setBandEdges(int series, const QList<QPointF>& upper, const QList<QPointF>& lower) {
    QAreaSeries* b = band(series);
    if (b == nullptr) return;
    b->upperSeries()->replace(upper);
    b->lowerSeries()->replace(lower);
}

void QtChartArea::setAxisRange(Qt::Orientation orientation, double min, double max) {
    axis(orientation)->setRange(min, max);
}

double QtChartArea::axisMin(Qt::Orientation orientation) const {
    return axis(orientation)->min();
}

double QtChartArea::axisMax(Qt::Orientation orientation) const {
    return axis(orientation)->max();
}

void QtChartArea::setAxisTitle(Qt::Orientation orientation, const QString& title) {
    axis(orientation)->setTitleText(title);
}

QString QtChartArea::axisTitle(Qt::Orientation orientation) const {
    return axis(orientation)->titleText();
}

void QtChartArea::setAxisLabelsVisible(Qt::Orientation orientation, bool visible) {
    axis(orientation)->setLabelsVisible(visible);
}

void QtChartArea::setTitle(const QString& title) {
    m_chart->setTitle(title);
}

QWidget* QtChartArea::canvas() const {
    // The viewport, not the view, receives the mouse and paints, so pixelOf and valueAt count in
    // its coordinates.
    return m_view->viewport();
}

QPointF QtChartArea::pixelOf(const QPointF& value) const {
    // Value to chart-item position, then to scene, then through the view's transform to viewport
    // pixels; valueAt runs the same chain backwards.
    const QPointF scene = m_chart->mapToScene(m_chart->mapToPosition(value));
    return m_view->viewportTransform().map(scene);
}

QPointF QtChartArea::valueAt(const QPoint& pixel) const {
    return m_chart->mapToValue(m_chart->mapFromScene(m_view->mapToScene(pixel)));
}

void QtChartArea::setBackgroundPicture(const QImage& picture) {
    m_view->setPicture(picture);
}

const QImage& QtChartArea::backgroundPicture() const {
    return m_view->picture();
}

void QtChartArea::setOverlay(Overlay overlay) {
    m_view->setOverlay(std::move(overlay));
}

void QtChartArea::redraw() {
    m_view->viewport()->update();
}

QImage QtChartArea::image() {
    return m_view->grab().toImage();
}

bool QtChartArea::print(QWidget* dialogParent, QPrinter* printer) {
    if (printer == nullptr) {
        // Made once and kept, so paper and other choices made in the dialog carry over to the next
        // print.
        if (!m_ownPrinter) m_ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = m_ownPrinter.get();
    }
    QPrintDialog dialog(printer, dialogParent);
    if (dialog.exec() != QDialog::Accepted) return false;
    QPainter painter;
    // False also when the dialog was cancelled above or the printer cannot be started.
    if (!painter.begin(printer)) return false;
    // Drawn again at the printer's resolution, overlay included, over the whole page.
    m_view->render(&painter, QRectF(), m_view->viewport()->rect(), Qt::KeepAspectRatio);
    // The result of ending the painter is returned, so a failure while finishing the print job
    // also gives false.
    return painter.end();
}

}  // namespace vessari

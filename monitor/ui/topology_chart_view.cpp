// The topology window's chart view.
#include "monitor/ui/topology_chart_view.h"

#include <QChart>
#include <QPainter>

namespace vessari {

TopologyChartView::TopologyChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
    // The chart's own background would hide the picture painted under it.
    chart->setBackgroundVisible(false);
    setRenderHint(QPainter::Antialiasing);
}

void TopologyChartView::setPicture(const QImage& picture) {
    m_picture = picture;
    viewport()->update();
}

void TopologyChartView::drawBackground(QPainter* painter, const QRectF& rect) {
    // White first, since the chart's own background is hidden and would otherwise leave the area
    // unpainted.
    painter->fillRect(rect, Qt::white);
    if (m_picture.isNull() || chart() == nullptr) return;
    // The plot area is mapped into scene coordinates, where this painter draws, and the picture is
    // stretched to fill it, following the plot as the chart resizes.
    const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
    painter->drawImage(plot, m_picture);
}

void TopologyChartView::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    if (!m_overlay) return;
    // The state is saved and restored so nothing the overlay sets on the painter carries into
    // later painting.
    painter->save();
    m_overlay(*painter);
    painter->restore();
}

}  // namespace vessari

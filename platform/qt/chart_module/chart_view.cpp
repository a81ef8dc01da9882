// The chart module's view.
#include "platform/qt/chart_module/chart_view.h"

#include <QChart>
#include <QPainter>

namespace vessari {

ChartView::ChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
    // The chart's own background would hide the picture painted under it.
    chart->setBackgroundVisible(false);
    setRenderHint(QPainter::Antialiasing);
}

void ChartView::setPicture(const QImage& picture) {
    m_picture = picture;
    viewport()->update();
}

void ChartView::drawBackground(QPainter* painter, const QRectF& rect) {
    painter->fillRect(rect, Qt::white);
    // The plot area is in chart coordinates and is mapped to the scene the view paints in, so the
    // picture is stretched to exactly the plot's rectangle.
    if (m_picture.isNull() || chart() == nullptr) return;
    const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
    painter->drawImage(plot, m_picture);
}

void ChartView::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    if (!m_overlay) return;
    // save and restore keep pen, brush or transform changes made by the overlay from leaking into
    // later painting.
    painter->save();
    m_overlay(*painter);
    painter->restore();
}

}  // namespace vessari

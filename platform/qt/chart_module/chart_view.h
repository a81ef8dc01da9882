// The chart module's view: a white canvas with an optional picture under the plot and a pixel overlay over
// it.
#pragma once

#include <QChartView>
#include <QImage>

#include <functional>

namespace vessari {

class ChartView final : public QChartView {
public:
    using Overlay = std::function<void(QPainter&)>;

    explicit ChartView(QChart* chart, QWidget* parent = nullptr);

    // A null picture shows a plain plot area.
    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }
    // Painted in scene pixels after the chart, on the screen and whenever the view is rendered.
    void setOverlay(Overlay overlay) { m_overlay = std::move(overlay); }

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    QImage m_picture;
    Overlay m_overlay;
};

}  // namespace vessari

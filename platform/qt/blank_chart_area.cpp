// The blank chart area.
#include "platform/qt/blank_chart_area.h"

namespace vessari {

BlankChartArea::BlankChartArea(QWidget* parent) : ChartArea(parent) {
    setAutoFillBackground(true);
}

QImage BlankChartArea::image() {
    return grab().toImage();
}

}  // namespace vessari

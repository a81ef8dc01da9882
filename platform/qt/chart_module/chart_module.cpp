// The chart module's entry point: the programs load it when they first show a chart.
#include "platform/qt/chart_module/qt_chart_area.h"

extern "C" __attribute__((visibility("default"))) vessari::ChartArea* vessari_new_chart_area(
    QWidget* parent) {
    return new vessari::QtChartArea(parent);
}

// What the link quality history window plots from the radio level log: its header, axis title, scale label,
// bands and the points of its four series.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "core/model/system_model.h"

namespace vessari {

// "Ostra 5, address 3 - <model> (<comment>)" for a device (a > 0), "Ostra 5 (<comment>)" for a child
// expander (a = 0); UTF-8.
std::string HistoryHeader(const SystemModel& m, int e, int a);

struct HistorySeries {
    std::vector<float> x;
    std::vector<float> y;
};
// Series 0 noise of the receiving expander n, 1 the levels heard on the first path, 2 the mean traffic, 3 the
// levels heard on the second path; x = -k for the sample k back from the newest.
struct HistoryPlot {
    std::array<HistorySeries, 4> series;
};
HistoryPlot PlotRssiHistory(std::FILE* log, int n, int e, int a, bool dbScale);

const char* HistoryAxisTitle(bool dbScale);
const char* HistoryScaleLabel(bool dbScale);
// The left axis's bounds and the four colour bands (the evaluation marks 2 to 5) of a scale.
struct HistoryBand {
    double start = 0;
    double end = 0;
};
std::array<HistoryBand, 4> HistoryBands(bool dbScale);
constexpr double kHistoryAxisMax = 80;
double HistoryAxisMin(bool dbScale);

}  // namespace vessari

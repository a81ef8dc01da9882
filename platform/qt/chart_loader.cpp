// Loading the chart module on first use.
#include "platform/qt/chart_loader.h"

#include <cstdio>

#include "platform/qt/blank_chart_area.h"
#include "platform/qt/qt_module.h"

namespace vessari {

ChartLoader::ChartLoader(std::filesystem::path moduleDir, Report report)
    : m_moduleDir(std::move(moduleDir)), m_report(std::move(report)) {}

ChartArea* ChartLoader::newChartArea(QWidget* parent) {
    if (!available()) return new BlankChartArea(parent);
    return m_factory(parent);
}

bool ChartLoader::available() {
    if (!m_tried) {
        m_tried = true;
        load();
    }
    return m_factory != nullptr;
}

// The module stays loaded once loaded: charts made from it may outlive the loader.
void ChartLoader::load() {
    std::string error;
    m_factory = reinterpret_cast<Factory>(
        ResolveModuleSymbol(m_moduleDir, kChartModuleName, kChartModuleFactory, error));
    if (m_factory != nullptr) return;
    const std::string text = "Charts cannot be shown: " + error;
    std::fprintf(stderr, "%s\n", text.c_str());
    if (m_report) m_report(text);
}

}  // namespace vessari

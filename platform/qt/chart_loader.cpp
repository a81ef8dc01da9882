// Loading the chart module on first use.
#include "platform/qt/chart_loader.h"

#include <QLibrary>

#include <cstdio>

#include "platform/qt/blank_chart_area.h"

namespace vessari {

ChartLoader::ChartLoader(std::filesystem::path moduleDir, Report report)
    : m_moduleDir(std::move(moduleDir)), m_report(std::move(report)) {}

// The library stays loaded (QLibrary does not unload on destruction): charts made from it may outlive
// the loader.
ChartLoader::~ChartLoader() = default;

ChartArea* ChartLoader::newChartArea(QWidget* parent) {
    if (!available()) return new BlankChartArea(parent);
    return m_factory(parent);
}

bool ChartLoader::available() {
    if (!m_tried) {
        m_tried = true;
        if (!load()) m_library.reset();
    }
    return m_factory != nullptr;
}

bool ChartLoader::load() {
    std::string failure;
    if (!m_moduleDir.is_absolute()) {
        // A relative name would be looked up on the library path or from the working directory.
        failure = std::string("no program directory to load ") + kChartModuleName + " from";
    } else {
        const auto file = m_moduleDir / kChartModuleName;
        m_library = std::make_unique<QLibrary>(QString::fromStdString(file.string()));
        if (m_library->load()) m_factory = reinterpret_cast<Factory>(m_library->resolve(kChartModuleFactory));
        if (m_factory == nullptr) failure = m_library->errorString().toStdString();
    }
    if (m_factory != nullptr) return true;
    const std::string text = "Charts cannot be shown: " + failure;
    std::fprintf(stderr, "%s\n", text.c_str());
    if (m_report) m_report(text);
    return false;
}

}  // namespace vessari

// Loads the chart module when the first chart is made: the chart and printing libraries stay out of the
// program's start-up.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

class QWidget;

namespace vessari {

class ChartArea;

// The module's file name and the factory it exports.
inline constexpr const char* kChartModuleName = "libvessari_charts.so";
inline constexpr const char* kChartModuleFactory = "vessari_new_chart_area";

// Used on the GUI thread.
class ChartLoader {
public:
    using Report = std::function<void(const std::string&)>;

    // The module is looked for in `moduleDir` only (never on the library search path). A failure to load
    // it goes to `report` (and standard error) once.
    ChartLoader(std::filesystem::path moduleDir, Report report);

    // A chart from the module, or a blank area when it cannot be loaded.
    ChartArea* newChartArea(QWidget* parent);
    bool available();

private:
    using Factory = ChartArea* (*)(QWidget*);
    void load();

    std::filesystem::path m_moduleDir;
    Report m_report;
    Factory m_factory = nullptr;
    bool m_tried = false;
};

}  // namespace vessari

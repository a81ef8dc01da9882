// What the System service tab shows, as data: its expander and device rows, the analog cells with their
// ages, and the text of the analog values export.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "core/model/monitor_state.h"
#include "core/model/system_model.h"

namespace vessari {

// The conversions the cells use; the tab hands over the program's own.
struct AnalogConversions {
    std::function<double(std::uint8_t)> detectorTemperature;    // fire detector's raw byte
    std::function<double(std::uint8_t)> thermistorTemperature;  // thermistor detector's raw byte
    std::function<std::string(std::uint32_t, bool)> duration;   // seconds, short form
};

// The analog tables, copied under the lock in one go.
struct AnalogCopy {
    std::uint8_t smoke[kExpanderCount][32] = {};
    std::uint8_t temperature[kExpanderCount][32] = {};
    std::uint8_t contamination[kExpanderCount][32] = {};
    std::uint32_t times[kExpanderCount][32][3] = {};  // smoke, temperature, contamination
};
AnalogCopy CopyAnalogTables(MonitorState& s);

struct ServiceRow {
    std::string text;
    std::uint32_t data =
        0;  // expander list: expander or router number; device list: a | e << 8, (g | 0x100) << 8
    bool router = false;  // a router row of the expander list
};
std::vector<ServiceRow> ServiceExpanderRows(const SystemModel& m);
// The devices of an expander row; a router row lists nothing.
std::vector<ServiceRow> ServiceDeviceRows(const SystemModel& m, const ServiceRow& expanderRow);

constexpr std::uint32_t kChildExpanderRowBase = 0x10000;
inline bool isChildExpanderRow(std::uint32_t data) {
    return data >= kChildExpanderRowBase;
}

struct ServiceCells {
    std::string address;
    std::string smoke;
    std::string temperature;
    std::string contamination;
    std::string comments;
};
// The cells of a device list row at tick `now`.
ServiceCells ServiceRowCells(const SystemModel& m, const AnalogCopy& a, std::uint32_t data, std::uint32_t now,
                             const AnalogConversions& conv);

// "System %02X (%s)" with the system code and the date as "%d %b %y".
std::string AnalogExportFileName(const SystemModel& m, const std::tm& now);
// The whole export, UTF-8, field widths counted in characters.
std::string AnalogExportText(const SystemModel& m, const AnalogCopy& a, const std::tm& now,
                             const AnalogConversions& conv);

}  // namespace vessari

// Event log records: how one record becomes list lines, the event texts and the six cell texts of a line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/monitor_state.h"
#include "core/model/system_model.h"

namespace vessari {

// One eight-byte record of an expander's event log (ROM 0x6800 + 8 x index).
using LogEvent = std::array<std::uint8_t, 8>;

constexpr std::uint8_t kEmptyEventCode = 0xFF;
constexpr std::uint8_t kEventNewBit = 0x80;
constexpr std::uint8_t kEventHighPartitionsBit = 0x40;
constexpr std::uint8_t kContaminationCode = 0x84;

inline int eventGroup(const LogEvent& e) {
    return e[0] >> 4;
}
inline bool isNewEvent(const LogEvent& e) {
    return (e[1] & kEventNewBit) != 0;
}
inline int eventExpander(const LogEvent& e) {
    return e[4] >> 4;
}

// The lines of a record, in list order: one per affected partition, relay or group, or a single one;
// none for service records. Byte 2 of a split line holds its partition, relay or group number.
std::vector<LogEvent> EventLines(const LogEvent& record);

// A service record of code 0x84 stores the contamination level of its device with the time stamp;
// false for every other record.
bool StoreContamination(const LogEvent& record, MonitorState& monitor, std::uint32_t now);

// Degrees Celsius of a thermistor detector's raw byte; no valid result for raw values up to 8.
double ThermistorTemperature(std::uint8_t raw);
float ThermistorTemperatureSingle(std::uint8_t raw);
constexpr std::uint8_t kThermistorLowestValid = 9;

// The six cell texts of a line (UTF-8).
struct EventCells {
    std::string time;
    std::string event;
    std::string expander;
    std::string partition;
    std::string detector;
    std::string type;
};

EventCells EventLineCells(const LogEvent& line, const SystemModel& model);

}  // namespace vessari

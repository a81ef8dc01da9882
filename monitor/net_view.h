// What the Link quality tab shows, as data: its list rows and measured columns, the text block and mean
// traffic, the expiry of the levels-sending bits, the log's sampling slot, its menu commands and requests;
// and the detectors' temperature curve.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/monitor_state.h"
#include "core/model/system_model.h"

namespace vessari {

// Degrees Celsius of a detector's raw temperature byte; 0 outside the curve (at or below 2, above 230).
float TemperatureFromRaw(std::uint8_t raw);

// A row of either list: its first column and its parameter word.
struct NetListRow {
    std::string name;
    std::uint32_t param = 0;
};
constexpr std::uint32_t kChildExpanderRow = 0x10000;

// Expanders 0..15 (param i), then, in dynamic routing, routers (param 16 + r).
std::vector<NetListRow> NetExpanderRows(const SystemModel& m);
// The child expanders (static routing) and child devices of the expander row `param`; none for a router.
std::vector<NetListRow> NetDeviceRows(const SystemModel& m, std::uint32_t param);

// The "Levels sending" column of node n (1..31): "?" without link, "+" or "-".
std::string LevelsSendingText(const MonitorLinkCopy& c, int node);

// The measured columns of a device list row; `now` is the 32-bit millisecond tick count.
struct NetDeviceColumns {
    std::string address;
    std::string rssi;
    std::string db;
    std::string evaluation;
    std::string comment;  // UTF-8
    std::string link;
};
NetDeviceColumns NetDeviceRowColumns(const SystemModel& m, const MonitorLinkCopy& c, std::uint32_t param,
                                     std::uint32_t now);

// The traffic value of the traffic byte, the running mean of it and the text block beside the chart.
double TrafficPercent(const MonitorLinkCopy& c);
double UpdateMeanTraffic(double mean, double traffic, int deviceMode);
std::string LevelTextBlock(const MonitorLinkCopy& c, double traffic, double meanTraffic);

// The levels-sending bits whose nodes have gone quiet and are cleared.
std::uint32_t ExpiredLevelsBits(const SystemModel& m, const MonitorLinkCopy& c, std::uint32_t now);

// The log's sampling slot of the hour.
int RssiPeriodIndex(int minute, int second, int period);

// A command of the tab's context menus.
enum class NetAction { None, PowerControl, LevelsSending, ShowHistory, ClearHistory, ClearAllHistories };
struct NetCommand {
    NetAction action = NetAction::None;
    int state = 0;  // id & 1
    int node = 0;   // (id >> 2) & 0x1F
};
NetCommand DecodeNetCommand(int id);
// "Sending signal levels from Ostra 3" / "... Ostra-M 2" for node n >= 1.
std::string LevelsSubmenuTitle(int node);

// The engine request of a mode command.
struct NetModeRequest {
    int operation = 0;
    int node = 0;
    int param = 0;
    std::string caption;
};
NetModeRequest ModeRequestOf(const NetCommand& command, std::uint32_t mask, std::uint8_t powerControlBit);
// What a levels-sending command that went through does to the mask.
struct MaskChange {
    std::uint32_t set = 0;
    std::uint32_t clear = 0;
};
MaskChange LevelsCommandMaskChange(const NetCommand& command);

}  // namespace vessari

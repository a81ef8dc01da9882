// The Link quality tab's rules.
#include "monitor/net_view.h"

#include <array>
#include <cstdio>

#include "core/model/device_names.h"
#include "core/model/format_duration.h"
#include "core/model/system_model.h"
#include "core/programming/program_operation.h"
#include "editor/topology_address.h"
#include "monitor/device_comment.h"
#include "platform/code_page.h"

namespace vessari {
namespace {

// A CurrentLevel equal to this makes the text functions show "?" instead of values.
constexpr std::uint8_t kNoLink = 0xFF;

// Formats into a 160-byte buffer; longer output is cut short by snprintf.
template <typename... Args>
std::string formatNetText(const char* pattern, Args... args) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

bool routerPresent(const SystemModel& m, int r) {
    return RouterFlagsBits::Present::test(m.Routers[r].RouterFlags);
}

// The parent and branch (1..3) of a child expander's row; parent -1 when there is none to read.
struct ChildLink {
    int parent = -1;
    int branch = 0;
};
// The address has two bits per level; the shift picks the digit of the row's own depth and
// clearing it gives the parent's address. At depth 2 the shift is 6, so bits 7 and 6 are the
// branch. Depth outside 1..5, branch 0 or no parent found gives parent -1.
ChildLink childLinkOf(const SystemModel& m, int e) {
    const std::uint32_t address = expanderAddressOf(m, e);
    const int depth = AddressDepth(address);
    if (depth < 1 || depth > 5) return {};
    const int shift = (5 - depth) * 2;
    const int branch = static_cast<int>((address >> shift) & 3);
    const int parent = FindExpanderByAddress(m, address & ~(3u << shift));
    if (branch == 0 || parent < 0 || parent >= kExpanderCount) return {};
    return {parent, branch};
}

// The RSSI, dB and evaluation columns of a level byte; the average level decides the ">" mark.
void levelColumns(std::uint8_t v, std::uint8_t average, NetDeviceColumns& out) {
    // With bit 7 set the low six bits are shown as "0/v", otherwise the whole byte as "v/0".
    if (v & 0x80) {
        v &= 0x3F;
        out.rssi = formatNetText("0/%d", v);
    } else {
        out.rssi = formatNetText("%d/0", v);
    }
    if (v == 0) {
        out.db = "-";
        out.evaluation = "-";
        return;
    }
    // dB is the level times 1.5, so 12 gives 18 dB and evaluation 3; ">" is shown when average
    // plus level reaches 59.
    const double db = v * 1.5;
    out.db = formatNetText(average + v >= 59 ? ">%3.0f dB" : "%3.0f dB", db);
    out.evaluation = formatNetText("%d", db < 10 ? 2 : db < 20 ? 3 : db < 30 ? 4 : 5);
}

// Type 0 is named TMEK, type 3 Ostra, any other TMEF.
std::string childExpanderName(const SystemModel& m, int f) {
    switch (expanderTypeOf(m, f)) {
        case 0:
            return formatNetText("TMEK %d", f);
        case 3:
            return formatNetText("Ostra %d", f);
        default:
            return formatNetText("TMEF %d", f);
    }
}

NetDeviceColumns childExpanderColumns(const SystemModel& m, const MonitorLinkCopy& c, int e) {
    NetDeviceColumns out;
    const std::uint32_t a = expanderAddressOf(m, e);
    // Five two-bit digits from bit 9 down to bit 0.
    out.address =
        formatNetText("%d.%d.%d.%d.%d", (a >> 8) & 3, (a >> 6) & 3, (a >> 4) & 3, (a >> 2) & 3, a & 3);
    out.comment = deviceComment(m, e, 0);
    const ChildLink link = childLinkOf(m, e);
    if (link.parent < 0) {
        out.rssi = out.db = out.evaluation = out.link = "-";
        return out;
    }
    levelColumns(c.ExpanderLevels[link.parent][link.branch - 1], c.CurrentNoise, out);
    const bool longRange = SystemOptionsBits::LongRange::test(m.SystemOptions);
    // Link age is counted in steps of 16 seconds with long range, 4 otherwise; age 20 gives 80
    // seconds, shown as 1'20''.
    const int s = c.ChildLinkAges[link.parent][link.branch - 1] * (longRange ? 16 : 4);
    out.link = s < 60 ? formatNetText("%d''", s) : formatNetText("%d'%d''", s / 60, s % 60);
    return out;
}

NetDeviceColumns deviceColumns(const SystemModel& m, const MonitorLinkCopy& c, int e, int a,
                               std::uint32_t now) {
    NetDeviceColumns out;
    out.address = formatNetText("%d", a);
    out.comment = deviceComment(m, e, a);
    levelColumns(c.DeviceRssi[e][a], c.CurrentNoise, out);
    // A device at slot 48 or above at node 0 with a roaming entry shows its roaming node;
    // otherwise a time is shown only for local devices or when roaming matches this node, and the
    // link column stays empty in the remaining case.
    const bool global = a >= 48;
    const int roaming = global ? RoamingEntry(c, a) : 0;
    if (global && e == 0 && roaming != 0) {
        out.link = formatNetText("Ostra %d (roaming)", roaming);
    } else if (!global || roaming == e) {
        // Tick difference divided by 1000; unsigned subtraction keeps it correct across a tick
        // counter wrap.
        out.link = FormatDuration((now - c.DeviceHeardTime[e][a]) / 1000, false);
    }
    return out;
}

}  // namespace

// Piecewise linear over the curve, using the segment with x0 < raw <= x1: raw 60 lies between 49
// and 73 and gives 10 + 11 * 10 / 24, about 14.6. Raw 2 or below, or above 230, gives 0.
float TemperatureFromRaw(std::uint8_t raw) {
    static constexpr std::array<std::array<int, 2>, 19> kCurve{{{2, -40},
                                                                {4, -30},
                                                                {9, -20},
                                                                {16, -10},
                                                                {29, 0},
                                                                {49, 10},
                                                                {73, 20},
                                                                {100, 30},
                                                                {130, 40},
                                                                {155, 50},
                                                                {165, 54},
                                                                {170, 56},
                                                                {174, 58},
                                                                {178, 60},
                                                                {186, 65},
                                                                {195, 70},
                                                                {209, 80},
                                                                {220, 90},
                                                                {230, 100}}};
    for (std::size_t i = 0; i + 1 < kCurve.size(); ++i) {
        const auto [x0, c0] = kCurve[i];
        const auto [x1, c1] = kCurve[i + 1];
        if (x0 < raw && raw <= x1)
            return static_cast<float>(c0) +
                   static_cast<float>(raw - x0) * static_cast<float>(c1 - c0) / static_cast<float>(x1 - x0);
    }
    return 0.0f;
}

// Expander rows carry their index as the parameter, and routers 16 plus their number, but only
// with dynamic routing; expander 0 is wrapped in "CN(...)".
std::vector<NetListRow> NetExpanderRows(const SystemModel& m) {
    std::vector<NetListRow> rows;
    for (int i = 0; i < kExpanderCount; ++i) {
        if (!isExpanderPresent(m, i)) continue;
        // Type 3 has no name of its own in the firmware's families; it is named as a node.
        std::string name = childExpanderName(m, i);
        if (i == 0) name = "CN(" + name + ")";
        rows.push_back({name, static_cast<std::uint32_t>(i)});
    }
    if (isDynamicRouting(m)) {
        for (int r = 0; r < kRouterCount; ++r) {
            if (routerPresent(m, r))
                rows.push_back({formatNetText("Ostra-M %d", r), static_cast<std::uint32_t>(16 + r)});
        }
    }
    return rows;
}

// Child expander rows are listed only without dynamic routing and for depth 4 or less; each branch
// digit is set one level below the expander's own, matching childLinkOf. Rows are coded
// kChildExpanderRow + 256 * child and slot + 256 * expander.
std::vector<NetListRow> NetDeviceRows(const SystemModel& m, std::uint32_t param) {
    std::vector<NetListRow> rows;
    if (param >= kExpanderCount) return rows;
    const int n = static_cast<int>(param);
    if (!isDynamicRouting(m) && isExpanderPresent(m, n)) {
        const std::uint32_t address = expanderAddressOf(m, n);
        const int depth = AddressDepth(address);
        for (int b = 1; b <= 3 && depth <= 4; ++b) {
            const int f =
                FindExpanderByAddress(m, address | static_cast<std::uint32_t>(b) << ((4 - depth) * 2));
            if (f >= 0 && f < kExpanderCount)
                rows.push_back(
                    {childExpanderName(m, f), kChildExpanderRow + 256u * static_cast<std::uint32_t>(f)});
        }
    }
    for (int j = 1; j < kDeviceSlots; ++j) {
        const ChildDeviceRecord& d = m.Expanders[n].Devices[j];
        if (!isDevicePresent(d)) continue;
        const std::string shortName = DeviceShortName(deviceType(d), m.DeviceSubtypes[n][j]);
        // Short names of one character or less show as "Unknown."; slots 48 and above are marked
        // GLOB.
        std::string name = shortName.size() > 1 ? shortName : "Unknown.";
        if (j >= 48) name += " - GLOB";
        rows.push_back({name, static_cast<std::uint32_t>(j + 256 * n)});
    }
    return rows;
}

std::string LevelsSendingText(const MonitorLinkCopy& c, int node) {
    if (c.CurrentLevel == kNoLink) return "?";
    return ((c.LevelsSendingMask >> node) & 1u) ? "+" : "-";
}

NetDeviceColumns NetDeviceRowColumns(const SystemModel& m, const MonitorLinkCopy& c, std::uint32_t param,
                                     std::uint32_t now) {
    // The expander number is bits 8 to 11 and the device slot the low six bits, undoing
    // NetDeviceRows' coding.
    const int e = static_cast<int>((param >> 8) & 0x0F);
    NetDeviceColumns out = param >= kChildExpanderRow
                               ? childExpanderColumns(m, c, e)
                               : deviceColumns(m, c, e, static_cast<int>(param & 0x3F), now);
    if (c.CurrentLevel == kNoLink) out.link = "?";
    return out;
}

double TrafficPercent(const MonitorLinkCopy& c) {
    // Traffic byte times 0.4, so 250 is 100%.
    return c.CurrentTraffic * 0.4;
}

double UpdateMeanTraffic(double mean, double traffic, int deviceMode) {
    // Mode 1 averages over 600 samples' worth, mode 2 over 120, others over 60, with weight 0.5 /
    // period; a mean of zero or less is seeded by the first sample.
    const double period = deviceMode == 1 ? 600 : deviceMode == 2 ? 120 : 60;
    if (mean <= 0 && traffic >= 0) return traffic;
    const double w = 0.5 / period;
    return (1 - w) * mean + w * traffic;
}

std::string LevelTextBlock(const MonitorLinkCopy& c, double traffic, double meanTraffic) {
    if (c.CurrentLevel == kNoLink)
        return "Current - ?\nAverage - ?\nTraffic - ?\nAv. traf. - ?\n\nPower control. - ?\n";
    // Power control shows "+" when the bit is clear.
    return formatNetText(
        "Current - %d\nAverage - %d\nTraffic - %.3g%%\nAv. traf. - %3.2g%%\n\nPower control: %s\n",
        c.CurrentLevel, c.CurrentNoise, traffic, meanTraffic, c.PowerControlBit ? "-" : "+");
}

std::uint32_t ExpiredLevelsBits(const SystemModel& m, const MonitorLinkCopy& c, std::uint32_t now) {
    constexpr std::uint32_t kBlockLimit = 180000;
    // 3600000 in mode 1, 600000 otherwise, compared against tick differences like the ones
    // FormatDuration is given after dividing by 1000.
    const std::uint32_t limit = c.DeviceMode == 1 ? 3600000 : 600000;
    const bool dynamic = isDynamicRouting(m);
    std::uint32_t expired = 0;
    // Expander 0 is never marked. Another expander expires when it has present devices in slots 1
    // to 47, none heard within the limit, and, with dynamic routing, a node block older than
    // kBlockLimit; routers (bits 16 and up) go by block age alone.
    for (int i = 1; i < kExpanderCount; ++i) {
        if (!isExpanderPresent(m, i)) continue;
        bool any = false;
        bool recent = false;
        for (int a = 1; a < 48; ++a) {
            if (!isDevicePresent(m.Expanders[i].Devices[a])) continue;
            any = true;
            recent = recent || now - c.DeviceHeardTime[i][a] < limit;
        }
        const bool blockOld = !dynamic || now - c.NodeBlockTime[i] > kBlockLimit;
        if (any && !recent && blockOld) expired |= 1u << i;
    }
    if (dynamic) {
        for (int r = 0; r < kRouterCount; ++r) {
            if (routerPresent(m, r) && now - c.NodeBlockTime[16 + r] > kBlockLimit) expired |= 1u << (16 + r);
        }
    }
    return expired;
}

int RssiPeriodIndex(int minute, int second, int period) {
    // Number of whole periods since the start of the hour; 12:30 with period 60 gives 750 / 60 =
    // 12. A period of zero or below counts as 1.
    return (minute * 60 + second) / (period > 0 ? period : 1);
}

NetCommand DecodeNetCommand(int id) {
    NetCommand c;
    // Bit 0 is the state, bits 2 to 6 the node, the high byte the action; any other high byte
    // leaves the default action.
    c.state = id & 1;
    c.node = (id >> 2) & 0x1F;
    switch (id >> 8) {
        case 0x0B:
            c.action = NetAction::PowerControl;
            break;
        case 0x0C:
            c.action = NetAction::LevelsSending;
            break;
        case 0x14:
            c.action = NetAction::ShowHistory;
            break;
        case 0x15:
            c.action = NetAction::ClearHistory;
            break;
        case 0x16:
            c.action = NetAction::ClearAllHistories;
            break;
        default:
            break;
    }
    return c;
}

std::string LevelsSubmenuTitle(int node) {
    // Nodes 16 and above are routers; the number shown is the low four bits.
    return formatNetText("Sending signal levels from %s %d", node < 16 ? "Ostra" : "Ostra-M", node & 0x0F);
}

NetModeRequest ModeRequestOf(const NetCommand& command, std::uint32_t mask, std::uint8_t powerControlBit) {
    NetModeRequest r;
    r.node = command.node;
    if (command.action == NetAction::PowerControl) {
        r.operation = PROG_OP_POWER_CONTROL;
        // Power control parameter: bit 1 is the node's bit in the mask, bit 0 the requested state.
        // Levels mode: bit 1 the state, bit 0 the current power control bit.
        r.param = static_cast<int>(((mask >> command.node) & 1u) << 1) | command.state;
        r.caption = command.state ? "Power control activation is in progress"
                                  : "Power control deactivation is in progress";
    } else {
        r.operation = PROG_OP_LEVELS_MODE;
        r.param = command.state << 1 | (powerControlBit ? 1 : 0);
        r.caption = command.state ? "Mode activation is in progress" : "Mode deactivation is in progress";
    }
    return r;
}

MaskChange LevelsCommandMaskChange(const NetCommand& command) {
    // Node 0 switched on gives {1, 0} and switched off {0, 0xFFFF}; another node switched on gives
    // an empty change, and switched off {0, its node bit}.
    if (command.node == 0) return command.state ? MaskChange{1u, 0} : MaskChange{0, 0xFFFFu};
    if (command.state) return {};
    return {0, 1u << command.node};
}

}  // namespace vessari

// Lines of an event record and the cell texts of a line.
#include "monitor/event_records.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "core/model/device_names.h"
#include "editor/topology_address.h"
#include "monitor/event_texts.h"
#include "platform/code_page.h"

namespace vessari {
namespace {

bool inRange(std::uint8_t c, std::uint8_t low, std::uint8_t high) {
    return c >= low && c <= high;
}

// Records with these codes become a single line whatever byte 2 holds, because for them byte 2
// carries a key, value or message and not a partition bit set; EventLines tests this before any
// splitting.
bool isSingleLineCode(std::uint8_t c) {
    return c == 0x05 || c == 0x15 || c == 0x17 || inRange(c, 0x30, 0x35) || inRange(c, 0x40, 0x46) ||
           c == 0x63 || c == 0x73;
}

// The result is cut to 63 characters by the 64-byte buffer.
std::string format(const char* pattern, int value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// " (%s)" of a model text when it is not empty.
std::string appended(std::string_view cp1251) {
    if (cp1251.empty()) return {};
    return " (" + cp1251ToUtf8(cp1251) + ")";
}

std::string commentOf(const SystemModel& m, int e, int a) {
    return appended(fieldText(m.Comments[e][a], sizeof m.Comments[e][a]));
}

std::string userNameOf(const SystemModel& m, int e, int a) {
    // UserNames is zero-based, so user a is at a - 1; an address outside 1..kUserCount adds no
    // name.
    if (a < 1 || a > kUserCount) return {};
    return appended(fieldText(m.UserNames[e][a - 1], sizeof m.UserNames[e][a - 1]));
}

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "dec"};

// The day is byte 5 bits 3..7 plus one; the month is byte 4's low nibble (its high nibble is the
// expander); the hour joins byte 5's low three bits with byte 6's top two. Example: byte 5 = 0x0A
// and byte 6 = 0x8F give day 2, hour (2 << 2) | 2 = 10 and minute 15.
std::string timeCell(const LogEvent& b) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d %s %02d:%02d:%02d", (b[5] >> 3) + 1, kMonths[(b[4] & 0x0F) % 12],
                  (b[5] & 7) << 2 | b[6] >> 6, b[6] & 0x3F, b[7] & 0x3F);
    return text;
}

std::string thermistorCell(std::uint8_t raw) {
    char text[48];
    // Below the lowest valid raw value the formula has no result, so only the raw number is shown.
    if (raw < kThermistorLowestValid) {
        std::snprintf(text, sizeof text, "Temp.:%-3d(?°C)", raw);
    } else {
        std::snprintf(text, sizeof text, "Temp.:%-3d(%2.1f°C)", raw,
                      static_cast<double>(ThermistorTemperatureSingle(raw)));
    }
    return text;
}

constexpr const char* kRelayNames[5] = {"R1", "R2", "R3", "LA", "SA"};

std::string partitionCell(const LogEvent& b) {
    const std::uint8_t c = b[0];
    if (c == 0x05) {
        char text[48];
        std::snprintf(text, sizeof text, "Key:%d, reg.comb.:%d", b[2] >> 4, b[2] & 0x0F);
        return text;
    }
    // Bit 0x40 of byte 1 chooses the temperature or the smoke text for the value in byte 2.
    if (c == 0x15) return std::string(b[1] & 0x40 ? "Temperature" : "Smoke") + format(":%d", b[2]);
    if (c == 0x17) return b[3] == 0x43 ? thermistorCell(b[2]) : std::string();
    if (inRange(c, 0x30, 0x35) || inRange(c, 0x40, 0x45) || c == 0x50 || c == 0x71 || c == 0x73) return " ";
    if (c == 0x46) return format("TM Key: %d", b[2] & 0x1F);
    // For relay lines, byte 2 holds the relay index 0..4 that EventLines wrote; the modulo keeps
    // any other value inside the table.
    if (c == 0x60 || c == 0x61) return std::string(kRelayNames[b[2] % 5]) + "-relay";
    if (c == 0x62 || c == 0x66) return format("Group: %d", b[2]);
    if (c == 0x63) return format("Message: %d", b[2] & 3);
    if (c == 0x70 && (b[3] & 0x1F) == 0) return " ";
    return format("%d", b[2]);
}

std::string userSourceCell(const LogEvent& b, const SystemModel& m, int e, int a) {
    // The low five bits of byte 3 are the source kind. For kind 4, the top three bits equal to 1
    // select the first name.
    switch (b[3] & 0x1F) {
        case 0:
        case 9:
            return format("User: %d", a) + userNameOf(m, e, a);
        case 4:
            return format((b[3] >> 5) == 1 ? "Nolba-R: %d" : "GYT: %d", a);
        case 8:
            return format("User: %d", a);
        default:
            return {};
    }
}

constexpr int kDeepestLevel = 4;

std::string childExpanderCell(const LogEvent& b, const SystemModel& m, int e, int a) {
    // With dynamic routing, byte 1's low five bits name a node: below kExpanderCount it is an
    // expander, otherwise a router numbered by the low nibble.
    if (isDynamicRouting(m)) {
        const int node = b[1] & 0x1F;
        return node < kExpanderCount ? format("Exp: %d", node) : format("rout-r: %d", b[1] & 0x0F);
    }
    const std::uint32_t address = ExpanderHeaderBits::Address::get(m.Expanders[e].ExpanderHeader);
    const int depth = AddressDepth(address);
    // An expander at the deepest level has no branch below it to name.
    if (depth > kDeepestLevel) return format("Branch: %d", a);
    // Each level uses two address bits, so the child is the parent's address with byte 1's low two
    // bits placed one level deeper. At depth 2 the shift is (4 - 2) * 2 = 4, so branch 3 adds
    // 0x30.
    const std::uint32_t child = address | static_cast<std::uint32_t>(b[1] & 3)
                                              << ((kDeepestLevel - depth) * 2);
    const int number = FindExpanderByAddress(m, child);
    // If no expander in the model has that child address, the branch number is shown in its place.
    return number >= 0 ? format("Exp: %d", number) : format("Branch: %d", a);
}

std::string detectorCell(const LogEvent& b, const SystemModel& m) {
    const std::uint8_t c = b[0];
    const int e = eventExpander(b);
    const int a = b[1] & 0x3F;
    if (inRange(c, 0x00, 0x02) || c == 0x42 || c == 0x62 || c == 0x66) return userSourceCell(b, m, e, a);
    if (c == 0x13) {
        // A restored 0x13 line names the user; a new one names the device, and adds its comment
        // only for source kinds 0 and 9.
        if (!isNewEvent(b)) return format("User:%d", a) + userNameOf(m, e, a);
        const int source = b[3] & 0x1F;
        return format("%d", a) + (source == 0 || source == 9 ? commentOf(m, e, a) : std::string());
    }
    if (c == 0x30) return isNewEvent(b) ? format("%d (level)", a) : " ";
    if (inRange(c, 0x31, 0x34) || c == 0x40 || c == 0x41 || c == 0x50 || c == 0x60 || c == 0x71 || c == 0x73)
        return " ";
    if (c == 0x35) return childExpanderCell(b, m, e, a);
    if (inRange(c, 0x43, 0x45)) return format("%d", b[2]);
    if (c == 0x70) return ((b[3] & 0x1F) == 0 ? std::string(" ") : format("%d", a)) + commentOf(m, e, a);
    return format("%d", a) + commentOf(m, e, a);
}

constexpr int kSystemDeviceSources = 8;

std::string typeCell(const LogEvent& b, const SystemModel& m) {
    const std::uint8_t c = b[0];
    const int e = eventExpander(b);
    // For these codes, byte 1's low six bits name what made the change: 1..8 a system device, 0
    // the PC, and any other value gives an empty cell.
    if (c == 0x41 || inRange(c, 0x43, 0x45)) {
        const int n = b[1] & 0x3F;
        if (n >= 1 && n <= kSystemDeviceSources) return format("Using syst. dev. %d", n);
        if (n != 0) return {};
        std::string text = "by using a PC";
        // Byte 2's low nibble is the programmed expander (the expander cell also shows it); when
        // it is not the recording expander, the change came from elsewhere.
        if (c == 0x41 && (b[2] & 0x0F) != e) text += " (remote)";
        return text;
    }
    // Type byte 0 is the expander itself, named by the type field of its header, or generically
    // when the model lacks it.
    if (b[3] == 0) {
        if (!isExpanderPresent(m, e)) return "Ostra (expander)";
        switch (ExpanderHeaderBits::ExpanderType::get(m.Expanders[e].ExpanderHeader)) {
            case 1:
                return "TMEF (NKV-TL)";
            case 2:
                return "TMEF-240";
            default:
                return "TMEK";
        }
    }
    return DeviceShortName(b[3] & 0x1F, b[3] >> 5);
}

}  // namespace

// Single-line codes pass through unchanged and codes 0x80..0x8F make no line. Other records split
// by the bit set in byte 2, and each copy gets its own number in byte 2.
std::vector<LogEvent> EventLines(const LogEvent& record) {
    const std::uint8_t c = record[0];
    if (isSingleLineCode(c)) return {record};
    if (inRange(c, 0x80, 0x8F)) return {};
    std::vector<LogEvent> lines;
    if (c == 0x60 || c == 0x61) {
        // A local relay record (0x60) is listed only when its recording expander equals byte 1's
        // low nibble.
        if (c == 0x60 && eventExpander(record) != (record[1] & 0x0F)) return {};
        for (int k = 0; k < 5; ++k) {
            if (!(record[2] >> k & 1)) continue;
            lines.push_back(record);
            lines.back()[2] = static_cast<std::uint8_t>(k);
        }
        return lines;
    }
    if (record[2] == 0) {
        if (c == 0x62) return {};
        return {record};
    }
    // Bit k of byte 2 stands for partition k + 1, or k + 9 when the high-partitions bit is set.
    // Byte 2 = 0x05 with that bit set gives partitions 9 and 11.
    const int offset = record[1] & kEventHighPartitionsBit ? 9 : 1;
    for (int k = 0; k < 8; ++k) {
        if (!(record[2] >> k & 1)) continue;
        lines.push_back(record);
        lines.back()[2] = static_cast<std::uint8_t>(k + offset);
    }
    return lines;
}

bool StoreContamination(const LogEvent& record, MonitorState& monitor, std::uint32_t now) {
    if (record[0] != kContaminationCode) return false;
    const int e = eventExpander(record);
    // The entry is byte 1's low five bits, and the level is byte 2 with its two low bits cleared.
    // Both writes share one lock, so a reader sees the level together with its time stamp.
    const int entry = record[1] & 0x1F;
    std::lock_guard lock(monitor.mutex);
    monitor.ContaminationLevel[e][entry] = record[2] & 0xFC;
    monitor.AnalogTimes[e][entry][2] = now;
    return true;
}

double ThermistorTemperature(std::uint8_t raw) {
    const double v = raw;
    // At raw 8 the numerator is 5800 * 8 - 51200 = -4800, so r is negative and the logarithm is
    // undefined; at raw 9 it is 1000 and r is positive, which is why 9 is the lowest valid value.
    const double r = (5800.0 * v - 51200.0) / (256.0 - v) * 0.0001;
    return 1024179.6 / (3435.0 + 298.16 * std::log(r)) - 273.16;
}

// The same formula in float; thermistorCell shows this one.
float ThermistorTemperatureSingle(std::uint8_t raw) {
    const float v = raw;
    const float r = (5800.0f * v - 51200.0f) / (256.0f - v) * 0.0001f;
    return 1024179.6f / (3435.0f + 298.16f * std::log(r)) - 273.16f;
}

EventCells EventLineCells(const LogEvent& line, const SystemModel& model) {
    EventCells cells;
    cells.time = timeCell(line);
    cells.event = EventText(isDynamicRouting(model), line[3], line[0], isNewEvent(line));
    // For 0x41 the expander cell shows the programmed expander from byte 2; every other code shows
    // the recording expander from byte 4.
    cells.expander = format("%d", line[0] == 0x41 ? line[2] & 0x0F : eventExpander(line));
    cells.partition = partitionCell(line);
    cells.detector = detectorCell(line, model);
    cells.type = typeCell(line, model);
    return cells;
}

}  // namespace vessari

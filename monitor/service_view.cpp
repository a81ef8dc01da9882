// The System service tab's rows, analog cells and export text.
#include "monitor/service_view.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/model/device_names.h"
#include "core/model/system_model.h"
#include "editor/topology_address.h"
#include "monitor/device_comment.h"
#include "monitor/utf8_characters.h"
#include "platform/code_page.h"

namespace vessari {
namespace {

constexpr std::size_t kCellCharacters = 32;
constexpr std::size_t kAddressCharacters = 4;
// A contamination byte of 0xFF means there is no reading; no cell and only a blank export column
// are shown for it.
constexpr std::uint8_t kNoContamination = 0xFF;

template <class... Args>
std::string formatServiceText(const char* pattern, Args... args) {
    // Output longer than 255 bytes is truncated by snprintf.
    char text[256];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

bool isContinuation(char ch) {
    // UTF-8 continuation bytes have the form 10xxxxxx; every other byte starts a character.
    return (static_cast<unsigned char>(ch) & 0xC0) == 0x80;
}

// The first `count` characters of a UTF-8 text.
std::string cut(const std::string& utf8, std::size_t count) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // The cut falls at the lead byte of character count + 1. For "aéb" with count 2, 'b' at
        // byte 3 is that byte, so the result is "aé".
        if (!isContinuation(utf8[i]) && n++ == count) return utf8.substr(0, i);
    }
    return utf8;
}

// Left-aligned in a field of `width` characters, like "%-*s" over characters.
std::string pad(const std::string& utf8, std::size_t width) {
    const std::size_t n = utf8Characters(utf8);
    // Text already at or over the width comes back whole, never shortened.
    return n >= width ? utf8 : utf8 + std::string(width - n, ' ');
}

// "TMEK", "TMEF" or "Ostra" by the expander's type.
const char* familyName(int type) {
    // Every type other than 0 and 3 is named TMEF.
    if (type == 0) return "TMEK";
    return type == 3 ? "Ostra" : "TMEF";
}

std::string serviceShortName(int type, int subtype) {
    const char* name = DeviceShortName(type, subtype);
    // A name of zero or one character is shown as "Unknown.".
    return std::strlen(name) > 1 ? name : "Unknown.";
}

int subtypeOf(const SystemModel& m, int e, int a) {
    return m.DeviceSubtypes[e][a];
}

bool isThermistor(int type, int subtype) {
    return type == 3 && subtype == 2;
}

std::uint32_t ageSeconds(std::uint32_t now, std::uint32_t stamp) {
    // Stamps are in milliseconds, and unsigned subtraction keeps a wrapped clock correct: now 1000
    // with stamp 4294966296 is 2000 ms, so 2 s.
    return (now - stamp) / 1000;
}

ServiceCells deviceCells(const SystemModel& m, const AnalogCopy& t, int e, int a, std::uint32_t now,
                         const AnalogConversions& conv) {
    const ChildDeviceRecord& d = m.Expanders[e].Devices[a];
    const int type = deviceType(d);
    const int subtype = subtypeOf(m, e, a);
    // The analog tables have 32 columns per expander: address 35 reads column 3 and address 32
    // reads column 0.
    const int k = a % 32;
    const std::uint32_t* times = t.times[e][k];
    ServiceCells c;
    c.address = formatServiceText("%d", a);
    const std::uint8_t smoke = t.smoke[e][k];
    // Only type 2 devices show smoke, and only when the value is nonzero. Its age comes from
    // times[0], temperature's from times[1] and contamination's from times[2].
    if (type == 2 && smoke != 0)
        c.smoke = formatServiceText("%d", smoke) + "  / " + conv.duration(ageSeconds(now, times[0]), false);
    const std::uint8_t raw = t.temperature[e][k];
    if (raw != 0 && type == 2) {
        c.temperature = formatServiceText("%-2.1f °C (%d)", conv.detectorTemperature(raw), raw);
    } else if (isThermistor(type, subtype) && raw >= 10) {
        c.temperature = formatServiceText("%-2.1f °C (%d)", conv.thermistorTemperature(raw), raw);
    }
    if (!c.temperature.empty()) c.temperature += "  / " + conv.duration(ageSeconds(now, times[1]), false);
    const std::uint8_t level = t.contamination[e][k];
    if (type == 2 && level != kNoContamination) {
        c.contamination = formatServiceText("%d", level);
        // Level 64 gives 64 * 100 / 128 = 50% for subtypes 1 and 2, and 64 * 100 / 192 = 33%
        // (integer division) for subtype 4. Other subtypes get no percentage.
        if (level != 0 && (subtype == 1 || subtype == 2))
            c.contamination += formatServiceText(" (%d%%)", level * 100 / 128);
        if (level != 0 && subtype == 4) c.contamination += formatServiceText(" (%d%%)", level * 100 / 192);
        // Only the contamination age is passed true as duration's second argument.
        c.contamination += "  / " + conv.duration(ageSeconds(now, times[2]), true);
    }
    c.comments = deviceComment(m, e, a);
    return c;
}

std::string exportTemperature(int type, int subtype, std::uint8_t raw, const AnalogConversions& conv) {
    // A raw value of 0 exports as a single space. Raw values that no conversion above applies to
    // keep 0.0 degrees: a thermistor at raw 5 gives "5  (0.0°C)".
    if (raw == 0) return " ";
    double degrees = 0.0;
    if (type == 2) {
        degrees = conv.detectorTemperature(raw);
    } else if (isThermistor(type, subtype) && raw >= 10) {
        degrees = conv.thermistorTemperature(raw);
    }
    return formatServiceText("%-3d(%2.1f°C)", raw, degrees);
}

std::string exportLine(const SystemModel& m, const AnalogCopy& t, int e, int a,
                       const AnalogConversions& conv) {
    const int type = deviceType(m.Expanders[e].Devices[a]);
    const int subtype = subtypeOf(m, e, a);
    // Each line starts with its own line feed, so the lines can follow the table header directly.
    std::string line = "\n" + formatServiceText("%-2d", a) + "\t" + pad(DeviceShortName(type, subtype), 16);
    // Only type 2 devices and thermistors get the measurement columns.
    if (type != 2 && !isThermistor(type, subtype)) return line;
    const int k = a % 32;
    const std::uint8_t smoke = t.smoke[e][k];
    line += "\t\t" + (smoke != 0 ? formatServiceText("%-4d", smoke) : pad(" ", 4));
    line += "\t\t" + pad(exportTemperature(type, subtype, t.temperature[e][k], conv), 12);
    const std::uint8_t level = t.contamination[e][k];
    if (level != kNoContamination) {
        // Unlike the tab cell, thermistors and level 0 also get a percentage here, as a decimal:
        // level 64 of a type 2 subtype 4 device gives 33.3%.
        const double divisor = type == 2 && subtype == 4 ? 192.0 : 128.0;
        line += "\t\t" + formatServiceText("%-3.1f%%", level * 100 / divisor);
    } else {
        line += "\t\t" + pad(" ", 4);
    }
    const std::string text = deviceComment(m, e, a);
    // An empty comment adds no column.
    if (!text.empty()) line += "\t\t" + pad(text, 32);
    return line;
}

bool hasExportedDevices(const SystemModel& m, int e) {
    // Only addresses 1 to 32 count, the same range that AnalogExportText prints.
    for (int a = 1; a <= 32; ++a) {
        if (isDevicePresent(m.Expanders[e].Devices[a])) return true;
    }
    return false;
}

}  // namespace

AnalogCopy CopyAnalogTables(MonitorState& s) {
    AnalogCopy c;
    // The mutex is held for all four copies, so they form one snapshot with respect to any writer
    // that takes the same mutex.
    std::lock_guard lock(s.mutex);
    std::memcpy(c.smoke, s.AnalogSmoke, sizeof c.smoke);
    std::memcpy(c.temperature, s.AnalogTemperature, sizeof c.temperature);
    std::memcpy(c.contamination, s.ContaminationLevel, sizeof c.contamination);
    std::memcpy(c.times, s.AnalogTimes, sizeof c.times);
    return c;
}

std::vector<ServiceRow> ServiceExpanderRows(const SystemModel& m) {
    std::vector<ServiceRow> rows;
    for (int i = 0; i < kExpanderCount; ++i) {
        if (!isExpanderPresent(m, i)) continue;
        // The version is the low nibble of the identity byte, so 0x23 shows v3. Expander 0 gets
        // "CN" in front, as in "CNTMEK 0, v3".
        std::string text = formatServiceText("%s %d, v%d", familyName(expanderTypeOf(m, i)), i,
                                             m.ExpanderIdentity[i] & 0x0F);
        if (i == 0) text = "CN" + text;
        rows.push_back({text, static_cast<std::uint32_t>(i), false});
    }
    // Router rows are added only under dynamic routing.
    if (!isDynamicRouting(m)) return rows;
    for (int r = 0; r < kRouterCount; ++r) {
        if (!RouterFlagsBits::Present::test(m.Routers[r].RouterFlags)) continue;
        rows.push_back({formatServiceText("Ostra-M %d, v%d", r, m.Routers[r].Identity & 0x0F),
                        static_cast<std::uint32_t>(r), true});
    }
    return rows;
}

std::vector<ServiceRow> ServiceDeviceRows(const SystemModel& m, const ServiceRow& expanderRow) {
    std::vector<ServiceRow> rows;
    // Router rows, and rows whose value is not an expander number, have no child rows.
    if (expanderRow.router || expanderRow.data >= static_cast<std::uint32_t>(kExpanderCount)) return rows;
    const int e = static_cast<int>(expanderRow.data);
    if (!isDynamicRouting(m) && isExpanderPresent(m, e)) {
        const std::uint32_t address = expanderAddressOf(m, e);
        const int depth = AddressDepth(address);
        // Child expanders are listed only under static routing. Each child address is built as in
        // the radio level log, with the branch placed in the two bits at (4 - depth) * 2.
        for (int b = 1; b <= 3 && depth <= 4; ++b) {
            const int g =
                FindExpanderByAddress(m, address | static_cast<std::uint32_t>(b) << ((4 - depth) * 2));
            if (g < 0 || g >= kExpanderCount) continue;
            rows.push_back({formatServiceText("%s %d", familyName(expanderTypeOf(m, g)), g),
                            (static_cast<std::uint32_t>(g) | 0x100u) << 8, false});
        }
    }
    for (int a = 1; a < kDeviceSlots; ++a) {
        const ChildDeviceRecord& d = m.Expanders[e].Devices[a];
        if (!isDevicePresent(d)) continue;
        std::string text = serviceShortName(deviceType(d), subtypeOf(m, e, a));
        // Addresses 48 and above are marked " - GLOB".
        if (a >= 48) text += " - GLOB";
        // Device rows pack the expander above the address: e = 2 and a = 5 give 0x205, which
        // ServiceRowCells splits back into expander 2 and address 5.
        rows.push_back({text, static_cast<std::uint32_t>(a | e << 8), false});
    }
    return rows;
}

ServiceCells ServiceRowCells(const SystemModel& m, const AnalogCopy& a, std::uint32_t data, std::uint32_t now,
                             const AnalogConversions& conv) {
    ServiceCells c;
    const int e = static_cast<int>((data >> 8) & 0xFF);
    if (isChildExpanderRow(data)) {
        // The whole dotted address: cut to four characters it would read "1.2." for every child.
        c.address = formatStaticAddress(expanderAddressOf(m, e & 0x0F));
        c.comments = cut(deviceComment(m, e & 0x0F, 0), kCellCharacters);
        return c;
    }
    // A row whose expander byte is out of range gets empty cells.
    if (e >= kExpanderCount) return c;
    c = deviceCells(m, a, e, static_cast<int>(data & 0x3F), now, conv);
    // The address is limited to 4 characters and the other cells to 32, counted in UTF-8
    // characters, not bytes.
    c.address = cut(c.address, kAddressCharacters);
    for (std::string* cell : {&c.smoke, &c.temperature, &c.contamination, &c.comments}) {
        *cell = cut(*cell, kCellCharacters);
    }
    return c;
}

std::string AnalogExportFileName(const SystemModel& m, const std::tm& now) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string date = formatServiceText(
        "%02d %s %02d", now.tm_mday, kMonths[(now.tm_mon % 12 + 12) % 12], (now.tm_year + 1900) % 100);
    return formatServiceText("System %02X (%s)", m.SystemCode, date.c_str());
}

std::string AnalogExportText(const SystemModel& m, const AnalogCopy& a, const std::tm& now,
                             const AnalogConversions& conv) {
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "Date and time: %d/%m/%Y %H:%M:%S", &now);
    std::string text = std::string(stamp) + "\n";
    text += formatServiceText("System Code: %02X\n", m.SystemCode);
    for (int e = 0; e < kExpanderCount; ++e) {
        // Expanders with no device at addresses 1 to 32 are left out of the export entirely.
        if (!isExpanderPresent(m, e) || !hasExportedDevices(m, e)) continue;
        text += formatServiceText("Ostra %-2d", e);
        // The header widths match the pads in exportLine, so the columns line up under
        // tab-separated text.
        text += "\n" + pad("N", 2) + "\t" + pad("Device", 16) + "\t\t" + pad("Smoke", 4) + "\t\t" +
                pad("Temp", 12) + "\t\t" + pad("Contamination", 4) + "\t\t" + pad("Comments", 32);
        for (int d = 1; d <= 32; ++d) {
            if (isDevicePresent(m.Expanders[e].Devices[d])) text += exportLine(m, a, e, d, conv);
        }
        text += "\n\n";
    }
    return text;
}

}  // namespace vessari

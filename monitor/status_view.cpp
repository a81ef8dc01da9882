// The Status tab's rules as data.
#include "monitor/status_view.h"

#include <cstdio>

#include "core/model/bit_field.h"
#include "core/model/device_names.h"
#include "core/model/model_defaults.h"
#include "platform/code_page.h"

namespace vessari {
namespace {

// Item identities keep the four kinds of hover target in separate ranges. A local square's
// identity is i * kPartitionCount + p, globals start at 256, expander labels at 300 and router
// labels at 400. The page compares these identities to tell when the cursor has reached a
// different item.
constexpr int kLocalItemBase = 0;
constexpr int kGlobalItemBase = 256;
constexpr int kExpanderItemBase = 300;
constexpr int kRouterItemBase = 400;
// Device type whose extra loops PartitionDeviceLines lists through ActuatingBlockLoops.
constexpr int kActuatingBlockType = 14;

// Formats into a fixed 512-byte buffer. snprintf cuts longer output down to 511 characters plus
// the terminator, so the returned string is never longer than that.
template <class... Args>
std::string formatStatusText(const char* pattern, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

const char* setOrClear(bool set, const char* setText, const char* clearText) {
    return set ? setText : clearText;
}

// Turns the fixed-size text field into a std::string. Callers treat an empty result as "no
// comment" and add nothing.
std::string comment(const char* field, std::size_t size) {
    return std::string(fieldText(field, size));
}

// The eight values of a partition from its state record, in label order.
std::array<std::optional<std::string>, 8> partitionValues(const GlobalPartitionState& s, int b) {
    // The order matches kDefaultValueLabels: Security, Status, Fault, Tamper, Duress, Alarm, Fire
    // warning, Fire. Every one of the eight values is set, so a partition hover overwrites all
    // eight value boxes.
    return {setOrClear(isBitSet(s.armed, b), "Armed", "disarmed"),
            setOrClear(isBitSet(s.active, b), "active", "Norm"),
            setOrClear(isBitSet(s.fault, b), "+", "-"),
            setOrClear(isBitSet(s.tamper, b), "+", "-"),
            setOrClear(isBitSet(s.duress, b), "+", "-"),
            setOrClear(isBitSet(s.alarm, b), "+", "-"),
            setOrClear(isBitSet(s.fireWarning, b), "+", "-"),
            setOrClear(isBitSet(s.fire, b), "+", "-")};
}

// The values stay empty optionals, so any box the caller does not fill keeps the text it already
// shows.
HoverInfo withDefaultLabels() {
    HoverInfo h;
    for (std::size_t k = 0; k < h.labels.size(); ++k) h.labels[k] = kDefaultValueLabels[k];
    return h;
}

// Supply, link and tamper of a node from its bits in the four status words.
HoverInfo nodeHover(const std::uint16_t (&words)[4], int b, bool bypassRow, bool bypass) {
    // Only slots 0..3 (and slot 4 for a bypass row) get labels and values. The other labels are
    // blank and their values unset, so those boxes keep their previous text.
    HoverInfo h;
    h.labels = {"primary supply", "Secondary power supply", "Link", "Tamper", "", "", "", ""};
    const char* primary = setOrClear(isBitSet(words[0], b), "active", "Norm");
    const char* secondary = setOrClear(isBitSet(words[1], b), "active", "Norm");
    // The link bit has the opposite sense to the others: a set bit means the link is normal, and a
    // clear bit shows "active". RouterLabelColour also treats a clear link bit as a fault.
    const char* link = setOrClear(isBitSet(words[2], b), "Norm", "active");
    const bool tamper = isBitSet(words[3], b);
    h.values[0] = primary;
    h.values[1] = secondary;
    h.values[2] = link;
    h.values[3] = tamper ? "+" : "-";
    // The tooltip spells tamper as yes/No, while the value box shows +/-.
    h.text = formatStatusText("primary supply: %s\nSecondary power supply: %s\nLink: %s\nTamper: %s", primary,
                              secondary, link, tamper ? "yes" : "No");
    // Only ExpanderHover asks for the bypass row; it reads the expander's bit of the address
    // bypass word.
    if (bypassRow) {
        h.labels[4] = "Addresses bypass";
        h.values[4] = bypass ? "+" : "-";
        h.text += formatStatusText("\nAddresses bypass: %s", bypass ? "yes" : "No");
    }
    return h;
}

// Takes the two-bit kind field of a loop. Only 1 and 2 have their own words; every other value
// reads as security.
const char* loopKindText(int kind) {
    switch (kind) {
        case 1:
            return "fire";
        case 2:
            return "alarm";
        default:  // 0, and 3 which the block's page also shows as security
            return "security";
    }
}

}  // namespace

// Fire shares the Alarm colour with Alarm, because PartitionColor puts fire, alarm and duress in
// the same top class.
const std::array<StatusColour, 8> kLegendColours = {
    StatusColour::NoDevices, StatusColour::Disarmed,    StatusColour::DisarmedActive, StatusColour::Armed,
    StatusColour::Fault,     StatusColour::FireWarning, StatusColour::Alarm,          StatusColour::Alarm};

const std::array<const char*, 8> kDefaultValueLabels = {"Security", "Status", "Fault",        "Tamper",
                                                        "Duress",   "Alarm",  "Fire warning", "Fire"};

// ButtonFace yields no RGB. The page then falls back to the palette's button colour.
std::optional<Rgb> ColourRgb(StatusColour colour) {
    switch (colour) {
        case StatusColour::NoDevices:
            return Rgb{224, 224, 224};
        case StatusColour::Disarmed:
            return Rgb{127, 127, 127};
        case StatusColour::DisarmedActive:
            return Rgb{102, 204, 255};
        case StatusColour::Armed:
            return Rgb{0, 204, 0};
        case StatusColour::Fault:
            return Rgb{255, 153, 0};
        case StatusColour::FireWarning:
            return Rgb{255, 204, 0};
        case StatusColour::Alarm:
            return Rgb{255, 0, 0};
        case StatusColour::ButtonFace:
            break;
    }
    return std::nullopt;
}

// The first matching rule wins, in legend priority order. For example, a partition that is both
// armed and in fault gets Fault, because fault is tested before armed.
StatusColour PartitionColor(const GlobalPartitionState& s, int b) {
    if (isBitSet(s.alarm, b) || isBitSet(s.fire, b) || isBitSet(s.duress, b)) return StatusColour::Alarm;
    if (isBitSet(s.fireWarning, b)) return StatusColour::FireWarning;
    if (isBitSet(s.fault, b) || isBitSet(s.tamper, b)) return StatusColour::Fault;
    if (isBitSet(s.armed, b)) return StatusColour::Armed;
    if (isBitSet(s.active, b)) return StatusColour::DisarmedActive;
    return StatusColour::Disarmed;
}

// Bit 8 of the settings flags shows every partition's state colour, even for partitions without
// devices. The state record itself plays no part beyond its withDevices bit.
bool ShowsPartitionState(const GlobalPartitionState& s, int b, std::uint32_t settingsFlags) {
    return isBitSet(s.withDevices, b) || isBitSet(settingsFlags, 8);
}

// Status bit 0x08 (the bit ExpanderHover shows as tamper) gives Alarm. A missing link-present bit,
// or either supply bit (0x01 or 0x02), gives Fault. Anything else keeps the page's own colour.
StatusColour ExpanderLabelColour(const MonitorStatusCopy& c, int i) {
    const std::uint8_t status = c.ExpanderPartitions[i].status;
    if (status & 0x08) return StatusColour::Alarm;
    if (!(status & kPartitionStatusLinkPresent) || (status & 0x03)) return StatusColour::Fault;
    return StatusColour::ButtonFace;
}

// Word 3 (tamper) gives Alarm. A clear link bit in word 2, or a set bit in either supply word,
// gives Fault. These are the same words nodeHover shows for a router.
StatusColour RouterLabelColour(const MonitorStatusCopy& c, int r) {
    const auto* w = c.RouterStatusWords;
    if (isBitSet(w[3], r)) return StatusColour::Alarm;
    if (!isBitSet(w[2], r) || isBitSet(w[0], r) || isBitSet(w[1], r)) return StatusColour::Fault;
    return StatusColour::ButtonFace;
}

// Works in two passes. The first lists every present device in slots 1 and up whose partition
// field equals p, for example "3.5 <short name>-GLOB (comment)". The second lists the loops of
// every actuating block that are assigned to p, even when the block itself sits in another
// partition. Each line starts with a newline, and the first one is removed at the end.
std::string PartitionDeviceLines(const SystemModel& m, int e, int p) {
    std::string text;
    const ExpanderRecord& x = m.Expanders[e];
    for (int a = 1; a < kDeviceSlots; ++a) {
        const ChildDeviceRecord& d = x.Devices[a];
        if (!isDevicePresent(d) || static_cast<int>(DeviceWordBits::Partition::get(d.DeviceWord)) != p)
            continue;
        text += formatStatusText("\n%d.%d %s", e, a, DeviceShortName(deviceType(d), m.DeviceSubtypes[e][a]));
        if (IsGlobalControlUnit(a, e, m)) text += "-GLOB";
        // Comments are stored in code page 1251 and are converted to UTF-8 before they join the
        // text.
        const std::string note = comment(m.Comments[e][a], sizeof m.Comments[e][a]);
        if (!note.empty()) text += " (" + cp1251ToUtf8(note) + ")";
    }
    for (int a = 1; a < kDeviceSlots; ++a) {
        const ChildDeviceRecord& d = x.Devices[a];
        if (!isDevicePresent(d) || deviceType(d) != kActuatingBlockType) continue;
        for (const BlockLoop& loop : ActuatingBlockLoops(m, e, a)) {
            if (loop.partition == p) text += "\n" + loop.text;
        }
    }
    // Removes the newline that the first line brought with it. An empty text stays empty.
    if (!text.empty()) text.erase(0, 1);
    return text;
}

// The loop partitions come from the block's extension bytes: SL2 is the high nibble of byte 3, SL3
// the low nibble of byte 4, and SL4 the high nibble of byte 4.
std::vector<BlockLoop> ActuatingBlockLoops(const SystemModel& m, int e, int a) {
    static const char* const kLoopNames[3] = {"ZEF-R (SL2), ", "ZEF-R (SL3, ", "ZEF-R (SL4, "};
    const ChildDeviceRecord& d = m.Expanders[e].Devices[a];
    const auto& b = m.Expanders[e].ExtBlocks[DeviceBlockByteBits::ExtBlock::get(d.DeviceBlockByte)].Bytes;
    const int partitions[3] = {b[3] >> 4, b[4] & 0x0F, b[4] >> 4};
    // A loop is switched off by bit 7 of RadioSettings[0] (SL2), or by bit 0 (SL3) or bit 1 (SL4)
    // of RadioSettings[1]. Switched-off loops produce no line.
    const bool off[3] = {(d.RadioSettings[0] & 0x80) != 0, (d.RadioSettings[1] & 0x01) != 0,
                         (d.RadioSettings[1] & 0x02) != 0};
    std::vector<BlockLoop> loops;
    for (int loop = 0; loop < 3; ++loop) {
        if (off[loop]) continue;
        // The kind comes from byte 5, two bits per loop starting at bit 2. For example, b[5] =
        // 0x24 gives SL2 (0x24>>2)&3 = 1 "fire", SL3 (0x24>>4)&3 = 2 "alarm" and SL4 (0x24>>6)&3 =
        // 0 "security".
        loops.push_back({partitions[loop], formatStatusText("%d.%d %s%s)", e, a, kLoopNames[loop],
                                                            loopKindText((b[5] >> (2 * (loop + 1))) & 3))});
    }
    return loops;
}

// The name is "Partition p+1", plus " - comment" when the partition has one. The title puts the
// expander in front of the name.
HoverInfo LocalPartitionHover(const SystemModel& m, const MonitorStatusCopy& c, int i, int p) {
    HoverInfo h = withDefaultLabels();
    h.values = partitionValues(c.ExpanderPartitions[i], p);
    h.name = formatStatusText("Partition %d", p + 1);
    const std::string note = comment(m.PartitionComments[i][p], sizeof m.PartitionComments[i][p]);
    if (!note.empty()) h.name += " - " + cp1251ToUtf8(note);
    h.title = formatStatusText("Ostra %d, %s", i, h.name.c_str());
    h.text = PartitionDeviceLines(m, i, p);
    h.item = kLocalItemBase + i * kPartitionCount + p;
    return h;
}

// The text lists, for each present expander, the local partitions whose global-partition field
// equals j + 1, since that field counts from 1. Expanders with no such partition are left out.
HoverInfo GlobalPartitionHover(const SystemModel& m, const MonitorStatusCopy& c, int j) {
    HoverInfo h = withDefaultLabels();
    h.values = partitionValues(c.GlobalPartitions, j);
    h.name = formatStatusText("Glob partition %d", j + 1);
    h.title = formatStatusText("Composition of glob partition %d", j + 1);
    for (int i = 0; i < kExpanderCount; ++i) {
        if (!isExpanderPresent(m, i)) continue;
        std::string members;
        for (int p = 0; p < kPartitionCount; ++p) {
            if (static_cast<int>(PartitionBits::GlobalPartition::get(m.Expanders[i].Partitions[p].Word0)) ==
                j + 1)
                members += formatStatusText(" %d,", p + 1);
        }
        if (members.empty()) continue;
        // Drops the trailing comma. For example, members " 1, 4," becomes " 1, 4", and the line
        // reads "Ostra 2: 1, 4".
        members.pop_back();
        h.text += formatStatusText("\nOstra %d:", i) + members;
    }
    if (!h.text.empty()) h.text.erase(0, 1);
    h.item = kGlobalItemBase + j;
    return h;
}

HoverInfo ExpanderHover(const MonitorStatusCopy& c, int i) {
    // The expander's status bits are those the merge copied into its record, as its label's colour.
    const std::uint8_t status = c.ExpanderPartitions[i].status;
    // Spreads status bits 0..3 into four one-bit words so that nodeHover can read them at bit 0.
    // For example, status 0x05 gives {1, 0, 1, 0}: primary active, secondary Norm, link Norm, no
    // tamper.
    const std::uint16_t words[4] = {
        static_cast<std::uint16_t>(status & 1u), static_cast<std::uint16_t>(status >> 1 & 1u),
        static_cast<std::uint16_t>(status >> 2 & 1u), static_cast<std::uint16_t>(status >> 3 & 1u)};
    HoverInfo h = nodeHover(words, 0, true, isBitSet(c.AddressBypassWord, i));
    h.name = formatStatusText("Ostra %d", i);
    h.title = h.name;
    h.item = kExpanderItemBase + i;
    return h;
}

HoverInfo RouterHover(const MonitorStatusCopy& c, int r) {
    HoverInfo h = nodeHover(c.RouterStatusWords, r, false, false);
    h.name = formatStatusText("Ostra-M %d", r);
    h.title = h.name;
    h.item = kRouterItemBase + r;
    return h;
}

// Sets every value to an empty string, which clears all eight boxes. The item stays at -1, which
// makes the page hide its tooltip.
HoverInfo NoHover() {
    HoverInfo h = withDefaultLabels();
    for (auto& v : h.values) v = "";
    return h;
}

std::vector<MenuEntry> GlobalPartitionMenu(int j, bool withRearm) {
    // The texts live as long as the program: one set per partition.
    static std::array<std::array<std::string, 4>, kGlobalPartitionCount> texts = [] {
        std::array<std::array<std::string, 4>, kGlobalPartitionCount> t;
        for (int k = 0; k < kGlobalPartitionCount; ++k) {
            t[k] = {formatStatusText("Arm global partition N %d", k + 1),
                    formatStatusText("Disarm global partition N %d", k + 1),
                    formatStatusText("Reset fire alarm and faults in global partition N %d", k + 1),
                    formatStatusText("'Rearm' local partition N %d", k + 1)};
        }
        return t;
    }();
    const auto& t = texts[static_cast<std::size_t>(j & 0x0F)];
    // Menu ids put the action in the high byte and the partition in the low byte: 0x0B arm, 0x0C
    // disarm, 0x0D reset, 0x11 rearm. PartitionCommandOf decodes them.
    std::vector<MenuEntry> entries{
        {0x0B00 | j, t[0].c_str()}, {0x0C00 | j, t[1].c_str()}, {0x0D00 | j, t[2].c_str()}};
    if (withRearm) entries.push_back({0x1100 | j, t[3].c_str()});
    return entries;
}

std::vector<MenuEntry> LocalPartitionMenu(int e, int p, bool withRearm) {
    static std::array<std::array<std::array<std::string, 4>, kPartitionCount>, kExpanderCount> texts = [] {
        std::array<std::array<std::array<std::string, 4>, kPartitionCount>, kExpanderCount> t;
        for (int x = 0; x < kExpanderCount; ++x) {
            for (int q = 0; q < kPartitionCount; ++q) {
                t[x][q] = {formatStatusText("Arm local partition N %d, Ostra %d", q + 1, x),
                           formatStatusText("Disarm local partition N %d, Ostra %d", q + 1, x),
                           formatStatusText("Reset fire alarm and faults in local partition N %d, Ostra %d",
                                            q + 1, x),
                           formatStatusText("'Rearm' local partition N %d, Ostra %d", q + 1, x)};
            }
        }
        return t;
    }();
    const auto& t = texts[static_cast<std::size_t>(e & 0x0F)][static_cast<std::size_t>(p & 0x0F)];
    // Packs the expander into the high nibble and the partition into the low one. For example, e =
    // 3 and p = 5 give 0x35, so the arm id is 0x0E35.
    const int low = (e & 0x0F) << 4 | (p & 0x0F);
    std::vector<MenuEntry> entries{
        {0x0E00 | low, t[0].c_str()}, {0x0F00 | low, t[1].c_str()}, {0x1000 | low, t[2].c_str()}};
    if (withRearm) entries.push_back({0x1200 | low, t[3].c_str()});
    return entries;
}

bool OffersLocalMenu(const SystemModel& m, int e) {
    const std::uint8_t identity = m.ExpanderIdentity[e];
    return identity != 0 && identity != 0x11 && identity != 0x21;
}

// Takes the low nibble as the partition and the next nibble as the expander. For example, 0x0E35
// gives {5 + 256, 3, 3}. Global ids give expander 0 and an item without the +256. The actions are
// 3 arm, 4 disarm, 5 reset and 14 rearm.
std::optional<PartitionCommand> PartitionCommandOf(int id) {
    if (id < 0x0B00 || id > 0x12FF) return std::nullopt;
    const int p = id & 0x0F;
    const int e = (id >> 4) & 0x0F;
    switch (id >> 8) {
        case 0x0B:
            return PartitionCommand{p, 0, 3};
        case 0x0C:
            return PartitionCommand{p, 0, 4};
        case 0x0D:
            return PartitionCommand{p, 0, 5};
        case 0x11:
            return PartitionCommand{p, 0, 14};
        case 0x0E:
            return PartitionCommand{p + 256, e, 3};
        case 0x0F:
            return PartitionCommand{p + 256, e, 4};
        case 0x10:
            return PartitionCommand{p + 256, e, 5};
        case 0x12:
            return PartitionCommand{p + 256, e, 14};
        default:
            return std::nullopt;
    }
}

// The +256 that PartitionCommandOf adds marks a local item (bit 0x100). The low nibble plus 1 is
// the partition number shown. Any action other than 3, 4 or 5 gets the rearm caption, which names
// no expander.
std::string PartitionCommandCaption(int item, int expander, int action) {
    const int n = (item & 0x0F) + 1;
    const bool local = (item & 0x100) != 0;
    switch (action) {
        case 3:
            return local ? formatStatusText("Partition N %d, Ostra %d arming is in progress", n, expander)
                         : formatStatusText("Global partitions arming N %d is in progress", n);
        case 4:
            return local ? formatStatusText("Partitions N %d, Ostra %d disarming is in progress", n, expander)
                         : formatStatusText("Global partition N %d disarming is in progress", n);
        case 5:
            return local ? formatStatusText("Partition N %d, Ostra %d resetting is in progress", n, expander)
                         : formatStatusText("Global partition N %d resetting is in progress", n);
        default:
            return local ? formatStatusText("Partition N %d 'rearming' is in progress", n)
                         : formatStatusText("Global partition N %d 'rearming' is in progress", n);
    }
}

std::string GroupsCommandCaption(bool on) {
    return on ? "Groups activation is in progress" : "Groups disactivation is in progress";
}

}  // namespace vessari

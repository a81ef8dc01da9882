// The devices status window's rules as data.
#include "monitor/devices_status.h"

#include <array>
#include <cstdio>

#include "core/model/bit_field.h"
#include "core/model/device_names.h"
#include "core/model/model_defaults.h"
#include "monitor/status_view.h"
#include "monitor/utf8_characters.h"
#include "platform/code_page.h"

namespace vessari {
namespace {

// The actuating block's loops are listed under each partition a loop names, wherever the block
// itself sits.
constexpr int kActuatingBlockDeviceType = 14;

template <class... Args>
std::string formatDevicesText(const char* pattern, Args... args) {
    // snprintf cuts longer results to 511 bytes plus the terminating zero.
    char text[512];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// One image per device kind and variant: type, subtype (-1 every subtype not listed) and the global flag.
struct ImageKind {
    int type;
    int subtype;
    bool global;
};
// The order is the image order: entry k is image kFirstDeviceImage + k, so reordering or inserting
// entries shifts the images of every later kind.
constexpr std::array<ImageKind, 30> kImageKinds = {{
    {1, -1, false}, {2, 4, false},  {2, 5, false},   {2, -1, false}, {3, 1, false},  {3, 2, false},
    {3, 3, false},  {3, 4, false},  {3, -1, false},  {4, -1, false}, {4, -1, true},  {5, -1, false},
    {6, -1, false}, {6, -1, true},  {7, -1, false},  {9, -1, false}, {9, -1, true},  {11, 0, false},
    {11, 1, false}, {11, 3, false}, {11, 4, false},  {11, 0, true},  {11, 1, true},  {13, 2, false},
    {13, 3, false}, {13, 4, false}, {13, -1, false}, {13, 3, true},  {13, -1, true}, {14, -1, false},
}};

// An entry with the same type, global flag and subtype wins at once; otherwise the "-1" entry of
// that type and flag is the answer, else kNoImage. Example: type 3, subtype 2, not global gives
// entry 5; type 3, subtype 7 gives entry 8 ({3, -1}); type 11, subtype 2 has neither and gives
// kNoImage.
int findImage(int type, int subtype, bool global) {
    int fallback = kNoImage;
    for (std::size_t k = 0; k < kImageKinds.size(); ++k) {
        const ImageKind& kind = kImageKinds[k];
        if (kind.type != type || kind.global != global) continue;
        if (kind.subtype == subtype) return kFirstDeviceImage + static_cast<int>(k);
        if (kind.subtype == -1) fallback = kFirstDeviceImage + static_cast<int>(k);
    }
    return fallback;
}

// Subtypes 0 and 2 are both tried because type 11 lists only specific subtypes (subtype 0 finds
// it), while types with a "-1" entry are found either way.
bool hasImage(int type) {
    return findImage(type, 0, false) != kNoImage || findImage(type, 2, false) != kNoImage;
}

const char* imageShortName(int type, int subtype) {
    // A type absent from the table, such as 8, shows as "Unknown." whatever its subtype.
    return hasImage(type) ? DeviceShortName(type, subtype) : "Unknown.";
}

// The suffix a global device's tree item carries.
const char* globalSuffix(int type) {
    // Types 11 and 13 get "- GLOB" with a space, all other global devices "-GLOB".
    return type == 11 || type == 13 ? "- GLOB" : "-GLOB";
}

// Types 2 and 5 always count as fire devices, type 3 only when bit 0 of its options is set.
bool isFireType(const ChildDeviceRecord& d) {
    const int type = deviceType(d);
    return type == 2 || type == 5 || (type == 3 && (d.DeviceOptions & 0x01));
}

bool isControlUnitType(int type) {
    return type == 4 || type == 9;
}

std::string withDashes(const std::string& first) {
    // The dash line matches the first line's length in characters, not bytes, so a Cyrillic
    // comment is underlined once per letter.
    return first + "\r\n" + std::string(utf8Characters(first), '-');
}

std::string commentOf(const char* field, std::size_t size) {
    // An empty field adds nothing; otherwise the text is converted from CP1251 and wrapped as "
    // (comment)".
    const std::string_view text = fieldText(field, size);
    return text.empty() ? std::string() : " (" + cp1251ToUtf8(text) + ")";
}

bool partitionArmed(const MonitorStatusCopy& c, int e, int p) {
    return isBitSet(c.ExpanderPartitions[e].armed, p);
}

// Priority runs alarm, trouble, active, then the kind's own image. Status bit 3 is the active bit,
// and 0xD7 tests bits 0, 1, 2, 4, 6 and 7. Example: a type 4 control unit with status 0x08 in an
// armed partition is neither alarm nor active and shows its kind image; a type 2 detector with
// 0x08 shows alarm even when disarmed.
int deviceImage(const SystemModel& m, const MonitorStatusCopy& c, int e, int a, int p) {
    const ChildDeviceRecord& d = m.Expanders[e].Devices[a];
    const int type = deviceType(d);
    const std::uint32_t status = c.DeviceStatusWords[e][a];
    const bool active = isBitSet(status, 3);
    if (active && ((partitionArmed(c, e, p) && !isControlUnitType(type)) || isFireType(d)))
        return kImageAlarm;
    if (status & 0xD7u) return kImageTrouble;
    if (active && !isControlUnitType(type)) return kImageActive;
    return DeviceKindImage(type, m.DeviceSubtypes[e][a], IsGlobalStatusDevice(m, e, a));
}

// Keeps references only, so a builder must not outlive the model, status copy and window state it
// was given.
class TreeBuilder {
public:
    TreeBuilder(const SystemModel& m, const MonitorStatusCopy& c, const StatusWindowState& w)
        : m_m(m), m_c(c), m_w(w) {}

    // In global form each present expander is offered, and addExpanderBranch drops those without a
    // partition in the window's global; in local form only the window's expander is added, and an
    // out-of-range one leaves the root alone.
    StatusTreeItem build() {
        StatusTreeItem root = rootItem();
        root.expanded = true;
        if (m_w.global) {
            for (int e = 0; e < kExpanderCount; ++e) {
                if (isExpanderPresent(m_m, e)) addExpanderBranch(root, e);
            }
            if (m_w.expander < 0) root.bold = true;
        } else if (m_w.expander >= 0 && m_w.expander < kExpanderCount) {
            addExpanderBranch(root, m_w.expander);
        }
        return root;
    }

private:
    StatusTreeItem rootItem() const {
        StatusTreeItem root;
        const int g = m_w.globalNumber;
        // A global number outside 1..kGlobalPartitionCount gives the placeholder root "-" with
        // image 0 and data 0.
        if (g < 1 || g > kGlobalPartitionCount) {
            root.text = "-";
            root.image = 0;
            return root;
        }
        root.text = formatDevicesText("Glob. %d", g);
        root.data = GlobalPartitionItemData(g);
        root.image = PartitionStateImage(m_c.GlobalPartitions, g - 1);
        return root;
    }

    int globalOf(int e, int p) const {
        return static_cast<int>(PartitionBits::GlobalPartition::get(m_m.Expanders[e].Partitions[p].Word0));
    }

    void addExpanderBranch(StatusTreeItem& parent, int e) {
        if (m_w.global) {
            bool member = false;
            // An expander belongs to the global if any of its partitions names that global number.
            for (int p = 0; p < kPartitionCount; ++p) member |= globalOf(e, p) == m_w.globalNumber;
            if (!member) return;
        }
        const ExpanderRecord& x = m_m.Expanders[e];
        StatusTreeItem item;
        item.text = formatDevicesText("Ostra %d", e);
        item.data = ExpanderItemData(e);
        // An expander type field of 0 picks the TMEK image; every other value picks the other
        // family.
        item.image = ExpanderHeaderBits::ExpanderType::get(x.ExpanderHeader) == 0 ? kImageExpanderTmek
                                                                                  : kImageExpanderOther;
        item.ghosted = !ExpanderStateBits::Programmed::test(x.ExpanderState);
        item.expanded = true;
        for (int p = 0; p < kPartitionCount; ++p) {
            // Partitions are listed from the status copy's withDevices bits, not from the model,
            // so a partition the copy does not mark stays hidden.
            if (!isBitSet(m_c.ExpanderPartitions[e].withDevices, p)) continue;
            if (m_w.global && globalOf(e, p) != m_w.globalNumber) continue;
            item.children.push_back(partitionItem(e, p));
        }
        parent.children.push_back(std::move(item));
    }

    StatusTreeItem partitionItem(int e, int p) {
        StatusTreeItem item;
        item.text = formatDevicesText("Partition %d", p + 1) +
                    commentOf(m_m.PartitionComments[e][p], sizeof m_m.PartitionComments[e][p]);
        item.data = LocalPartitionItemData(e, p);
        item.image = PartitionStateImage(m_c.ExpanderPartitions[e], p);
        if (e == m_w.expander && p == m_w.partition) item.bold = item.expanded = true;
        const ExpanderRecord& x = m_m.Expanders[e];
        // Slot 0 is skipped; device slots start at 1.
        for (int a = 1; a < kDeviceSlots; ++a) {
            const ChildDeviceRecord& d = x.Devices[a];
            if (!isDevicePresent(d)) continue;
            // A device appears only under the partition in its own device word.
            if (static_cast<int>(DeviceWordBits::Partition::get(d.DeviceWord)) == p)
                item.children.push_back(deviceItem(e, p, a));
            // A block's loops are checked for every partition the loop runs over, so one block can
            // list loops under several partitions.
            if (deviceType(d) == kActuatingBlockDeviceType) addLoops(item, e, p, a);
        }
        return item;
    }

    StatusTreeItem deviceItem(int e, int p, int a) {
        const ChildDeviceRecord& d = m_m.Expanders[e].Devices[a];
        const int type = deviceType(d);
        StatusTreeItem item;
        // Example: expander 2, slot 5, a global type 11 gives "2.5 <short name>- GLOB (comment)".
        item.text = formatDevicesText("%d.%d ", e, a) + imageShortName(type, m_m.DeviceSubtypes[e][a]);
        if (IsGlobalStatusDevice(m_m, e, a)) item.text += globalSuffix(type);
        item.text += commentOf(m_m.Comments[e][a], sizeof m_m.Comments[e][a]);
        item.data = DeviceItemData(e, p, a);
        item.image = deviceImage(m_m, m_c, e, a, p);
        item.ghosted = !DeviceWordBits::Stored::test(d.DeviceWord);
        return item;
    }

    void addLoops(StatusTreeItem& parent, int e, int p, int a) {
        const ChildDeviceRecord& d = m_m.Expanders[e].Devices[a];
        for (const BlockLoop& loop : ActuatingBlockLoops(m_m, e, a)) {
            if (loop.partition != p) continue;
            StatusTreeItem item;
            item.text = loop.text;
            // Loops carry address 0, which ItemAddress reads back for them.
            item.data = DeviceItemData(e, p, 0);
            // A loop always shows the type 14 image, the table's {14, -1} entry.
            item.image = DeviceKindImage(kActuatingBlockDeviceType, 0, false);
            item.ghosted = !DeviceWordBits::Stored::test(d.DeviceWord);
            parent.children.push_back(std::move(item));
        }
    }

    const SystemModel& m_m;
    const MonitorStatusCopy& m_c;
    const StatusWindowState& m_w;
};

}  // namespace

// Item data packs a kind flag in bits 16..19, the expander in bits 12..15, the partition in bits
// 8..11 and the address in bits 0..5; only the low four bits of e, p and g-1 are kept. A global
// partition sets bit 19: g = 3 gives 0x80200.
std::uint32_t GlobalPartitionItemData(int g) {
    return static_cast<std::uint32_t>(((g - 1) & 0x0F) | 0x800) << 8;
}
std::uint32_t ExpanderItemData(int e) {
    // Sets bit 17: e = 5 gives 0x25000.
    return static_cast<std::uint32_t>((e & 0x0F) | 0x20) << 12;
}
std::uint32_t LocalPartitionItemData(int e, int p) {
    // Sets bit 18: e = 2, p = 3 gives 0x42300.
    return static_cast<std::uint32_t>(((e & 0x0F) | 0x40) << 4 | (p & 0x0F)) << 8;
}
std::uint32_t DeviceItemData(int e, int p, int a) {
    // Sets bit 16: e = 2, p = 3, a = 5 gives 0x12305.
    return static_cast<std::uint32_t>(((e & 0x0F) | 0x10) << 4 | (p & 0x0F)) << 8 |
           static_cast<std::uint32_t>(a & 0x3F);
}

StatusItemKind ItemKindOf(std::uint32_t data) {
    // Each item data function sets exactly one flag, so the order of tests matters only for values
    // made elsewhere.
    if (data & (1u << 19)) return StatusItemKind::GlobalPartition;
    if (data & (1u << 18)) return StatusItemKind::LocalPartition;
    if (data & (1u << 17)) return StatusItemKind::Expander;
    if (data & (1u << 16)) return StatusItemKind::Device;
    return StatusItemKind::None;
}

int DeviceImageCount() {
    return static_cast<int>(kImageKinds.size());
}

int DeviceKindImage(int type, int subtype, bool global) {
    if (global) {
        // Type 13 subtype 2 keeps its own image; subtype 4 of types 11 and 13 has no global one.
        const bool variant = (type == 4 || type == 6 || type == 9) ||
                             (type == 11 && subtype != 2 && subtype != 4) ||
                             (type == 13 && subtype != 2 && subtype != 4);
        // Subtypes 1 and 3 of type 11 share one global image.
        if (variant) return findImage(type, type == 11 && subtype == 3 ? 1 : subtype, true);
    }
    if (type == 11 && subtype == 2) return kNoImage;
    return findImage(type, subtype, false);
}

int DeviceImageType(int image) {
    // Any number outside the device image range gives type 0.
    const int k = image - kFirstDeviceImage;
    return k >= 0 && k < DeviceImageCount() ? kImageKinds[static_cast<std::size_t>(k)].type : 0;
}

bool DeviceImageIsGlobal(int image) {
    const int k = image - kFirstDeviceImage;
    return k >= 0 && k < DeviceImageCount() && kImageKinds[static_cast<std::size_t>(k)].global;
}

bool IsGlobalStatusDevice(const SystemModel& m, int e, int a) {
    const ChildDeviceRecord& d = m.Expanders[e].Devices[a];
    const int type = deviceType(d);
    // Types 4, 6 and 9 are decided by IsGlobalControlUnit, which takes the slot before the
    // expander; types 11 and 13 by their option bit.
    if (type == 4 || type == 6 || type == 9) return IsGlobalControlUnit(a, e, m);
    if (type == 11 || type == 13) return (d.DeviceOptions & kDeviceOptionGlobal) != 0;
    return false;
}

int PartitionStateImage(const GlobalPartitionState& s, int b) {
    // Priority runs alarm, trouble, armed, active, then disarmed; b is the partition's bit, which
    // for a global partition is its number minus 1.
    if (isBitSet(s.alarm, b) || isBitSet(s.fire, b) || isBitSet(s.duress, b)) return kImageAlarm;
    if (isBitSet(s.fireWarning, b) || isBitSet(s.fault, b) || isBitSet(s.tamper, b)) return kImageTrouble;
    if (isBitSet(s.armed, b)) return kImageArmed;
    if (isBitSet(s.active, b)) return kImageActive;
    return kImageDisarmed;
}

std::string DeviceStatusText(const SystemModel& m, const MonitorStatusCopy& c, int e, int a) {
    const ChildDeviceRecord& d = m.Expanders[e].Devices[a];
    const int type = deviceType(d);
    std::string text =
        withDashes(formatDevicesText("%d.%d %s%s", e, a, imageShortName(type, m.DeviceSubtypes[e][a]),
                                     IsGlobalStatusDevice(m, e, a) ? "-GLOB " : " "));
    const std::uint32_t s = c.DeviceStatusWords[e][a];
    // A control unit gets only the header plus "Norm" when none of bits 0, 1, 2, 6 and 7 (0xC7) is
    // set; otherwise the header stands alone.
    if (isControlUnitType(type)) {
        if (!(s & 0xC7u)) text += "\r\nNorm";
        return text;
    }
    // 0xDF adds bit 3 to the trouble bits; bit 5 never affects the text.
    if (!(s & 0xDFu)) return text + "\r\nNorm";
    if (isBitSet(s, 3)) {
        // A fire detector's alarm is a fire whether its partition is armed or not.
        const int p = static_cast<int>(DeviceWordBits::Partition::get(d.DeviceWord));
        text += isFireType(d) ? "\r\nFIRE!" : partitionArmed(c, e, p) ? "\r\nALARM!" : "\r\nActive";
    }
    // Lines follow this fixed order, not bit order.
    if (isBitSet(s, 0)) text += "\r\nTamper alarm!";
    if (isBitSet(s, 6)) text += "\r\nSubstitution attempt!";
    if (isBitSet(s, 4)) text += "\r\nGeneralized fault!";
    if (isBitSet(s, 7)) text += "\r\nNo link!";
    if (isBitSet(s, 2)) text += "\r\nPrimary supply fault!";
    if (isBitSet(s, 1)) text += "\r\nSecondary battery discharge!";
    return text;
}

std::string PartitionStatusText(const SystemModel& m, const MonitorStatusCopy& c, int e, int p) {
    const ExpanderPartitionState& s = c.ExpanderPartitions[e];
    // The header reads for example "Ostra2, Partition 4 (comment)" for e = 2, p = 3, followed by
    // the armed state and then each set flag in this order.
    std::string text = withDashes(formatDevicesText("Ostra%d, Partition %d", e, p + 1) +
                                  commentOf(m.PartitionComments[e][p], sizeof m.PartitionComments[e][p]));
    text += isBitSet(s.armed, p) ? "\r\nArmed" : "\r\nDisarmed";
    if (isBitSet(s.active, p)) text += ", active";
    if (isBitSet(s.fire, p)) text += "\r\nFIRE!";
    if (isBitSet(s.fireWarning, p)) text += "\r\nFIRE WARNING!";
    if (isBitSet(s.alarm, p)) text += "\r\nALARM!";
    if (isBitSet(s.duress, p)) text += "\r\nDURESS!";
    if (isBitSet(s.tamper, p)) text += "\r\nTamper!";
    if (isBitSet(s.fault, p)) text += "\r\nFault!";
    return text;
}

StatusTreeItem BuildStatusTree(const SystemModel& m, const MonitorStatusCopy& c, const StatusWindowState& w) {
    // The builder is a temporary, so the tree returned holds copies and no references into m, c or
    // w.
    return TreeBuilder(m, c, w).build();
}

}  // namespace vessari

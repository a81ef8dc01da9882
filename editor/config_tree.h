// The Configuration tab's topology tree as plain data: item texts, images, data words and order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/bit_field.h"
#include "core/model/system_model.h"

namespace vessari {

// The 32-bit data word of a tree item.
namespace TreeItemDataBits {
using Address = BitField<0, 10>;  // expander or router address
using Slot = BitField<0, 4>;      // system-device slot 1-8
using Kind = BitField<10, 2>;     // 0 expander or router, 1 the root, 2 a system-device item
using Number = BitField<12, 4>;   // expander number, or router number 0-15
using Router = Flag<16>;
}  // namespace TreeItemDataBits

enum TreeItemKind : std::uint32_t { kTreeKindNode = 0, kTreeKindRoot = 1, kTreeKindSystemDevice = 2 };
constexpr std::uint32_t kTreeRootData = 0x400;
constexpr std::uint32_t kTreeSystemDevicesData = 0x800;

// Image indices the tree uses for its own items.
constexpr int kImageRoot = 0;
constexpr int kImageCn = 1;
constexpr int kImageTmek = 2;
constexpr int kImageTmef = 3;
constexpr int kImageSystemDevices = 15;
constexpr int kImageKeypadSystemDevice = 16;
constexpr int kImageRouter = 29;

enum class ItemLook { Normal, Bold, Cut };  // Cut: dimmed, the node is not programmed

struct ConfigTreeItem {
    std::string text;  // Windows-1251 bytes (comments come from the model)
    int image = 0;
    std::uint32_t data = 0;
    ItemLook look = ItemLook::Normal;
    // The expander (0-15) or router (16-31) whose item this is; -1 for the root, the system-device items
    // and a "TMEK XX" placeholder of an address that no expander holds.
    int node = -1;
    int parent = -1;
    std::vector<int> children;  // indices into ConfigTree::items, in display order
};

struct ConfigTree {
    std::vector<ConfigTreeItem> items;  // items[0] is the root

    const ConfigTreeItem& root() const { return items.front(); }
};

ConfigTree BuildConfigTree(const SystemModel& m);

// True when a system-device slot holds a device (type other than 0 and 31).
bool HasSystemDevices(const SystemModel& m);

// "CN TMEK 0" and its kin, with the comment and the needs-programming mark.
std::string CnItemText(const SystemModel& m);
// "TMEK 3", "TMEF 3" and their kin, with the comment and the needs-programming mark.
std::string ExpanderItemText(const SystemModel& m, int expander);
// "Ostra-M 2", with the needs-programming mark.
std::string RouterItemText(const SystemModel& m, int router);
// "3 Keypad KM-R" and its kin for slot 1-8.
std::string SystemDeviceItemText(const SystemModel& m, int slot);
int SystemDeviceImage(const SystemModel& m, int slot);

// Bits 4-7 of an expander's Subtype byte: 1 the -I variant, 2 the -M variant.
int ExpanderVariant(const SystemModel& m, int expander);
// The comment of device `slot` of an expander (slot 0: the expander itself), as bytes.
std::string CommentText(const SystemModel& m, int expander, int slot);

}  // namespace vessari

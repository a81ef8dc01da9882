// Builds the topology tree of the Configuration tab from the model.
#include "editor/config_tree.h"

#include <algorithm>

#include "core/model/system_model.h"
#include "core/programming/message_text.h"
#include "editor/device_catalogue.h"
#include "editor/topology_address.h"
#include "platform/code_page.h"

namespace vessari {
namespace {

// Builds the Configuration tab's tree as a flat list of ConfigTreeItem, each holding its parent's
// index and its children's indexes, with the root at index 0. TreeBuilder adds the root and stops
// there when expander 0 is absent. Otherwise it adds the system device group, then the CN, then
// below the CN either every expander and router side by side (dynamic routing) or the expanders
// nested by the digits of their addresses (static routing). The free functions give the items'
// texts and images, and append " -" where the Changed bit is set.
const char* const kPlaceholderText = "TMEK XX";

// " (comment)" when the expander has one, then " -" when it needs programming.
std::string nodeMarks(const SystemModel& m, int expander) {
    std::string marks;
    // Example: the comment "Hall" with Changed set gives " (Hall) -".
    const std::string comment = CommentText(m, expander, 0);
    if (!comment.empty()) marks += " (" + comment + ")";
    if (ExpanderStateBits::Changed::test(m.Expanders[expander].ExpanderState)) marks += " -";
    return marks;
}

bool isProgrammed(const SystemModel& m, int i) {
    return ExpanderStateBits::Programmed::test(m.Expanders[i].ExpanderState);
}

class TreeBuilder {
public:
    explicit TreeBuilder(const SystemModel& m) : m_model(m) {}

    ConfigTree build() {
        const bool dynamic = isDynamicRouting(m_model);
        add(-1, dynamic ? "System (with dynamic routing)" : "System", kImageRoot, kTreeRootData, -1);
        // Without expander 0 the tree is the root alone.
        if (!isExpanderPresent(m_model, 0)) return std::move(m_tree);
        if (HasSystemDevices(m_model)) addSystemDevices();
        const int cn = addCn(dynamic);
        if (dynamic) {
            addDynamicNodes(cn);
        } else {
            addStaticNodes(cn);
        }
        return std::move(m_tree);
    }

private:
    // The new item's index is its position in items, so the root (parent -1) gets 0, which the
    // later add(0, ...) calls rely on; the parent is looked up again after push_back because the
    // push may move the items.
    int add(int parent, std::string text, int image, std::uint32_t data, int node) {
        ConfigTreeItem item;
        item.text = std::move(text);
        item.image = image;
        item.data = data;
        item.node = node;
        item.parent = parent;
        m_tree.items.push_back(std::move(item));
        const int index = static_cast<int>(m_tree.items.size()) - 1;
        if (parent >= 0) m_tree.items[parent].children.push_back(index);
        return index;
    }

    void addSystemDevices() {
        const int node = add(0, "System devices", kImageSystemDevices, kTreeSystemDevicesData, -1);
        for (int slot = 1; slot <= kSystemDeviceSlotCount; ++slot) {
            const int type =
                static_cast<int>(SystemDeviceBits::Type::get(m_model.SystemDevices[slot - 1].TypeByte));
            // Types 0 and 31 are skipped, the same test HasSystemDevices uses.
            if (type == 0 || type == 31) continue;
            // The slot number, 1 to kSystemDeviceSlotCount, is ORed into the group's data.
            add(node, SystemDeviceItemText(m_model, slot), SystemDeviceImage(m_model, slot),
                kTreeSystemDevicesData | static_cast<std::uint32_t>(slot), -1);
        }
    }

    int addCn(bool dynamic) {
        // The CN's data is 0, or 0x80 under dynamic routing; the config menus recognise the CN by
        // these values.
        const int cn = add(0, CnItemText(m_model), kImageCn, dynamic ? 0x80u : 0u, 0);
        // Bold when programmed, otherwise Cut.
        m_tree.items[cn].look = isProgrammed(m_model, 0) ? ItemLook::Bold : ItemLook::Cut;
        return cn;
    }

    // Gives an item the text, image and look of expander i.
    void describeExpander(int index, int i) {
        auto& item = m_tree.items[index];
        item.text = ExpanderItemText(m_model, i);
        const int type = expanderTypeOf(m_model, i);
        // TMEF image for types 1 and 2 and TMEK for the rest; an unprogrammed expander is shown
        // Cut.
        item.image = (type == 1 || type == 2) ? kImageTmef : kImageTmek;
        item.look = isProgrammed(m_model, i) ? ItemLook::Normal : ItemLook::Cut;
    }

    void addDynamicNodes(int cn) {
        for (int i = 1; i < kExpanderCount; ++i) {
            if (!isExpanderPresent(m_model, i)) continue;
            // Packs the address with the expander number from bit 12 up; for example, expander 5
            // at address 0x21 gives 0x5021.
            const std::uint32_t data = expanderAddressOf(m_model, i) | static_cast<std::uint32_t>(i) << 12;
            describeExpander(add(cn, {}, kImageTmek, data, i), i);
        }
        for (int r = 0; r < kRouterCount; ++r) {
            const std::uint32_t flags = m_model.Routers[r].RouterFlags;
            if (!RouterFlagsBits::Present::test(flags)) continue;
            const std::uint32_t data = RouterFlagsBits::Address::get(flags) |
                                       static_cast<std::uint32_t>(r) << 12 | TreeItemDataBits::Router::kMask;
            // A router's node is kExpanderCount + r, the same numbering CompareModelPart uses.
            const int index = add(cn, RouterItemText(m_model, r), kImageRouter, data, kExpanderCount + r);
            // Absent routers are skipped above; a present but unprogrammed router is shown Cut.
            if (!RouterFlagsBits::Programmed::test(flags)) m_tree.items[index].look = ItemLook::Cut;
        }
    }

    // Static routing: every expander hangs under its parent digit by digit; a missing parent becomes
    // a "TMEK XX" placeholder that a later expander at that address completes.
    void addStaticNodes(int cn) {
        for (int i = 1; i < kExpanderCount; ++i) {
            if (!isExpanderPresent(m_model, i)) continue;
            const std::uint32_t address = expanderAddressOf(m_model, i);
            const int depth = staticDepth(address);
            if (depth == 0) continue;  // top digit 0: not shown
            int current = cn;
            // Walks from level 4 down through depth levels (depth 2 visits levels 4 and 3),
            // creating any missing item on the way; the last item reached belongs to this
            // expander.
            for (int level = 4; level > 4 - depth; --level) current = childForDigit(current, address, level);
            completeNode(current, i);
        }
    }

    int childForDigit(int parent, std::uint32_t address, int level) {
        // First reuses a child whose address has the same digit at this level.
        const int digit = staticDigit(address, level);
        for (int child : m_tree.items[parent].children) {
            if (staticDigit(TreeItemDataBits::Address::get(m_tree.items[child].data), level) == digit)
                return child;
        }
        const std::uint32_t parentAddress = TreeItemDataBits::Address::get(m_tree.items[parent].data);
        // Otherwise the child's address is the parent's with this digit put in at bit 2*level; for
        // example, digit 1 at level 4 under address 0 gives 0x100.
        const std::uint32_t childAddress = parentAddress | static_cast<std::uint32_t>(digit) << (2 * level);
        // If an expander already holds that address, the new item carries its number, though its
        // text stays the placeholder until completeNode describes it.
        const int n = FindExpanderByAddress(m_model, childAddress);
        // A placeholder of an address nobody holds carries no expander number.
        const std::uint32_t data = childAddress | (n >= 0 ? static_cast<std::uint32_t>(n) << 12 : 0u);
        const int index = add(parent, kPlaceholderText, kImageTmek, data, n);
        auto& siblings = m_tree.items[parent].children;
        // Siblings are kept sorted by their whole data value, address plus number above bit 12;
        // the returned index still names the new item because only the children list is reordered.
        std::stable_sort(siblings.begin(), siblings.end(),
                         [this](int a, int b) { return m_tree.items[a].data < m_tree.items[b].data; });
        return index;
    }

    void completeNode(int index, int i) {
        auto& item = m_tree.items[index];
        // Only an address with a zero digit above a non-zero one lands on a placeholder nobody holds.
        if (item.node < 0) {
            // The placeholder takes expander i's number both in node and in the data's Number
            // field.
            item.node = i;
            TreeItemDataBits::Number::assign(item.data, static_cast<std::uint32_t>(i));
        }
        // Replaces the placeholder's text, image and look in every case.
        describeExpander(index, i);
    }

    const SystemModel& m_model;
    ConfigTree m_tree;
};

}  // namespace

ConfigTree BuildConfigTree(const SystemModel& m) {
    // Each call builds a fresh tree; TreeBuilder holds its reference to m only while building.
    return TreeBuilder(m).build();
}

bool HasSystemDevices(const SystemModel& m) {
    for (const auto& slot : m.SystemDevices) {
        const auto type = SystemDeviceBits::Type::get(slot.TypeByte);
        if (type != 0 && type != 31) return true;
    }
    return false;
}

int ExpanderVariant(const SystemModel& m, int expander) {
    // Upper four bits of ExpanderSubtype; for example, 0x25 gives 2, which is shown as TMEK-M.
    return static_cast<int>((m.ExpanderSubtype[expander] >> 4) & 0x0F);
}

std::string CommentText(const SystemModel& m, int expander, int slot) {
    return std::string(fieldText(m.Comments[expander][slot], sizeof m.Comments[expander][slot]));
}

std::string CnItemText(const SystemModel& m) {
    std::string text;
    // Types 1-3 have fixed names; any other type is named by its variant: 1 gives TMEK-I, 2 gives
    // TMEK-M, anything else TMEK.
    switch (expanderTypeOf(m, 0)) {
        case 1:
            text = "CN NKV-TL 0";
            break;
        case 2:
            text = "CN TMEF-240 0";
            break;
        case 3:
            text = "CN TMEK 0";
            break;
        default: {
            const int variant = ExpanderVariant(m, 0);
            text = variant == 1 ? "CN TMEK-I 0 " : variant == 2 ? "CN TMEK-M 0" : "CN TMEK 0";
        }
    }
    return text + nodeMarks(m, 0);
}

std::string ExpanderItemText(const SystemModel& m, int expander) {
    const char* format = "TMEK %d";
    const int type = expanderTypeOf(m, expander);
    // Variants change only the name of type 0; type 3 and the rest stay TMEK.
    if (type == 1 || type == 2) {
        format = "TMEF %d";
    } else if (type == 0) {
        const int variant = ExpanderVariant(m, expander);
        if (variant == 1) format = "TMEK-I %d";
        if (variant == 2) format = "TMEK-M %d";
    }
    return FormatMessageText(format, expander) + nodeMarks(m, expander);
}

std::string RouterItemText(const SystemModel& m, int router) {
    std::string text = FormatMessageText("Ostra-M %d", router);
    // Routers show no comment, only the Changed mark.
    if (RouterFlagsBits::Changed::test(m.Routers[router].RouterFlags)) text += " -";
    return text;
}

std::string SystemDeviceItemText(const SystemModel& m, int slot) {
    const auto byte = m.SystemDevices[slot - 1].TypeByte;
    const int type = static_cast<int>(SystemDeviceBits::Type::get(byte));
    const int subtype = static_cast<int>(SystemDeviceBits::Subtype::get(byte));
    std::string kind;
    if (type == 8) {
        kind = KeypadKindName(subtype);
    } else if (type == 12) {
        kind = CommunicationKindName(subtype);
    } else {
        kind = FormatMessageText("Type %d", type);
    }
    // Example: slot 3 holding a keypad gives "3 " followed by KeypadKindName of its subtype.
    return FormatMessageText("%d ", slot) + kind;
}

int SystemDeviceImage(const SystemModel& m, int slot) {
    const auto byte = m.SystemDevices[slot - 1].TypeByte;
    const auto type = SystemDeviceBits::Type::get(byte);
    // Keypads and communication devices have their own images; other types reuse the group image.
    if (type == 8) return kImageKeypadSystemDevice;
    if (type != 12) return kImageSystemDevices;
    constexpr int kCommunicationImages[8] = {17, 22, 20, 21, 23, 22, 15, 15};
    // Communication devices pick their image by subtype.
    return kCommunicationImages[SystemDeviceBits::Subtype::get(byte)];
}

}  // namespace vessari

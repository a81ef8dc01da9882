// Builds and sorts the rows of the Configuration tab's device list.
#include "editor/device_list.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "core/programming/message_text.h"
#include "editor/device_catalogue.h"

namespace vessari {
namespace {

// "-" marks an item that needs programming and "+" one that does not. Expander rows pass the
// Changed bit, device rows the NotProgrammed bit.
const char* progMark(bool needsProgramming) {
    return needsProgramming ? "-" : "+";
}

// Holds references to the model and the tree, so both must outlive it. build moves the rows out,
// so each instance serves one build.
class ListBuilder {
public:
    ListBuilder(const SystemModel& m, const ConfigTree& tree) : m_model(m), m_tree(tree) {}

    // An index out of range, including -1, gives no rows. The root lists the CN row only when it
    // has children. A system-device item and any other kind list nothing.
    std::vector<DeviceListRow> build(int selected) {
        if (selected < 0 || selected >= static_cast<int>(m_tree.items.size())) return {};
        const ConfigTreeItem& item = m_tree.items[selected];
        switch (TreeItemDataBits::Kind::get(item.data)) {
            case kTreeKindRoot:
                if (!item.children.empty()) addCnRow();
                break;
            case kTreeKindNode:
                addNodeRows(item);
                break;
            default:  // system devices list nothing
                break;
        }
        return std::move(m_rows);
    }

private:
    // Bits 24-31 of the data word get the row's own index, so it wraps after 256 rows. The
    // returned reference is valid only until the next newRow, because emplace_back may reallocate;
    // each row is filled completely before the next is added.
    DeviceListRow& newRow(std::uint32_t data) {
        m_rows.emplace_back();
        auto& row = m_rows.back();
        row.data = data;
        ListItemDataBits::Row::assign(row.data, static_cast<std::uint32_t>(m_rows.size() - 1));
        return row;
    }

    // The CN row's data word is 0 apart from the row index: slot 0, address 0, expander 0. The
    // name depends on expander 0's type: 1, 2, or anything else.
    void addCnRow() {
        const auto& e = m_model.Expanders[0];
        auto& row = newRow(0);
        const auto type = ExpanderHeaderBits::ExpanderType::get(e.ExpanderHeader);
        const char* name = type == 1 ? "CN (NKV-TL 0)" : type == 2 ? "CN (TMEF-240 0)" : "CN (TMEK 0) ";
        fillExpanderRow(row, 0, name, "0", "0");
        row.image = kImageCn;
    }

    // Texts, sort texts and look that the CN row and child-expander rows share; their partition is sorted
    // as 0 but not shown.
    void fillExpanderRow(DeviceListRow& row, int expander, std::string name, std::string address,
                         std::string sortAddress) {
        // The texts follow ListColumn order. The partition is shown empty but sorts as "0". A
        // child expander's sort address ends in ":0", so addressSortKey puts expander rows before
        // its devices.
        const auto state = m_model.Expanders[expander].ExpanderState;
        row.texts = {std::move(name),
                     std::move(address),
                     std::string("Expander"),
                     std::string(),
                     std::string(progMark(ExpanderStateBits::Changed::test(state))),
                     CommentText(m_model, expander, 0)};
        row.sortTexts = {row.texts[kColDevice], std::move(sortAddress), row.texts[kColType],
                         std::string("0"),      row.texts[kColProg],    row.texts[kColComments]};
        row.cut = !ExpanderStateBits::Programmed::test(state);
    }

    // In static routing, child expander rows come before device rows. A placeholder (-1) or a
    // router (16-31) has no expander record, so it lists nothing. Devices come from the expander
    // in the item's Number field. Slot 0 is the expander itself, so the loop starts at 1.
    void addNodeRows(const ConfigTreeItem& item) {
        const bool dynamic = isDynamicRouting(m_model);
        if (dynamic && (item.data & 0x40u) != 0) return;  // a router lists nothing
        if (item.node < 0 || item.node >= kExpanderCount) return;
        if (!dynamic) {
            for (int child : item.children) addChildExpanderRow(m_tree.items[child]);
        }
        const int n = static_cast<int>(TreeItemDataBits::Number::get(item.data));
        for (int slot = 1; slot < kDeviceSlots; ++slot) {
            if (isDevicePresent(m_model.Expanders[n].Devices[slot])) addDeviceRow(n, slot);
        }
    }

    void addChildExpanderRow(const ConfigTreeItem& child) {
        if (child.node < 0) return;  // a placeholder nobody holds has no record to show
        const int number = static_cast<int>(TreeItemDataBits::Number::get(child.data));
        const std::uint32_t address = TreeItemDataBits::Address::get(child.data);
        auto& row = newRow(ListItemDataBits::ExpanderAddress::set(0, address) |
                           ListItemDataBits::Expander::set(0, static_cast<std::uint32_t>(number)));
        const auto type = ExpanderHeaderBits::ExpanderType::get(m_model.Expanders[number].ExpanderHeader);
        // Type 1 gives "TMEF n" and image kImageTmef. Type 3 gives "TMEK-M n" and any other type
        // "TMEK n", both with image kImageTmek. For example, expander 3 of type 3 shows "TMEK-M
        // 3".
        const char* format = type == 1 ? "TMEF %d" : type == 3 ? "TMEK-M %d" : "TMEK %d";
        const std::string shownAddress = formatStaticAddress(address);
        fillExpanderRow(row, number, FormatMessageText(format, number), shownAddress, shownAddress + ":0");
        row.image = type == 1 ? kImageTmef : kImageTmek;
    }

    // The row's data word packs the slot, the owning expander's address and its number. The
    // subtype comes from DeviceSubtypes, not from the device word. The partition field is shown
    // one-based, so 0 becomes "1". sortTexts copies the shown texts, so device rows sort by what
    // they display.
    void addDeviceRow(int n, int slot) {
        const auto& d = m_model.Expanders[n].Devices[slot];
        const std::uint32_t word = d.DeviceWord;
        const std::uint32_t expanderAddress =
            ExpanderHeaderBits::Address::get(m_model.Expanders[n].ExpanderHeader);
        auto& row = newRow(ListItemDataBits::Slot::set(0, static_cast<std::uint32_t>(slot)) |
                           ListItemDataBits::ExpanderAddress::set(0, expanderAddress) |
                           ListItemDataBits::Expander::set(0, static_cast<std::uint32_t>(n)));
        const int type = static_cast<int>(DeviceWordBits::Type::get(word));
        const DeviceListKind kind = DeviceListKindOf(type, m_model.DeviceSubtypes[n][slot],
                                                     (d.DeviceOptions & kDeviceOptionGlobal) != 0);
        row.texts[kColDevice] = kind.name;
        row.texts[kColType] = kind.text;
        row.image = kind.image;
        row.texts[kColAddress] = deviceAddressText(expanderAddress, slot);
        row.texts[kColPartition] =
            FormatMessageText("%d", static_cast<int>(DeviceWordBits::Partition::get(word)) + 1);
        std::string prog = progMark(DeviceWordBits::NotProgrammed::test(word));
        // " (radio!)" appears only beside "-", when the device is both unprogrammed and
        // radio-pending.
        if (DeviceWordBits::NotProgrammed::test(word) && DeviceWordBits::RadioPending::test(word))
            prog += " (radio!)";
        row.texts[kColProg] = prog;
        row.texts[kColComments] = CommentText(m_model, n, slot);
        row.cut = !DeviceWordBits::Stored::test(word);
        row.sortTexts = row.texts;
    }

    // Static systems show the formatted expander address followed by ":slot".
    std::string deviceAddressText(std::uint32_t expanderAddress, int slot) const {
        // Dynamic systems show the number field of the expander's own address.
        if (isDynamicRouting(m_model))
            return FormatMessageText("%d:%d", dynamicNodeNumber(expanderAddress), slot);
        return formatStaticAddress(expanderAddress) + FormatMessageText(":%d", slot);
    }

    const SystemModel& m_model;
    const ConfigTree& m_tree;
    std::vector<DeviceListRow> m_rows;
};

// The device address behind the colon; an expander row (":0") and a text without a colon count as 0.
int addressSortKey(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) return 0;
    // Only the digits after the colon count. For example "3:12" gives 12, so rows of different
    // expanders with the same slot tie and keep their order.
    return std::atoi(text.c_str() + colon + 1);
}

int compareNumbers(int a, int b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace

std::vector<DeviceListRow> BuildDeviceList(const SystemModel& m, const ConfigTree& tree, int selected) {
    return ListBuilder(m, tree).build(selected);
}

// The address column compares by slot number and the partition column by atoi, where "" gives 0.
int CompareListRows(const ListTexts& a, const ListTexts& b, int column) {
    switch (column) {
        case kColAddress:
            return compareNumbers(addressSortKey(a[column]), addressSortKey(b[column]));
        case kColPartition:
            return compareNumbers(std::atoi(a[column].c_str()), std::atoi(b[column].c_str()));
        default:
            // Byte-wise, as the texts are stored (Windows-1251).
            return a[column].compare(b[column]);
    }
}

// Returns a permutation of row indices, not the rows. A descending sort uses c > 0, so tied rows
// still keep insertion order rather than reversing.
std::vector<int> SortedRowOrder(const std::vector<DeviceListRow>& rows, int column, bool ascending) {
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        const int c = CompareListRows(rows[x].sortTexts, rows[y].sortTexts, column);
        return ascending ? c < 0 : c > 0;
    });
    return order;
}

}  // namespace vessari

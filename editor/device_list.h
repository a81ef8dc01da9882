// The Configuration tab's device list as plain data: rows of the selected tree item, their texts and sorting.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/bit_field.h"
#include "core/model/system_model.h"
#include "editor/config_tree.h"

namespace vessari {

// The data word of a list row.
namespace ListItemDataBits {
using Slot = BitField<0, 6>;              // device address; 0 for an expander row
using ExpanderAddress = BitField<6, 10>;  // the owner's address, or a child expander's own
using Expander = BitField<16, 4>;         // the owner, or the child expander itself
using Row = BitField<24, 8>;              // index into the row's sort texts
}  // namespace ListItemDataBits

enum ListColumn {
    kColDevice,
    kColAddress,
    kColType,
    kColPartition,
    kColProg,
    kColComments,
    kListColumnCount
};

using ListTexts = std::array<std::string, kListColumnCount>;

struct DeviceListRow {
    ListTexts texts;      // what the list shows, Windows-1251 bytes
    ListTexts sortTexts;  // what column sorting compares (an expander row's address and partition differ)
    int image = 0;
    std::uint32_t data = 0;
    bool cut = false;  // dimmed: not stored in (or not programmed into) the expander
};

// The rows for tree item `selected` (an index into tree.items; -1 for none), in insertion order.
std::vector<DeviceListRow> BuildDeviceList(const SystemModel& m, const ConfigTree& tree, int selected);

// Orders two rows' sort texts by a column: < 0, 0 or > 0.
int CompareListRows(const ListTexts& a, const ListTexts& b, int column);

// The positions of `rows` sorted by a column, ascending or descending; equal rows keep their order.
std::vector<int> SortedRowOrder(const std::vector<DeviceListRow>& rows, int column, bool ascending);

}  // namespace vessari

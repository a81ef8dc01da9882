// Rows, cells and clicks of the partition-mask list.
#include "editor/partition_mask_list.h"

#include "editor/trigger_codings.h"

namespace vessari {
namespace {

// DeviceOptions bit 7, shown as the "Ostra" column and held apart from the block copy until
// storeInto.
constexpr std::uint8_t kEveryExpanderOption = 0x80;

}  // namespace

PartitionMaskList::PartitionMaskList(const SystemModel& m, int expander, const ChildDeviceRecord& record,
                                     const DeviceExtBlock& block)
    : m_central(expander == 0),
      m_block(block),
      m_everyExpander((record.DeviceOptions & kEveryExpanderOption) != 0) {
    // Off the central node the list has one row, its own expander, over pair 0 (see pairOf).
    if (!m_central) {
        m_expanders.push_back(expander);
        return;
    }
    // Rows follow expander number order and skip absent expanders, so a row index need not equal
    // an expander number.
    for (int i = 0; i < kExpanderCount; ++i)
        if (isExpanderPresent(m, i)) m_expanders.push_back(i);
}

std::vector<std::string> PartitionMaskList::ColumnTitles() {
    std::vector<std::string> titles{"Expander"};
    for (int p = 1; p <= 16; ++p) titles.push_back(std::to_string(p));
    titles.emplace_back("Ostra");
    return titles;
}

// On the central node the row's expander number is its pair: with expanders 0, 2 and 5 present,
// row 2 uses pair 5.
int PartitionMaskList::pairOf(int row) const {
    return m_central ? m_expanders[static_cast<std::size_t>(row)] : 0;
}

std::string PartitionMaskList::cell(int row, int column) const {
    if (!validRow(row)) return {};
    if (column == kExpanderColumn)
        return "Ostra " + std::to_string(m_expanders[static_cast<std::size_t>(row)]);
    // The Ostra column shows the single shared flag, so every row reads the same.
    if (column == kOstraColumn) return m_everyExpander ? "+" : " ";
    if (column < 1 || column > 16) return {};
    // Column c is partition index c - 1.
    return PartitionSet(m_block.Bytes, pairOf(row), column - 1) ? "+" : " ";
}

void PartitionMaskList::clickCell(int row, int column) {
    if (!validRow(row)) return;
    if (column == kExpanderColumn) {
        ToggleExpanderPair(m_block.Bytes, pairOf(row));
    } else if (column == kOstraColumn) {
        // Flips the one shared flag, whichever row was clicked.
        m_everyExpander = !m_everyExpander;
    } else {
        TogglePartition(m_block.Bytes, pairOf(row), column - 1);
    }
}

void PartitionMaskList::clickHeader(int column) {
    if (column >= 1 && column <= 16) TogglePartitionColumn(m_block.Bytes, column - 1, m_central);
}

void PartitionMaskList::storeInto(ChildDeviceRecord& record, DeviceExtBlock& block) const {
    // The whole block is replaced by the copy; of the options, only bit 7 changes.
    block = m_block;
    record.DeviceOptions = static_cast<std::uint8_t>((record.DeviceOptions & ~kEveryExpanderOption) |
                                                     (m_everyExpander ? kEveryExpanderOption : 0));
}

}  // namespace vessari

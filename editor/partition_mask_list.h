// The list of a partition-mask triggering page (YT-R, YT-R2, Kobrel-R, Pelmis-KVR): a row per expander
// whose partitions start the device, over a copy of the device's extension block and its options bit 7.
#pragma once

#include <string>
#include <vector>

#include "core/model/system_model.h"

namespace vessari {

class PartitionMaskList {
public:
    static constexpr int kExpanderColumn = 0;
    static constexpr int kOstraColumn = 17;
    static constexpr int kColumns = 18;

    // On the central node a row for every present expander, each with its own pair of bytes; elsewhere one
    // row for the device's expander, over pair 0.
    PartitionMaskList(const SystemModel& m, int expander, const ChildDeviceRecord& record,
                      const DeviceExtBlock& block);

    static std::vector<std::string> ColumnTitles();
    int rowCount() const { return static_cast<int>(m_expanders.size()); }
    // "Ostra %d", then "+" or " " for partitions 1..16 and for the options bit.
    std::string cell(int row, int column) const;

    // A click on a cell of a row; on no row or column nothing changes.
    void clickCell(int row, int column);
    // A click on a column header: partitions 1..16 only.
    void clickHeader(int column);

    // The sheet's OK: the block copy and options bit 7.
    void storeInto(ChildDeviceRecord& record, DeviceExtBlock& block) const;
    const DeviceExtBlock& block() const { return m_block; }

private:
    int pairOf(int row) const;
    bool validRow(int row) const { return row >= 0 && row < rowCount(); }

    bool m_central;
    std::vector<int> m_expanders;
    DeviceExtBlock m_block;
    bool m_everyExpander;  // options bit 7: the "Ostra" column
};

}  // namespace vessari

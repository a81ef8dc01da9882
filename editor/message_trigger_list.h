// The two lists and the time limitation of the "Start of sounding" page of the Calvine-R, Morrit-R and
// Vintor-R: an option and a delay per local and per global partition, over a copy of the extension block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/system_model.h"

namespace vessari {

class MessageTriggerList {
public:
    enum class List { Local, Global };
    static constexpr int kPartitionColumn = 0;
    static constexpr int kOptionColumn = 1;
    static constexpr int kDelayColumn = 2;
    static constexpr int kNoValue = -1;

    // What the in-place combo offers over a cell, and the item it selects (kNoValue for none).
    struct Choice {
        std::vector<std::string> items;
        int selected = kNoValue;
    };

    // `globalMask`: the global partitions that hold a local partition in use (bit g for partition g + 1).
    MessageTriggerList(int subtype, const ChildDeviceRecord& record, const DeviceExtBlock& block,
                       std::uint16_t globalMask);

    std::vector<std::string> columnTitles() const;
    int rowCount(List list) const;
    // "Partition" column: the partition number; the option's text; the delay's text while there is an option.
    std::string cell(List list, int row, int column) const;

    // The combo a click on the cell opens, nothing when it stays hidden.
    std::optional<Choice> choiceAt(List list, int row, int column) const;
    // The person's choice in that combo.
    void choose(List list, int row, int column, int selection);
    // A click on a column header: every byte of the list follows its first partition.
    void clickHeader(List list, int column);

    // "Sounding time limitation": its items (the Vintor-R's first reads "No" with the external supply) and
    // the chosen index, kNoValue while the stored coding is none of the subtype's items.
    std::vector<std::string> timeLimitItems(bool externalSupply) const;
    int timeLimit() const { return m_timeLimit; }
    void setTimeLimit(int index);

    // The sheet's OK: the time limitation into R1 and R2 unless kept, and the block copy (the Morrit-R's
    // option 2 saved as 3).
    void storeInto(ChildDeviceRecord& record, DeviceExtBlock& block) const;
    const DeviceExtBlock& block() const { return m_block; }

private:
    // The byte of a row, nullptr for no row.
    std::uint8_t* byteAt(List list, int row);
    const std::uint8_t* byteAt(List list, int row) const;
    int timeLimitCount() const;

    int m_subtype;
    DeviceExtBlock m_block;
    std::vector<int> m_globalRows;  // global partition index of each row
    int m_timeLimit;
};

}  // namespace vessari

// Cells, in-place choices, header clicks and the time limitation of the message lists.
#include "editor/message_trigger_list.h"

#include <span>
#include <utility>

#include "editor/trigger_codings.h"

namespace vessari {
namespace {

// Global bytes follow the kMessageBytes local bytes in the extension block, so the global list
// starts at that offset.
constexpr int kGlobalFirstByte = kMessageBytes;
constexpr int kVintor = 4;
// MessageDelay of a byte indexes this list, and an item's position is the value that choose passes
// to SetMessageDelay.
const std::vector<std::string> kDelayItems{"-",      "3 sec", "5 sec", "10 sec",
                                           "30 sec", "1 min", "2 min", "4 min"};

// A view of one list's bytes in the given block: local is [0, kMessageBytes) and global is
// [kMessageBytes, 2 * kMessageBytes). Header clicks pass it to the cycle helpers, so they rewrite
// the member copy in place.
std::span<std::uint8_t> listBytes(DeviceExtBlock& block, MessageTriggerList::List list) {
    const int first = list == MessageTriggerList::List::Local ? 0 : kGlobalFirstByte;
    return std::span<std::uint8_t>(block.Bytes).subspan(static_cast<std::size_t>(first), kMessageBytes);
}

}  // namespace

MessageTriggerList::MessageTriggerList(int subtype, const ChildDeviceRecord& record,
                                       const DeviceExtBlock& block, std::uint16_t globalMask)
    : m_subtype(subtype), m_block(block) {
    // Bit g of the mask becomes a row for partition g + 1, in ascending order. For example, mask
    // 0b1010 gives two rows, for partitions 2 and 4 (indices 1 and 3).
    for (int g = 0; g < kGlobalPartitionCount; ++g)
        if (globalMask & (1u << g)) m_globalRows.push_back(g);
    // The limitation is decoded from R1 and R2. An index past the subtype's items becomes
    // kNoValue, so the combo selects nothing and storeInto leaves R1 and R2 as they were.
    m_timeLimit = SoundingTimeLimitIndex(record.RadioSettings[1], record.RadioSettings[2]);
    if (m_timeLimit >= timeLimitCount()) m_timeLimit = kNoValue;
}

std::vector<std::string> MessageTriggerList::columnTitles() const {
    // The Morrit-R subtype code and subtype 4 title the option column "Announcing"; every other
    // subtype gets "Message number".
    const bool announcing = m_subtype == kMorritSubtypeCode || m_subtype == kVintor;
    return {"Partition", announcing ? "Announcing" : "Message number", "Delay"};
}

int MessageTriggerList::rowCount(List list) const {
    // The local list always has one row per local byte; the global list has only the partitions
    // set in the mask.
    return list == List::Local ? kMessageBytes : static_cast<int>(m_globalRows.size());
}

// A row out of range yields nullptr, and each caller turns that into an empty cell, no combo or no
// change. A global row maps through m_globalRows: with mask 0b1010, row 1 reads byte
// kGlobalFirstByte + 3.
const std::uint8_t* MessageTriggerList::byteAt(List list, int row) const {
    if (row < 0 || row >= rowCount(list)) return nullptr;
    const int index =
        list == List::Local ? row : kGlobalFirstByte + m_globalRows[static_cast<std::size_t>(row)];
    return &m_block.Bytes[index];
}

std::uint8_t* MessageTriggerList::byteAt(List list, int row) {
    // The non-const overload reuses the const overload's bounds check and then casts away const.
    // It is only reached through a non-const object, whose m_block is writable.
    return const_cast<std::uint8_t*>(std::as_const(*this).byteAt(list, row));
}

std::string MessageTriggerList::cell(List list, int row, int column) const {
    const std::uint8_t* byte = byteAt(list, row);
    if (!byte) return {};
    const int option = MessageOption(*byte);
    switch (column) {
        case kPartitionColumn:
            // Local rows are numbered by position; global rows show their partition index plus
            // one, not their row number.
            return std::to_string(list == List::Local ? row + 1
                                                      : m_globalRows[static_cast<std::size_t>(row)] + 1);
        case kOptionColumn: {
            // An option the subtype has no text for shows nothing and stays until the cell is set.
            const auto items = MessageOptionItems(m_subtype);
            return static_cast<std::size_t>(option) < items.size() ? items[static_cast<std::size_t>(option)]
                                                                   : std::string();
        }
        case kDelayColumn:
            // The delay reads empty while the option is 0, matching choiceAt, which offers no
            // delay combo in that case.
            return option != 0 ? kDelayItems[static_cast<std::size_t>(MessageDelay(*byte))] : std::string();
        default:
            return {};
    }
}

std::optional<MessageTriggerList::Choice> MessageTriggerList::choiceAt(List list, int row, int column) const {
    const std::uint8_t* byte = byteAt(list, row);
    if (!byte) return std::nullopt;
    const int option = MessageOption(*byte);
    if (column == kOptionColumn) {
        auto items = MessageOptionItems(m_subtype);
        // The items are trimmed to MessageOptionCount, so the combo offers only the selections
        // that choose accepts, even when MessageOptionItems has more texts.
        const int count = MessageOptionCount(m_subtype);
        items.resize(static_cast<std::size_t>(count));
        // The Morrit-R's stored "Green" is 3, chosen as the third item.
        const int shown = m_subtype == kMorritSubtypeCode && option == 3 ? 2 : option;
        // A stored option at or beyond the count still opens the combo, but with nothing selected.
        return Choice{std::move(items), shown < count ? shown : kNoValue};
    }
    // The delay combo opens only while the row has an option, and it selects the stored delay.
    if (column == kDelayColumn && option != 0) return Choice{kDelayItems, MessageDelay(*byte)};
    return std::nullopt;
}

void MessageTriggerList::choose(List list, int row, int column, int selection) {
    std::uint8_t* byte = byteAt(list, row);
    if (!byte) return;
    // Selections outside the offered items are ignored. The subtype goes to SetMessageOption along
    // with the selection.
    if (column == kOptionColumn && selection >= 0 && selection < MessageOptionCount(m_subtype))
        SetMessageOption(*byte, selection, m_subtype);
    // The option is read before the delay is written, so a row without an option keeps its delay
    // bits unchanged.
    if (column == kDelayColumn && MessageOption(*byte) != 0 && selection >= 0 &&
        selection < static_cast<int>(kDelayItems.size()))
        SetMessageDelay(*byte, selection);
}

void MessageTriggerList::clickHeader(List list, int column) {
    // The cycle runs over every byte of the list in the copy. For the global list, this includes
    // partitions the mask leaves out of the rows.
    if (column == kOptionColumn) CycleMessageOptions(listBytes(m_block, list), m_subtype);
    if (column == kDelayColumn) CycleMessageDelays(listBytes(m_block, list));
}

int MessageTriggerList::timeLimitCount() const {
    // Both the constructor and setTimeLimit bound indices by this count, which is taken with the
    // external supply off.
    return static_cast<int>(SoundingTimeLimitItems(m_subtype, false).size());
}

std::vector<std::string> MessageTriggerList::timeLimitItems(bool externalSupply) const {
    return SoundingTimeLimitItems(m_subtype, externalSupply);
}

void MessageTriggerList::setTimeLimit(int index) {
    // An index out of range, kNoValue included, leaves the current choice as it was.
    if (index >= 0 && index < timeLimitCount()) m_timeLimit = index;
}

void MessageTriggerList::storeInto(ChildDeviceRecord& record, DeviceExtBlock& block) const {
    // With kNoValue, R1 and R2 keep the coding they had.
    if (m_timeLimit != kNoValue)
        StoreSoundingTimeLimit(m_timeLimit, record.RadioSettings[1], record.RadioSettings[2]);
    // The whole copy goes back, including global bytes that have no row. The Morrit promotion then
    // changes only the caller's block, so m_block still holds option 2.
    block = m_block;
    if (m_subtype == kMorritSubtypeCode) PromoteMorritGreen(block.Bytes);
}

}  // namespace vessari

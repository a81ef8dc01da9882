// The Lumeri-2K/4K table.
#include "editor/pages/lumeri_2k_page.h"

namespace vessari {

// Row of address a (1-based, table index a - 1): the high nibble is shown as the expander and the
// low nibble plus one as the partition, so entry 0x23 shows expander "2" and partition "4". The
// value kLumeri2KNone shows dashes in both columns.
std::array<std::string, 3> Lumeri2KRow(const SystemModel& m, int a) {
    const std::uint8_t entry = m.Lumeri2KTable[a - 1];
    if (entry == kLumeri2KNone) return {std::to_string(a), "-", "-"};
    return {std::to_string(a), std::to_string(entry >> 4), std::to_string((entry & 0xF) + 1)};
}

// "No" carries value 0; an address is offered only while its entry is not kLumeri2KNone.
std::vector<LoopItem> LoopSupervisionItems(const SystemModel& m) {
    std::vector<LoopItem> items{{"No", 0}};
    for (int a = 1; a <= 8; ++a) {
        if (m.Lumeri2KTable[a - 1] != kLumeri2KNone) items.push_back({std::to_string(a), a});
    }
    return items;
}

// Falls back to item 0 ("No") when no item carries the stored value.
int LoopSupervisionIndex(const SystemModel& m, const std::vector<LoopItem>& items) {
    const int value = static_cast<int>(ModelFlagsBits::LoopSupervision::get(m.ModelFlags));
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        if (items[static_cast<std::size_t>(i)].value == value) return i;
    }
    return 0;
}

void StoreLoopSupervision(SystemModel& m, int value) {
    ModelFlagsBits::LoopSupervision::assign(m.ModelFlags, static_cast<std::uint32_t>(value));
}

// The dialog's indices: the expander is the high nibble plus one, so that 0 can mean "no", and the
// partition is the raw low nibble; entry 0x23 gives {3, 3}.
Lumeri2KChoice Lumeri2KChoiceOf(const SystemModel& m, int a) {
    const std::uint8_t entry = m.Lumeri2KTable[a - 1];
    if (entry == kLumeri2KNone) return {0, 0};
    return {(entry >> 4) + 1, entry & 0xF};
}

// Index 16 is expander 15, and (16 - 1) << 4 | 15 would be 0xFF, the table's "none".
int Lumeri2KPartitionCount(int expanderIndex) {
    return expanderIndex == 16 ? 15 : 16;
}

void StoreLumeri2KChoice(SystemModel& m, int a, const Lumeri2KChoice& choice) {
    // An expander index of 0 or below clears the address; otherwise the partition is masked to its
    // nibble.
    if (choice.expander <= 0) {
        m.Lumeri2KTable[a - 1] = kLumeri2KNone;
        return;
    }
    m.Lumeri2KTable[a - 1] = static_cast<std::uint8_t>((choice.expander - 1) << 4 | (choice.partition & 0xF));
}

}  // namespace vessari

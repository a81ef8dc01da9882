// The Lumeri-2K/4K signal-line page of the system sheet (dialog 165) and its address dialog (dialog 171):
// the table of 64 signal-line addresses mapped to an expander's partition, and the supervised loop.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/model/system_model.h"

namespace vessari {

constexpr int kLumeri2KAddresses = 64;
constexpr std::uint8_t kLumeri2KNone = 0xFF;

// Row of address a (1..64): address, expander ("-" for none), partition ("-" for none).
std::array<std::string, 3> Lumeri2KRow(const SystemModel& m, int a);

struct LoopItem {
    std::string text;
    int value = 0;
};
// "No", then the addresses 1..8 that have an entry.
std::vector<LoopItem> LoopSupervisionItems(const SystemModel& m);
// The item the stored value selects: "No" for a value above 8 or one the list does not offer.
int LoopSupervisionIndex(const SystemModel& m, const std::vector<LoopItem>& items);
void StoreLoopSupervision(SystemModel& m, int value);

// The address dialog's choice: expander index 0 for "no", else expander + 1; partition index 0-15.
struct Lumeri2KChoice {
    int expander = 0;
    int partition = 0;
};
Lumeri2KChoice Lumeri2KChoiceOf(const SystemModel& m, int a);
// The partitions the dialog offers for expander index e: 16, but 15 for expander 15, whose partition 16
// would be coded as the table's "none".
int Lumeri2KPartitionCount(int expanderIndex);
void StoreLumeri2KChoice(SystemModel& m, int a, const Lumeri2KChoice& choice);

}  // namespace vessari

// The codings of the triggering pages: the partition masks and per-partition message bytes of a device's
// extension block, and the two codings of the operational (sounding) time limitation in R1 and R2.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vessari {

// Partition-mask blocks: pair b (bytes 2b, 2b + 1) holds partitions 1-16 of expander b; partition p (0..15)
// is bit p % 8 of byte 2b + p / 8.
constexpr int kMaskPairs = 16;
bool PartitionSet(std::span<const std::uint8_t> block, int pair, int partition);
void TogglePartition(std::span<std::uint8_t> block, int pair, int partition);
// A click on the "Expander" column: every partition of the pair, or none when the first byte is full.
void ToggleExpanderPair(std::span<std::uint8_t> block, int pair);
// A click on the header of partition `partition`: led by pair 0, into every pair on the central node, pair 0
// elsewhere.
void TogglePartitionColumn(std::span<std::uint8_t> block, int partition, bool centralNode);

// "Operational time limitation": "No", "8 min", "4 min", "2 min", "1 min".
int MaskTimeLimitIndex(std::uint8_t r1, std::uint8_t r2);
void StoreMaskTimeLimit(int index, std::uint8_t& r1, std::uint8_t& r2);

// Message blocks: byte i = local partition i + 1, byte 16 + g = global partition g + 1; bits 0-1 the option,
// bits 2-4 the delay index.
constexpr int kMessageBytes = 16;
constexpr int kMorritSubtypeCode = 3;
int MessageOption(std::uint8_t byte);
int MessageDelay(std::uint8_t byte);
// The option of the subtype's list at `index`; the Morrit-R's "Green" is 3. Option 0 clears the delay.
void SetMessageOption(std::uint8_t& byte, int index, int subtype);
void SetMessageDelay(std::uint8_t& byte, int delay);
// The subtype's option texts.
std::vector<std::string> MessageOptionItems(int subtype);
// How many options a person can choose: the Morrit-R's second "Green" is only ever stored.
int MessageOptionCount(int subtype);
// Header clicks over 16 bytes, led by the first.
void CycleMessageOptions(std::span<std::uint8_t> bytes, int subtype);
void CycleMessageDelays(std::span<std::uint8_t> bytes);
// The Morrit-R's option 2 (reached by cycling) saved as 3.
void PromoteMorritGreen(std::span<std::uint8_t> block);

// "Sounding time limitation": the first item, four times, then for Calvine-R (subtypes 0-2) the repeats.
std::vector<std::string> SoundingTimeLimitItems(int subtype, bool externalSupply);
int SoundingTimeLimitIndex(std::uint8_t r1, std::uint8_t r2);
void StoreSoundingTimeLimit(int index, std::uint8_t& r1, std::uint8_t& r2);

}  // namespace vessari

// Partition masks, message bytes and time limitations of the triggering pages.
#include "editor/trigger_codings.h"

#include <cstddef>

namespace vessari {
namespace {

constexpr std::uint8_t kLimitFlag = 0x20;   // R1 bit 5
constexpr std::uint8_t kTimeBits = 0x30;    // R2 bits 4-5
constexpr std::uint8_t kRepeatBits = 0x0C;  // R2 bits 2-3
// Items 1-4 of the time list are the four time codes 0-3 in R2 bits 4-5.
constexpr int kTimeItems = 4;
// The three repeat items follow the time items, at indexes 5-7 of the sounding list.
constexpr int kRepeatItems = 3;
constexpr int kOptionBits = 0x03;
constexpr int kDelayBits = 0x1C;
constexpr int kDelayCount = 8;

// Pair 2, partition 10 gives byte 5, and maskBit gives bit 2.
std::size_t maskByte(int pair, int partition) {
    return static_cast<std::size_t>(2 * pair + partition / 8);
}
std::uint8_t maskBit(int partition) {
    return static_cast<std::uint8_t>(1u << (partition % 8));
}
bool validMask(std::span<const std::uint8_t> block, int pair, int partition) {
    // Checking the byte against block.size() makes a block too short for the pair a no-op, not an
    // out-of-range access.
    return pair >= 0 && pair < kMaskPairs && partition >= 0 && partition < 16 &&
           maskByte(pair, partition) < block.size();
}
std::uint8_t setBits(std::uint8_t byte, std::uint8_t mask, int value, int shift) {
    return static_cast<std::uint8_t>((byte & ~mask) | ((value << shift) & mask));
}
}  // namespace

bool PartitionSet(std::span<const std::uint8_t> block, int pair, int partition) {
    return validMask(block, pair, partition) && (block[maskByte(pair, partition)] & maskBit(partition)) != 0;
}

void TogglePartition(std::span<std::uint8_t> block, int pair, int partition) {
    if (validMask(block, pair, partition)) block[maskByte(pair, partition)] ^= maskBit(partition);
}

void ToggleExpanderPair(std::span<std::uint8_t> block, int pair) {
    // Validating partition 15 checks that the pair's second byte exists too.
    if (!validMask(block, pair, 15)) return;
    // Only the first byte decides. If it is 0xFF both bytes are cleared; otherwise both are
    // filled, whatever the second byte held.
    const std::uint8_t fill = block[maskByte(pair, 0)] == 0xFF ? 0x00 : 0xFF;
    block[maskByte(pair, 0)] = fill;
    block[maskByte(pair, 8)] = fill;
}

void TogglePartitionColumn(std::span<std::uint8_t> block, int partition, bool centralNode) {
    if (!validMask(block, 0, partition)) return;
    // Pair 0 leads. If the partition is set there, it is cleared in every pair; if not, it is set
    // in every pair.
    const bool clear = PartitionSet(block, 0, partition);
    const int pairs = centralNode ? kMaskPairs : 1;
    // The loop stops at the first pair past the end of the block.
    for (int pair = 0; pair < pairs && validMask(block, pair, partition); ++pair) {
        std::uint8_t& byte = block[maskByte(pair, partition)];
        byte = static_cast<std::uint8_t>(clear ? byte & ~maskBit(partition) : byte | maskBit(partition));
    }
}

int MaskTimeLimitIndex(std::uint8_t r1, std::uint8_t r2) {
    // With the flag set and R2 bits 4-5 at 2, the index is 3, which is "2 min". With the flag
    // clear, the index is 0 ("No") and the time bits are ignored.
    return (r1 & kLimitFlag) ? ((r2 & kTimeBits) >> 4) + 1 : 0;
}

// An index no item shows leaves both bytes as they are.
void StoreMaskTimeLimit(int index, std::uint8_t& r1, std::uint8_t& r2) {
    if (index < 0 || index > kTimeItems) return;
    if (index == 0) {
        // Index 0 clears only the flag. The time bits in R2 keep their old value.
        r1 = static_cast<std::uint8_t>(r1 & ~kLimitFlag);
        return;
    }
    r1 |= kLimitFlag;
    r2 = setBits(r2, kTimeBits, index - 1, 4);
}

int MessageOption(std::uint8_t byte) {
    return byte & kOptionBits;
}

int MessageDelay(std::uint8_t byte) {
    return (byte & kDelayBits) >> 2;
}

void SetMessageOption(std::uint8_t& byte, int index, int subtype) {
    // Item 2 of the Morrit-R list is stored as option 3. Every other index is stored as it is.
    const int option = subtype == kMorritSubtypeCode && index == 2 ? 3 : index;
    byte = setBits(byte, kOptionBits, option, 0);
    // Option 0 also clears the delay, so a "-" partition never keeps a delay.
    if (option == 0) byte = setBits(byte, kDelayBits, 0, 2);
}

void SetMessageDelay(std::uint8_t& byte, int delay) {
    byte = setBits(byte, kDelayBits, delay, 2);
}

std::vector<std::string> MessageOptionItems(int subtype) {
    if (subtype >= 0 && subtype <= 2) return {"-", "1", "2", "3"};
    if (subtype == kMorritSubtypeCode) return {"-", "RED", "Green", "Green"};
    if (subtype == 4) return {"-", "Yes"};
    return {"-"};
}

int MessageOptionCount(int subtype) {
    if (subtype >= 0 && subtype <= 2) return 4;
    // Morrit-R offers 3 options even though its item list has 4. The fourth text only shows a
    // stored 3.
    if (subtype == kMorritSubtypeCode) return 3;
    return subtype == 4 ? 2 : 1;
}

void CycleMessageOptions(std::span<std::uint8_t> bytes, int subtype) {
    if (bytes.empty()) return;
    // The first byte leads. For subtype 0 with option 3 in byte 0, every byte becomes 0.
    const int option = (MessageOption(bytes[0]) + 1) % MessageOptionCount(subtype);
    for (std::uint8_t& byte : bytes) byte = setBits(byte, kOptionBits, option, 0);
}

void CycleMessageDelays(std::span<std::uint8_t> bytes) {
    if (bytes.empty()) return;
    const int delay = (MessageDelay(bytes[0]) + 1) % kDelayCount;
    // Bytes whose option is 0 get delay 0 instead of the new value.
    for (std::uint8_t& byte : bytes) SetMessageDelay(byte, MessageOption(byte) != 0 ? delay : 0);
}

void PromoteMorritGreen(std::span<std::uint8_t> block) {
    // This runs over every byte of the block.
    for (std::uint8_t& byte : block)
        if (MessageOption(byte) == 2) byte = setBits(byte, kOptionBits, 3, 0);
}

std::vector<std::string> SoundingTimeLimitItems(int subtype, bool externalSupply) {
    std::vector<std::string> items{subtype == 4 && externalSupply ? "No" : "1 hour", "8 min", "4 min",
                                   "2 min", "1 min"};
    // Subtypes 0-2 get eight items. The others get five.
    if (subtype >= 0 && subtype <= 2) items.insert(items.end(), {"4 times", "2 times", "1 time"});
    return items;
}

int SoundingTimeLimitIndex(std::uint8_t r1, std::uint8_t r2) {
    if (r1 & kLimitFlag) return ((r2 & kTimeBits) >> 4) + 1;
    const int repeats = (r2 & kRepeatBits) >> 2;
    // Repeat codes 3, 2 and 1 map to indexes 5, 6 and 7 ("4 times", "2 times", "1 time"). Code 0
    // with the flag clear gives index 0.
    return repeats != 0 ? kTimeItems + kRepeatItems + 1 - repeats : 0;
}

void StoreSoundingTimeLimit(int index, std::uint8_t& r1, std::uint8_t& r2) {
    // Indexes outside 0-7 leave both bytes as they are.
    if (index < 0 || index > kTimeItems + kRepeatItems) return;
    if (index >= 1 && index <= kTimeItems) {
        r1 |= kLimitFlag;
        // A time item sets the flag and the time code, and clears the repeat code, so the two
        // codings never mix.
        r2 = setBits(setBits(r2, kTimeBits, index - 1, 4), kRepeatBits, 0, 2);
    } else if (index > kTimeItems && index <= kTimeItems + kRepeatItems) {
        r1 = static_cast<std::uint8_t>(r1 & ~kLimitFlag);
        // For index 5 the repeat code is 8 - 5 = 3, and the time bits are cleared.
        r2 = setBits(setBits(r2, kRepeatBits, kTimeItems + kRepeatItems + 1 - index, 2), kTimeBits, 0, 4);
    } else {
        r1 = static_cast<std::uint8_t>(r1 & ~kLimitFlag);
        r2 = static_cast<std::uint8_t>(r2 & ~kRepeatBits);  // "1 hour" / "No" keeps bits 4-5
    }
}

}  // namespace vessari

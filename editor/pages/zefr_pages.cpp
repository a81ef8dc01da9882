// Actuating block tables and the codings of its loop types.
#include "editor/pages/zefr_pages.h"

#include "editor/pages/device_page_words.h"
#include "editor/trigger_codings.h"

namespace vessari {
namespace {

// The block copy the sheet gives the page, else the device's own block in the model.
std::uint8_t* pageBlock(const PageContext& c) {
    // The sheet's copy takes precedence, so edits land in that copy. Otherwise the ExtBlock field
    // of the device's block byte selects which of the expander's extension blocks is used.
    if (c.block) return c.block;
    const auto k = DeviceBlockByteBits::ExtBlock::get(pageDevice(c).DeviceBlockByte);
    return c.model->Expanders[c.node].ExtBlocks[k].Bytes;
}

template <int I>
WordRef zefrBlockByte(const PageContext& c) {
    return WordRef::in(pageBlock(c) + I, 1);
}

// ---------------------------------------------------------------- General

const char* const kIndicationTexts[] = {"Own SL", "Partitions   -"};
const char* const kRangeTexts[] = {"from 1 to 8", "from 9 to 16"};
const char* const kHzqTexts[] = {"Block of remote indication", "LA"};

// Value 1 is the radio's second item, "Partitions   -".
bool partitionsIndicated(const PageBinder& b) {
    return b.value(kZefROwnLoopId) == 1;
}
// The range means something only while the status shows partitions.
void applyIndicationRule(PageBinder& b) {
    if (!partitionsIndicated(b)) b.set(kZefRRangeId, 0);
}
bool onIndication(PageBinder& b, int) {
    applyIndicationRule(b);
    return true;
}

// The range radio lives in DeviceOptions bit 0; the HZQ purpose lives in radio byte 0 bit 1, next
// to the own-loop bit 0.
const Binding kCommonRows[] = {
    {.kind = BindKind::Group, .text = "Status indication"},
    // R0 bit 0 set: the block's own signal loop.
    {.id = kZefROwnLoopId,
     .kind = BindKind::RadioPair,
     .word = radioByte0,
     .lo = 0,
     .coding = Coding::Inverted,
     .items = kIndicationTexts,
     .id2 = 1049,
     .onChange = onIndication},
    {.id = kZefRRangeId,
     .kind = BindKind::RadioPair,
     .word = deviceOptions,
     .lo = 0,
     .items = kRangeTexts,
     .id2 = 1047,
     .enabled = partitionsIndicated},
    {.kind = BindKind::EndGroup},
    {.kind = BindKind::Group, .text = "Purpose of HZQ output"},
    {.id = kZefRHzqId,
     .kind = BindKind::RadioPair,
     .word = radioByte0,
     .lo = 1,
     .items = kHzqTexts,
     .id2 = 1050},
    {.kind = BindKind::EndGroup},
    {.kind = BindKind::Group, .text = "ZEF-R external power "},
    bitCheck(1016, "Primary PS control", radioByte1, 6, Coding::Inverted),
    bitCheck(1017, "Secondary PS control", radioByte1, 7, Coding::Inverted),
    {.kind = BindKind::EndGroup},
    bitCheck(1013, "Do not supervise wall tamper detector", radioByte1, 4),
};

// ---------------------------------------------------------------- Loops/outputs

const char* const kZefRLoopTypes[] = {"Do not process", "Secure", "Fire", "Fire with reset", "Panic"};
const char* const kButtonTexts[] = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                    "9", "10", "11", "12", "13", "14", "15", "16"};
// Byte E5 of the block holds a 2-bit kind per loop, with loop l in bits 2l..2l+1.
constexpr int kLoopKindByte = 5;

constexpr Binding loopTypeCombo(int loop, const char* text) {
    // Page state: the type spreads over four words, coded by the load and store rules.
    return {.id = kZefRLoopTypeId + loop, .kind = BindKind::Combo, .text = text, .items = kZefRLoopTypes};
}

// SL2..SL4 take ids 1003..1005 and a 4-bit field holding the partition minus one (k = -1), shown
// as 1..16. SL2 is block byte 3 bits 4-7, SL3 is byte 4 bits 0-3, and SL4 is byte 4 bits 4-7.
constexpr Binding loopPartition(int loop, WordAccessor word, unsigned lo) {
    return {.id = kZefRSl2Id + loop - 1,
            .kind = BindKind::Edit,
            .word = word,
            .lo = lo,
            .width = 4,
            .coding = Coding::IndexPlusK,
            .k = -1,
            .min = 1,
            .max = 16,
            .column = 2};
}

// Keeps SL1's partition edit disabled; its value comes from the device word in loadInOut.
bool never(const PageBinder&) {
    return false;
}

template <int P>
constexpr Binding partitionButton() {
    // Partitions 1..8 are bits 0..7 of block byte 0 and partitions 9..16 are bits 0..7 of byte 1,
    // laid out in eight columns. For example, P = 10 is id 1070, byte 1 bit 2, column 2.
    return {.id = kZefRPartitionButtonId + P,
            .kind = BindKind::Check,
            .text = kButtonTexts[P],
            .word = P < 8 ? zefrBlockByte<0> : zefrBlockByte<1>,
            .lo = P % 8,
            .column = P % 8};
}

// The delay shares block byte 3 with SL2's partition (bits 0-2 against 4-7). The time-limit combo
// has no word; loadInOut and storeInOut load and store it.
const Binding kInOutRows[] = {
    {.kind = BindKind::Group, .text = "Loops"},
    loopTypeCombo(0, "SL1"),
    {.id = kZefRSl1Id, .kind = BindKind::Edit, .min = 1, .max = 16, .column = 2, .enabled = never},
    loopTypeCombo(1, "SL2"),
    loopPartition(1, zefrBlockByte<3>, 4),
    loopTypeCombo(2, "SL3"),
    loopPartition(2, zefrBlockByte<4>, 0),
    loopTypeCombo(3, "SL4"),
    loopPartition(3, zefrBlockByte<4>, 4),
    {.kind = BindKind::EndGroup},
    {.kind = BindKind::Group, .text = "Output"},
    {.id = kZefRDelayId,
     .kind = BindKind::Combo,
     .text = "Delay",
     .word = zefrBlockByte<3>,
     .lo = 0,
     .width = 3,
     .items = kOutputDelayItems},
    {.id = kZefRActuationId,
     .kind = BindKind::Combo,
     .text = "Actuation type",
     .word = radioByte1,
     .lo = 2,
     .width = 2,
     .items = kRelayTypeItems},
    {.id = kZefRTimeLimitId,
     .kind = BindKind::Combo,
     .text = "Operational time limitation",
     .items = kTimeLimitItems},
    outputGroupCombo(),
    {.kind = BindKind::EndGroup},
    {.kind = BindKind::Group, .text = "Exit SND"},
    bitCheck(kZefRAlarmsId, "Alarms", deviceOptions, 6),
    bitCheck(1018, "Fires", deviceOptions, 5),
    bitCheck(kZefRFaultsId, "Faults", deviceOptions, 4),
    bitCheck(kZefRTampersId, "Tampers", deviceOptions, 3),
    bitCheck(1021, "Disarmings", deviceOptions, 2),
    bitCheck(1022, "Duresses", deviceOptions, 1),
    {.kind = BindKind::EndGroup},
    {.kind = BindKind::Group, .text = "Local partitions list"},
    partitionButton<0>(),
    partitionButton<1>(),
    partitionButton<2>(),
    partitionButton<3>(),
    partitionButton<4>(),
    partitionButton<5>(),
    partitionButton<6>(),
    partitionButton<7>(),
    partitionButton<8>(),
    partitionButton<9>(),
    partitionButton<10>(),
    partitionButton<11>(),
    partitionButton<12>(),
    partitionButton<13>(),
    partitionButton<14>(),
    partitionButton<15>(),
    {.kind = BindKind::EndGroup},
};

void loadInOut(PageBinder& b) {
    const PageContext& c = b.context();
    const ChildDeviceRecord& d = pageDevice(c);
    // E5 is read from the same block the partition bindings use, so loop types and partitions come
    // from one copy.
    const std::uint8_t e5 = pageBlock(c)[kLoopKindByte];
    for (int loop = 0; loop < kZefRLoopCount; ++loop)
        b.set(kZefRLoopTypeId + loop, ZefRLoopType(d, e5, loop));
    // The device word's partition is zero-based and is shown one-based.
    b.set(kZefRSl1Id, static_cast<int>(DeviceWordBits::Partition::get(d.DeviceWord)) + 1);
    b.set(kZefRTimeLimitId, MaskTimeLimitIndex(d.RadioSettings[1], d.RadioSettings[2]));
}

void storeInOut(const PageBinder& b, const PageContext& target) {
    ChildDeviceRecord& d = pageDevice(target);
    // Writes go to the device and block of target.
    std::uint8_t& e5 = pageBlock(target)[kLoopKindByte];
    for (int loop = 0; loop < kZefRLoopCount; ++loop)
        StoreZefRLoopType(d, e5, loop, b.value(kZefRLoopTypeId + loop));
    StoreMaskTimeLimit(b.value(kZefRTimeLimitId), d.RadioSettings[1], d.RadioSettings[2]);
    // Bit 7 is not shown: the block's output also follows it for tampers or faults.
    const bool tampersOrFaults = b.value(kZefRTampersId) == 1 || b.value(kZefRFaultsId) == 1;
    // Only bit 7 changes: options 0x18 with tampers or faults checked become 0x98, and 0x98 with
    // neither checked becomes 0x18.
    d.DeviceOptions = static_cast<std::uint8_t>((d.DeviceOptions & 0x7F) | (tampersOrFaults ? 0x80 : 0));
}

// Where loop l's off bit is: SL1 and SL2 in R0 bits 6-7, SL3 and SL4 in R1 bits 0-1.
std::uint8_t& offByte(ChildDeviceRecord& d, int loop) {
    return d.RadioSettings[loop < 2 ? 0 : 1];
}
unsigned offBit(int loop) {
    return loop < 2 ? 6u + static_cast<unsigned>(loop) : static_cast<unsigned>(loop) - 2u;
}

}  // namespace

const PageSpec kZefRCommonPage{.rows = kCommonRows, .init = applyIndicationRule};
const PageSpec kZefRInOutPage{.rows = kInOutRows, .init = loadInOut, .onStore = storeInOut};

int ZefRLoopType(const ChildDeviceRecord& d, std::uint8_t e5, int loop) {
    // Picks the same byte as offByte, which needs a non-const record.
    const std::uint8_t off = d.RadioSettings[loop < 2 ? 0 : 1];
    // A set off bit wins over whatever kind E5 holds.
    if ((off >> offBit(loop)) & 1u) return kLoopOff;
    switch ((e5 >> (2 * loop)) & 3) {
        case 1:
            // Kind 1 is fire, and bit `loop` of R2 picks the reset variant: loop 2 with E5 = 0x10
            // and R2 = 0x04 reads "Fire with reset".
            return (d.RadioSettings[2] >> loop) & 1u ? kLoopFireReset : kLoopFire;
        case 2:
            return kLoopPanic;
        default:  // 3 is no kind the block knows: shown, and stored, as security
            return kLoopSecure;
    }
}

void StoreZefRLoopType(ChildDeviceRecord& d, std::uint8_t& e5, int loop, int item) {
    // An item outside 0..4 leaves all three bytes untouched.
    if (item < kLoopOff || item > kLoopPanic) return;
    // Off and Secure both write kind 0; only the off bit tells them apart.
    const int kind = item == kLoopFire || item == kLoopFireReset ? 1 : item == kLoopPanic ? 2 : 0;
    const unsigned shift = 2u * static_cast<unsigned>(loop);
    e5 = static_cast<std::uint8_t>((e5 & ~(3u << shift)) | static_cast<unsigned>(kind) << shift);
    std::uint8_t& off = offByte(d, loop);
    // The off bit is set only for item 0, and the fire-variant bit only for "Fire with reset". For
    // example, loop 1 as Fire with reset gives E5 bits 2-3 = 01, R0 bit 7 cleared and R2 bit 1
    // set.
    off = static_cast<std::uint8_t>((off & ~(1u << offBit(loop))) | (item == kLoopOff ? 1u : 0u)
                                                                        << offBit(loop));
    std::uint8_t& variant = d.RadioSettings[2];
    const unsigned bit = 1u << static_cast<unsigned>(loop);
    variant = static_cast<std::uint8_t>((variant & ~bit) | (item == kLoopFireReset ? bit : 0u));
}

}  // namespace vessari

// The radio transmitter's tables and rules.
#include "editor/pages/belmet_pages.h"

namespace vessari {
namespace {

// Byte offsets into the transmitter's block copy, which the context's `block` points at.
constexpr int kBelmetAddressByte = 0;
constexpr int kTestPeriodByte = 2;
constexpr int kDelayByte = 4;
constexpr int kBelmetOptionsByte = 5;
constexpr int kKeysByte = 6;
// Mains occupies bits 1-2, accumulator bits 3-4, and date/time bit 7 of the options byte.
constexpr std::uint8_t kMainsBits = 0x06;
constexpr std::uint8_t kAccumulatorBits = 0x18;
constexpr std::uint8_t kDateTimeBit = 0x80;

constexpr const char* kDateTimeQuestion =
    "Transmission of date/time information makes the radiochannel busy\nadditional information. This "
    "information is advised to be transmitted\nactivate if there are several parallel link channels between "
    "the radiosystems \"Vessari\" and MS.Transmit information about date/time?";

// Index for index with kBelmetTestPeriods (minutes); likewise kDelayTexts with kBelmetDelays.
const char* const kTestPeriodTexts[] = {"10 min",   "30 min", "1 hour", "6 hours",
                                        "12 hours", "1 day",  "2 days", "1 week"};
const char* const kDelayTexts[] = {"1 min",  "2 min",  "5 min",   "10 min",
                                   "30 min", "1 hour", "2 hours", "4 hours"};
// Eight keys fill a 3-bit field exactly.
const char* const kKeys[] = {"0", "1", "2", "3", "4", "5", "6", "7"};
// The relay radios use Inverted coding at width 1, so "Normally closed" (value 0) stores bit 6 =
// 1.
const char* const kRelayTexts[] = {"Normally closed", "Normally opened"};
const char* const kPartitionTexts[] = {"Local", "Global"};

// A one-byte word at `offset` in the block copy.
WordRef belmetBlockByte(const PageContext& c, int offset) {
    return WordRef::in(c.block + offset, 1);
}
WordRef belmetOptionsByte(const PageContext& c) {
    return belmetBlockByte(c, kBelmetOptionsByte);
}
WordRef keysByte(const PageContext& c) {
    return belmetBlockByte(c, kKeysByte);
}

// The table's value at an entry, or -1 for any entry out of range, kNoValue included.
int tableIndex(std::span<const int> table, int entry) {
    return entry >= 0 && entry < static_cast<int>(table.size()) ? table[static_cast<std::size_t>(entry)] : -1;
}

// ---------------------------------------------------------------- page

void loadBelmetPage(PageBinder& b) {
    const std::uint8_t* block = b.context().block;
    // The address is stored high byte first; the test period, two bytes below, is stored low byte
    // first.
    b.set(kBelmetAddressId, block[kBelmetAddressByte] << 8 | block[kBelmetAddressByte + 1]);
    b.set(kBelmetTestPeriodId,
          NearestEntry(kBelmetTestPeriods, block[kTestPeriodByte] | block[kTestPeriodByte + 1] << 8));
}

void storeBelmetPage(const PageBinder& b, const PageContext& target) {
    std::uint8_t* block = target.block;
    const int address = b.value(kBelmetAddressId);
    // A kNoValue address leaves bytes 0-1 as they were.
    if (address != PageBinder::kNoValue) {
        block[kBelmetAddressByte] = static_cast<std::uint8_t>(address >> 8);
        block[kBelmetAddressByte + 1] = static_cast<std::uint8_t>(address);
    }
    // Example: 1 day stores 1440, which becomes byte 2 = 0xA0 and byte 3 = 0x05.
    const int minutes = tableIndex(kBelmetTestPeriods, b.value(kBelmetTestPeriodId));
    if (minutes >= 0) {
        block[kTestPeriodByte] = static_cast<std::uint8_t>(minutes);
        block[kTestPeriodByte + 1] = static_cast<std::uint8_t>(minutes >> 8);
    }
}

// The address and test-period rows have no word; loadBelmetPage and storeBelmetPage carry them.
// The two key combos share byte 6, at bits 0-2 and 4-6.
const Binding kBelmetRows[] = {
    {.id = kBelmetAddressId,
     .kind = BindKind::Edit,
     .text = "Object conventional address\r\n(from 101 to 4000)",
     .min = 101,
     .max = 4000},
    {.id = kBelmetTestPeriodId,
     .kind = BindKind::Combo,
     .text = "Test transmission period",
     .items = kTestPeriodTexts},
    {.kind = BindKind::Group, .text = "Starting key WAS \"Belmet\""},
    {.id = kBelmetKeyF1Id,
     .kind = BindKind::Combo,
     .text = "at the frequency f1",
     .word = keysByte,
     .lo = 0,
     .width = 3,
     .items = kKeys},
    {.id = kBelmetKeyF2Id,
     .kind = BindKind::Combo,
     .text = "at the frequency f2",
     .word = keysByte,
     .lo = 4,
     .width = 3,
     .items = kKeys},
    {.kind = BindKind::EndGroup},
    {.id = kBelmetDateTimeId,
     .kind = BindKind::Check,
     .text = "Transmit date/time",
     .word = belmetOptionsByte,
     .lo = 7,
     .onChange = ConfirmDateTime},
};

// ---------------------------------------------------------------- additional dialog

void loadAdditional(PageBinder& b) {
    const std::uint8_t* block = b.context().block;
    b.set(kBelmetDelayId, NearestEntry(kBelmetDelays, block[kDelayByte]));
    // Each check reads only the lower bit of its two-bit field: bit 2 for mains, bit 4 for
    // accumulator.
    b.set(kBelmetMainsId, (block[kBelmetOptionsByte] >> 2) & 1);
    b.set(kBelmetAccumulatorId, (block[kBelmetOptionsByte] >> 4) & 1);
}

void storeAdditional(const PageBinder& b, const PageContext& target) {
    std::uint8_t* block = target.block;
    const int minutes = tableIndex(kBelmetDelays, b.value(kBelmetDelayId));
    if (minutes >= 0) block[kDelayByte] = static_cast<std::uint8_t>(minutes);
    // Both two-bit fields are cleared, then a checked box sets both bits of its field. Example:
    // options 0x81, mains checked, accumulator off gives 0x87.
    std::uint8_t options = block[kBelmetOptionsByte] & ~(kMainsBits | kAccumulatorBits);
    if (b.value(kBelmetMainsId) == 1) options |= kMainsBits;
    if (b.value(kBelmetAccumulatorId) == 1) options |= kAccumulatorBits;
    block[kBelmetOptionsByte] = options;
}

// One instantiation per offset, so each accessor fits a plain function pointer.
template <int Offset>
WordRef classByte(const PageContext& c) {
    return belmetBlockByte(c, Offset);
}

// An event class's controls: send on f1 (bit 4), on f2 (bit 5), repeat count (bits 0-2).
template <int Offset>
constexpr Binding sendCheck(int id, unsigned bit, const char* text) {
    // The column is bit minus 3: f1 (bit 4) goes in column 1 and f2 (bit 5) in column 2, on the
    // line its class title starts.
    return {.id = id,
            .kind = BindKind::Check,
            .text = text,
            .word = classByte<Offset>,
            .lo = bit,
            .column = static_cast<int>(bit) - 3};
}
template <int Offset>
constexpr Binding repeatCombo(int id) {
    return {.id = id,
            .kind = BindKind::Combo,
            .word = classByte<Offset>,
            .lo = 0,
            .width = 3,
            .items = kKeys,
            .column = 3};
}
// An unbound label at column 0, which starts each event class's line.
constexpr Binding classTitle(const char* title) {
    return {.kind = BindKind::Label, .text = title};
}

// Bytes 7-12, 14 and 15 each hold one event class. Delay, mains and accumulator have no word, so
// loadAdditional and storeAdditional carry them.
const Binding kBelmetAdditionalRows[] = {
    {.id = kBelmetDelayId,
     .kind = BindKind::Combo,
     .text = "Delay in power supply fault detection",
     .items = kDelayTexts},
    {.id = kBelmetRelayId,
     .kind = BindKind::RadioPair,
     .word = belmetOptionsByte,
     .lo = 6,
     .coding = Coding::Inverted,
     .items = kRelayTexts,
     .id2 = 1008},
    {.id = kBelmetMainsId, .kind = BindKind::Check, .text = "mains"},
    {.id = kBelmetAccumulatorId, .kind = BindKind::Check, .text = "Accumulator"},
    {.id = kBelmetPartitionsId,
     .kind = BindKind::RadioPair,
     .word = belmetOptionsByte,
     .lo = 0,
     .items = kPartitionTexts,
     .id2 = 1010},
    {.kind = BindKind::Group, .text = "''Belmet'' events transmission"},
    classTitle("All events"),
    sendCheck<7>(1041, 4, "f1"),
    sendCheck<7>(1042, 5, "f2"),
    repeatCombo<7>(1043),
    {.kind = BindKind::EndGroup},
    {.kind = BindKind::Group, .text = "''Vessari'' events transmission"},
    classTitle("Armings/Disarmings of partitions"),
    sendCheck<8>(1013, 4, "f1"),
    sendCheck<8>(1015, 5, "f2"),
    repeatCombo<8>(1022),
    classTitle("Child devices alarms"),
    sendCheck<9>(1016, 4, "f1"),
    sendCheck<9>(1017, 5, "f2"),
    repeatCombo<9>(1029),
    classTitle("Child devices faults"),
    sendCheck<10>(1018, 4, "f1"),
    sendCheck<10>(1019, 5, "f2"),
    repeatCombo<10>(1030),
    classTitle("Expanders faults"),
    sendCheck<11>(1020, 4, "f1"),
    sendCheck<11>(1021, 5, "f2"),
    repeatCombo<11>(1031),
    classTitle("Expanders programming"),
    sendCheck<12>(1032, 4, "f1"),
    sendCheck<12>(1033, 5, "f2"),
    repeatCombo<12>(1034),
    classTitle("Outputs activation"),
    sendCheck<14>(1035, 4, "f1"),
    sendCheck<14>(1036, 5, "f2"),
    repeatCombo<14>(1037),
    classTitle("Tampers"),
    sendCheck<15>(1038, 4, "f1"),
    sendCheck<15>(1039, 5, "f2"),
    repeatCombo<15>(1040),
    {.kind = BindKind::EndGroup},
};

}  // namespace

// Tables must be ascending for NearestEntry.
const int kBelmetTestPeriods[8] = {10, 30, 60, 360, 720, 1440, 2880, 10080};
const int kBelmetDelays[8] = {1, 2, 5, 10, 30, 60, 120, 240};

// Expects an ascending, non-empty table. Values below the first entry give 0, values above the
// last give the last index, and a tie picks the higher entry. Example with delays: 3 gives index 1
// (2 min); 4 gives index 2 (5 min).
int NearestEntry(std::span<const int> table, int v) {
    const int last = static_cast<int>(table.size()) - 1;
    if (v <= table[0]) return 0;
    for (int i = 0; i < last; ++i) {
        const int low = table[static_cast<std::size_t>(i)];
        const int high = table[static_cast<std::size_t>(i + 1)];
        if (v == low) return i;
        if (v > low && v < high) return high - v <= v - low ? i + 1 : i;
    }
    return last;
}

const PageSpec kBelmetPage{.rows = kBelmetRows, .init = loadBelmetPage, .onStore = storeBelmetPage};
const PageSpec kBelmetAdditionalDialog{
    .rows = kBelmetAdditionalRows, .init = loadAdditional, .onStore = storeAdditional};

void CommitBelmetAdditional(const std::uint8_t* additional, std::uint8_t* page) {
    // Copies the delay byte and the class bytes only; key byte 6 and byte 13 stay as the page has
    // them.
    for (const int offset : {4, 7, 8, 9, 10, 11, 12, 14, 15}) page[offset] = additional[offset];
    // The options byte takes every bit but 7 from the dialog. Bit 7 (date/time) stays as the
    // page's own check row set it.
    page[kBelmetOptionsByte] = static_cast<std::uint8_t>((page[kBelmetOptionsByte] & kDateTimeBit) |
                                                         (additional[kBelmetOptionsByte] & ~kDateTimeBit));
}

bool ConfirmDateTime(PageBinder& page, int id) {
    // Only switching the option on asks the question. Without a message service the change is
    // accepted; answering No refuses it, so the old value comes back.
    if (page.value(id) != 1 || !page.context().messages) return true;
    return page.context().messages->show(kDateTimeQuestion, "Request", MsgIcon::Question,
                                         MsgButtons::YesNo) == MsgAnswer::Yes;
}

}  // namespace vessari

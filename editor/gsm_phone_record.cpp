// GSM communicator telephones: record fields, defaults, the SMS event list and the incoming-call actions.
#include "editor/gsm_phone_record.h"

#include <algorithm>

#include "core/model/device_names.h"
#include "editor/phone_digits.h"

namespace vessari {
namespace {

// The number fills bytes 9-15 (14 / 2 = 7 bytes). Byte 9 is also the in-use mark, so a number that
// packs to a zero first byte leaves the record free.
constexpr int kNumberByte = 9;
constexpr int kNumberBytes = kGsmPhoneNumberDigits / 2;
constexpr int kNumberMode = 1;  // any mode but the autodialer's packs 14 digits

// Row order is not bit order: "Technological alarms" carries bit 15 between bits 6 and 7. The 16
// bit rows use bits 0-15 once each, and the separators hold -1.
constexpr GsmEventRow kEventRows[kGsmEventRowCount] = {
    {"arm/disarm", 0},
    {"Resets", 1},
    {"Rearms", 2},
    {"Delays", 3},
    {"--------", -1},
    {"Security alarms", 4},
    {"Fire alarms", 5},
    {"Fire warnings", 6},
    {"Technological alarms", 15},
    {"Tampers", 7},
    {"Panics", 8},
    {"Duresses", 9},
    {"--------", -1},
    {"Child devices faults", 10},
    {"Expanders faults", 11},
    {"--------", -1},
    {"Power activation", 12},
    {"Outputs activation", 13},
    {"The remainder", 14},
};

constexpr const char* kActionTexts[kGsmCallActionCount] = {
    "No",
    "Arm/Disarm",
    "Arm",
    "Disarm",
    "Relay Start/Stop",
    "Relay start",
    "Relay stop",
    "Relay group On/Off",
    "Relay group On",
    "Relay group Off",
    "Panic",
    "State request",
};

// Action codes: 1-3 and 11 act on partitions, 4-6 on a relay and 7-9 on telephone groups, while 10
// is Panic; 0 and codes above 11 match none of these.
bool isPartitionAction(int action) {
    return (action >= 1 && action <= 3) || action == kGsmActionStateRequest;
}

bool isRelayAction(int action) {
    return action >= 4 && action <= 6;
}

bool isPhoneGroupAction(int action) {
    return action >= 7 && action <= 9;
}

constexpr const char* kOwnRelays[] = {"R1", "R2", "R3", "LA", "SA"};
// Slots scanned for relays: 48 on an expander and 63 on the CN (expander 0).
constexpr int kExpanderSlots = 48;
constexpr int kCnSlots = 63;

bool isOutputDevice(int type) {
    return type == 6 || type == 11 || type == 13;
}

bool bit(std::uint8_t byte, int b) {
    return (byte >> b) & 1u;
}

}  // namespace

GsmPhoneRecord DefaultGsmPhoneRecord() {
    // Decoded, events 0x8FF0 set bits 4-11 and 15. Byte 4 0x26 sets duplicate, mode (0x26 >> 2) &
    // 3 = 1 and bit 5 alone for "Call w/o answer". Byte 5 0x01 is action 1 on expander 0, and byte
    // 6 0x05 allows commands 0 and 2.
    return {0x00, 0x01, 0xF0, 0x8F, 0x26, 0x01, 0x05, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0};
}

bool IsGsmPhoneInUse(const GsmPhoneRecord& record) {
    return record[kNumberByte] != 0;
}

GsmPhoneRecords ReadGsmPhoneRecords(std::span<const std::uint8_t> deviceData) {
    GsmPhoneRecords records{};
    for (int i = 0; i < kGsmPhoneCount; ++i) {
        // Record i starts at 64 + 16 * i, so the eight records take bytes 64-191 and deviceData
        // must reach byte 191.
        const auto source =
            deviceData.subspan(kGsmPhoneOffset + i * kGsmPhoneRecordSize, kGsmPhoneRecordSize);
        std::copy(source.begin(), source.end(), records[i].begin());
    }
    return records;
}

void WriteGsmPhoneRecords(std::span<std::uint8_t> deviceData, const GsmPhoneRecords& records) {
    for (int i = 0; i < kGsmPhoneCount; ++i)
        std::copy(records[i].begin(), records[i].end(),
                  deviceData.subspan(kGsmPhoneOffset + i * kGsmPhoneRecordSize).begin());
}

int FirstFreeGsmPhone(const GsmPhoneRecords& records) {
    for (int i = 0; i < kGsmPhoneCount; ++i)
        if (!IsGsmPhoneInUse(records[i])) return i;
    return -1;
}

int GsmPhonesInUse(const GsmPhoneRecords& records) {
    return static_cast<int>(std::count_if(records.begin(), records.end(), IsGsmPhoneInUse));
}

void RemoveGsmPhone(GsmPhoneRecords& records, int i) {
    // at() throws std::out_of_range for i outside 0-7.
    records.at(static_cast<std::size_t>(i)) = DefaultGsmPhoneRecord();
}

void RemoveAllGsmPhones(GsmPhoneRecords& records) {
    records.fill(DefaultGsmPhoneRecord());
}

std::string GsmPhoneName(std::span<const std::uint8_t> extra, int i) {
    // Only 15 of the entry's 16 bytes are read, so a name ends there even without a zero; the
    // bytes are taken as they are.
    const auto entry = extra.subspan(i * kGsmPhoneNameSize, kGsmPhoneNameSize - 1);
    const auto end = std::find(entry.begin(), entry.end(), std::uint8_t{0});
    return std::string(entry.begin(), end);
}

void SetGsmPhoneName(std::span<std::uint8_t> extra, int i, const std::string& name) {
    const auto entry = extra.subspan(i * kGsmPhoneNameSize, kGsmPhoneNameSize);
    // Zeroing the whole entry first keeps byte 15 at 0 and leaves no tail of a longer old name; a
    // 20-character name keeps its first 15.
    std::fill(entry.begin(), entry.end(), std::uint8_t{0});
    const std::size_t n = std::min<std::size_t>(name.size(), kGsmPhoneNameSize - 1);
    std::copy_n(name.begin(), n, entry.begin());
}

bool HasGsmPhoneNumber(const std::string& text) {
    // The text is packed into a zeroed scratch record and given the in-use test, so the answer
    // matches what WriteGsmPhone would store.
    GsmPhoneRecord probe{};
    std::string number = text;
    PackPhoneDigits(kNumberMode, number, std::span(probe).subspan(kNumberByte, kNumberBytes));
    return IsGsmPhoneInUse(probe);
}

GsmPhoneFields OpenGsmPhone(const GsmPhoneRecord& record) {
    GsmPhoneFields f;
    f.number = UnpackPhoneDigits(std::span(record).subspan(kNumberByte, kNumberBytes), kNumberMode);
    // Partitions are stored high byte first in bytes 0-1, events low byte first in bytes 2-3.
    f.partitions = static_cast<std::uint16_t>(record[0] << 8 | record[1]);
    f.events = static_cast<std::uint16_t>(record[3] << 8 | record[2]);
    const std::uint8_t b = record[4];
    f.retransmit = bit(b, 0);
    f.duplicate = bit(b, 1);
    f.mode = (b >> 2) & 3;
    // Bits 5-4 hold the combo index plus one: 01 or 00 read as DoNotSend, 10 as CallWithoutAnswer
    // and 11 as Sms.
    f.textSignals = !bit(b, 5)  ? GsmTextSignals::DoNotSend
                    : bit(b, 4) ? GsmTextSignals::Sms
                                : GsmTextSignals::CallWithoutAnswer;
    // Bits 6 and 7 are inverted: a clear bit means the notice is sent.
    f.terminalActivation = !bit(b, 6);
    f.noLink = !bit(b, 7);
    return f;
}

void WriteGsmPhone(GsmPhoneRecord& record, const GsmPhoneFields& fields) {
    std::string number = fields.number;
    PackPhoneDigits(kNumberMode, number, std::span(record).subspan(kNumberByte, kNumberBytes));
    record[0] = static_cast<std::uint8_t>(fields.partitions >> 8);
    record[1] = static_cast<std::uint8_t>(fields.partitions);
    record[2] = static_cast<std::uint8_t>(fields.events);
    record[3] = static_cast<std::uint8_t>(fields.events >> 8);
    const int text = static_cast<int>(fields.textSignals) + 1;
    // Mode is cut to two bits, so 5 is stored as 1; the text value 1-3 fills bits 4-5 the way
    // OpenGsmPhone decodes them.
    record[4] = static_cast<std::uint8_t>(int{fields.retransmit} | int{fields.duplicate} << 1 |
                                          (fields.mode & 3) << 2 | (text & 3) << 4 |
                                          int{!fields.terminalActivation} << 6 | int{!fields.noLink} << 7);
}

std::uint16_t GsmReferencedPartitions(const GsmPhoneRecords& records) {
    std::uint16_t mask = 0;
    // Free records are skipped, so a default record's partition 1 adds no column.
    for (const GsmPhoneRecord& r : records)
        if (IsGsmPhoneInUse(r)) mask = static_cast<std::uint16_t>(mask | OpenGsmPhone(r).partitions);
    return mask;
}

std::vector<int> GsmPartitionColumns(std::uint16_t inUse, std::uint16_t referenced) {
    std::vector<int> columns;
    // For example, inUse 0x0005 and referenced 0x0002 give the columns {0, 1, 2}.
    for (int g = 0; g < 16; ++g)
        if (((inUse | referenced) >> g) & 1u) columns.push_back(g);
    return columns;
}

std::vector<std::string> GsmPhoneRowTexts(const GsmPhoneRecord& record, int i, const std::string& name,
                                          const std::vector<int>& columns) {
    const GsmPhoneFields f = OpenGsmPhone(record);
    std::vector<std::string> texts = {std::to_string(i + 1), f.number, name};
    for (const int g : columns) texts.push_back((f.partitions >> g) & 1u ? "+" : " ");
    return texts;
}

std::span<const GsmEventRow> GsmEventRows() {
    return kEventRows;
}

std::uint16_t ToggleGsmEventRow(std::uint16_t events, int r) {
    if (r < 0 || r >= kGsmEventRowCount || kEventRows[r].bit < 0) return events;
    // Row 8 flips bit 15: 0x0000 becomes 0x8000.
    return static_cast<std::uint16_t>(events ^ (1u << kEventRows[r].bit));
}

std::uint16_t ToggleAllGsmEvents(std::uint16_t events) {
    // Only bit 0, the "arm/disarm" row, decides: 0x0001 becomes 0, while 0x8FF0 becomes 0xFFFF.
    return (events & 1u) ? 0 : 0xFFFF;
}

GsmPhoneControl OpenGsmPhoneControl(const GsmPhoneRecord& record) {
    GsmPhoneControl c;
    // A nibble can hold actions 12-15: GsmCallActionText gives them "" and GsmActionControlsFor
    // enables nothing for them. Bits 5-6 of byte 6 are not read, and WriteGsmPhoneControl writes
    // them as 0.
    c.action = record[5] & 0x0F;
    c.expander = record[5] >> 4;
    c.commands = record[6] & 0x1F;
    c.local = bit(record[6], 7);
    c.selection = static_cast<std::uint16_t>(record[8] << 8 | record[7]);
    return c;
}

void WriteGsmPhoneControl(GsmPhoneRecord& record, const GsmPhoneControl& control) {
    record[5] = static_cast<std::uint8_t>((control.expander & 0x0F) << 4 | (control.action & 0x0F));
    record[6] = static_cast<std::uint8_t>((control.commands & 0x1F) | int{control.local} << 7);
    record[7] = static_cast<std::uint8_t>(control.selection);
    record[8] = static_cast<std::uint8_t>(control.selection >> 8);
}

const char* GsmCallActionText(int action) {
    return action >= 0 && action < kGsmCallActionCount ? kActionTexts[action] : "";
}

GsmActionControls GsmActionControlsFor(const GsmPhoneControl& control) {
    GsmActionControls c;
    if (isPartitionAction(control.action)) {
        // The expander combo is enabled only while the control is local.
        c.expander = control.local;
        c.globalPartitions = true;
        c.checks = GsmActionChecks::PartitionMask;
    } else if (isRelayAction(control.action)) {
        c.expander = true;
        c.relay = true;
    } else if (isPhoneGroupAction(control.action)) {
        c.checks = GsmActionChecks::Groups;
        // Eight checks are shown, matching ApplyGsmAction, which clears the selection's high byte.
        c.shownChecks = 8;
    } else if (control.action == kGsmActionPanic) {
        c.checks = GsmActionChecks::OnePartition;
    }
    return c;
}

GsmPhoneControl ApplyGsmAction(GsmPhoneControl control) {
    if (control.action == kGsmActionNo) {
        control.expander = 0;
        control.selection = 0;
        control.local = false;
    } else if (isRelayAction(control.action)) {
        control.local = false;
    } else if (isPhoneGroupAction(control.action)) {
        control.selection &= 0x00FF;
    }
    // Partition actions and Panic keep every field.
    return control;
}

GsmPhoneControl ClickGsmCheck(GsmPhoneControl control, int k) {
    if (k < 0 || k >= 16) return control;
    // Panic keeps a partition index, not a mask, so check 3 gives selection 3; other actions flip
    // a bit, so 0x0005 with k = 2 becomes 0x0001.
    if (control.action == kGsmActionPanic)
        control.selection = static_cast<std::uint16_t>(k);
    else
        control.selection = static_cast<std::uint16_t>(control.selection ^ (1u << k));
    return control;
}

bool GsmCheckSet(const GsmPhoneControl& control, int k) {
    // Under Panic, only the check whose index equals the selection shows as set, matching the way
    // ClickGsmCheck stores it.
    if (control.action == kGsmActionPanic) return control.selection == k;
    return k >= 0 && k < 16 && ((control.selection >> k) & 1u);
}

std::vector<GsmRelayEntry> GsmRelayEntries(const SystemModel& m, int e) {
    std::vector<GsmRelayEntry> entries;
    if (e < 0 || e >= kExpanderCount) return entries;
    const ExpanderRecord& expander = m.Expanders[e];
    // Type-0 expanders list their own relays first, with codes 1 << r: 1, 2, 4, 8, 16.
    if (ExpanderHeaderBits::ExpanderType::get(expander.ExpanderHeader) == 0)
        for (int r = 0; r < 5; ++r) entries.push_back({kOwnRelays[r], static_cast<std::uint16_t>(1u << r)});
    const int slots = e == 0 ? kCnSlots : kExpanderSlots;
    for (int slot = 0; slot < slots; ++slot) {
        const ChildDeviceRecord& d = expander.Devices[slot];
        if (!isDevicePresent(d) || !isOutputDevice(deviceType(d))) continue;
        // The code puts the slot in the high byte and 1 in the low byte, so slot 5 gives 0x0501;
        // the text joins the slot number and the type's short name for its subtype.
        entries.push_back(
            {std::to_string(slot) + " " + DeviceShortName(deviceType(d), m.DeviceSubtypes[e][slot]),
             static_cast<std::uint16_t>(slot << 8 | 1)});
    }
    return entries;
}

}  // namespace vessari

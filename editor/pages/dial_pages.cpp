// The autodialer's tables and rules.
#include "editor/pages/dial_pages.h"

#include <string>

#include "editor/phone_digits.h"

namespace vessari {
namespace {

// Offsets in the dialer's data block. Four phone numbers fill bytes 0-31 at 8 bytes each, then
// come settings (32), format (33), the address (34-35, high byte first) and events (36).
constexpr int kSettingsByte = 32;
constexpr int kFormatByte = 33;
constexpr int kDialAddressByte = 34;
constexpr int kDialEventsByte = 36;
constexpr int kDialPhoneBytes = 8;
constexpr int kDialPhoneDigits = 16;
// The same mode is passed to both unpacking and packing, so digits round-trip through the same
// encoding.
constexpr int kDialerDigitMode = 0;
// Bit 5 has no check in the events group, which uses bits 0-4, 6 and 7. Committing the dialog
// always sets it.
constexpr std::uint8_t kEventsAlwaysSet = 0x20;
// Bits 3-4 of the format byte: the cycles combo of the additional dialog.
constexpr std::uint8_t kCyclesBits = 0x18;
constexpr int kNorvane = 1;

const char* const kProtocols[] = {"Contact-ID", "Norvane-F"};
const char* const kDialFormats[] = {"Global partitions/ local partitions",
                                    "Local partitions/      child devices addresses"};
const char* const kDialTestPeriods[] = {"2 min",   "10 min",   "30 min",   "1 hour",
                                        "6 hours", "12 hours", "24 hours", "no"};
const char* const kDialModes[] = {"Tone", "Pulse"};
const char* const kRatios[] = {"2 (67 ms/33 ms)", "1.5 (60 ms/40 ms)"};
const char* const kPauses[] = {"1 sec", "3 sec", "5 sec", "10 sec"};
const char* const kLineChecks[] = {"10 \xD0\xBC\xD0\xB8\xD0\xBD", "1 \xD1\x87\xD0\xB0\xD1\x81",
                                   "10 \xD1\x87\xD0\xB0\xD1\x81", "\xD0\xBD\xD0\xB5\xD1\x82"};
const char* const kCycles[] = {"1", "4", "6", "9"};

WordRef settingsByte(const PageContext& c) {
    return WordRef::in(c.block + kSettingsByte, 1);
}
WordRef formatByte(const PageContext& c) {
    return WordRef::in(c.block + kFormatByte, 1);
}
WordRef dialEventsByte(const PageContext& c) {
    return WordRef::in(c.block + kDialEventsByte, 1);
}

// ---------------------------------------------------------------- page

bool contactId(const PageBinder& b) {
    // Any protocol value other than 1 counts as Contact-ID. That includes the two-bit field's
    // values 2 and 3, which have no item.
    return b.value(kDialProtocolId) != kNorvane;
}

// "Norvane-F" takes the second format only.
void lockFormat(PageBinder& b) {
    // The format radio is disabled under Norvane-F, so it is set to the second format.
    if (!contactId(b)) b.set(kDialFormatId, 1);
}

bool onProtocol(PageBinder& b, int) {
    lockFormat(b);
    return true;
}

// Example: bytes 0x12, 0x34 load as address 4660.
void loadDialPage(PageBinder& b) {
    const std::uint8_t* block = b.context().block;
    b.set(kDialAddressId, block[kDialAddressByte] << 8 | block[kDialAddressByte + 1]);
    for (int p = 0; p < 4; ++p)
        b.userSetText(
            kDialPhoneIds[p],
            UnpackPhoneDigits(std::span(block + kDialPhoneBytes * p, kDialPhoneBytes), kDialerDigitMode));
    // Runs after loading, so a stored Norvane-F block with the first format still shows the
    // second.
    lockFormat(b);
}

// A missing address leaves bytes 34-35 as they are. The four phone fields are always packed back.
void storeDialPage(const PageBinder& b, const PageContext& target) {
    std::uint8_t* block = target.block;
    const int address = b.value(kDialAddressId);
    if (address != PageBinder::kNoValue) {
        block[kDialAddressByte] = static_cast<std::uint8_t>(address >> 8);
        block[kDialAddressByte + 1] = static_cast<std::uint8_t>(address);
    }
    for (int p = 0; p < 4; ++p) {
        const std::string& text = b.text(kDialPhoneIds[p]);
        PackPhoneDigitsCp1251(kDialerDigitMode, text,
                              std::span(block + kDialPhoneBytes * p, kDialPhoneBytes));
    }
}

constexpr const char* kAllowedSymbols =
    "Allowed symbols:\n'0'-'9' - numbers;\n't','t' - wait for a beep;\n'p','p' - make a pause of 0.5 s.";

constexpr Binding dialPhoneRow(int p, const char* text) {
    return {.id = kDialPhoneIds[p], .kind = BindKind::Text, .text = text, .length = kDialPhoneDigits};
}

// The format byte is split across both dialogs. Protocol uses bits 0-1, format bit 2 and test
// period bits 5-7 here, while cycles use bits 3-4 in the additional dialog.
const Binding kDialRows[] = {
    {.id = kDialAddressId,
     .kind = BindKind::Edit,
     .text = "Object conventional address",
     .min = 0,
     .max = 65535},
    {.id = kDialProtocolId,
     .kind = BindKind::Combo,
     .text = "Transmission log-file",
     .word = formatByte,
     .lo = 0,
     .width = 2,
     .items = kProtocols,
     .onChange = onProtocol},
    {.kind = BindKind::Group, .text = "Information transmission format"},
    {.id = kDialFormatId,
     .kind = BindKind::RadioPair,
     .word = formatByte,
     .lo = 2,
     .items = kDialFormats,
     .id2 = 1008,
     .enabled = contactId},
    {.kind = BindKind::EndGroup},
    {.id = kDialTestPeriodId,
     .kind = BindKind::Combo,
     .text = "Test transmission period",
     .word = formatByte,
     .lo = 5,
     .width = 3,
     .items = kDialTestPeriods},
    dialPhoneRow(0, "1"),
    dialPhoneRow(1, "2"),
    dialPhoneRow(2, "3"),
    dialPhoneRow(3, "4"),
    {.kind = BindKind::Label, .text = kAllowedSymbols},
};

// ---------------------------------------------------------------- additional dialog

bool pulseDialing(const PageBinder& b) {
    // The ratio radio applies only to pulse dialing.
    return b.value(kDialModeId) == 1;
}
bool stationReplyOn(const PageBinder& b) {
    return b.value(kDialStationReplyId) == 1;
}
bool stationReplyOff(const PageBinder& b) {
    return !stationReplyOn(b);
}

// Without the station reply there is no busy identification.
void clearBusyWithoutReply(PageBinder& b) {
    // Runs both at init and on each change of the reply check.
    if (!stationReplyOn(b)) b.set(kDialBusyId, 0);
}
bool onStationReply(PageBinder& b, int) {
    clearBusyWithoutReply(b);
    return true;
}

constexpr Binding eventCheck(int id, const char* text, unsigned bit) {
    return {.id = id, .kind = BindKind::Check, .text = text, .word = dialEventsByte, .lo = bit};
}

// All eight settings-byte bits are used: mode 0, ratio 1, reply 2, busy 3, pause 4-5, line check
// 6-7. The pause is enabled only while the station reply is off.
const Binding kDialAdditionalRows[] = {
    {.id = kDialModeId,
     .kind = BindKind::RadioPair,
     .word = settingsByte,
     .lo = 0,
     .items = kDialModes,
     .id2 = 1008},
    {.id = kDialRatioId,
     .kind = BindKind::RadioPair,
     .word = settingsByte,
     .lo = 1,
     .items = kRatios,
     .id2 = 1010,
     .enabled = pulseDialing},
    {.id = kDialStationReplyId,
     .kind = BindKind::Check,
     .text = "Identification \"STATION REPLY\"",
     .word = settingsByte,
     .lo = 2,
     .coding = Coding::Inverted,
     .onChange = onStationReply},
    {.id = kDialBusyId,
     .kind = BindKind::Check,
     .text = "Identification \"BUSY\"",
     .word = settingsByte,
     .lo = 3,
     .coding = Coding::Inverted,
     .enabled = stationReplyOn},
    {.id = kDialPauseId,
     .kind = BindKind::Combo,
     .text = "Pause before dialing",
     .word = settingsByte,
     .lo = 4,
     .width = 2,
     .items = kPauses,
     .enabled = stationReplyOff},
    {.id = kDialLineCheckId,
     .kind = BindKind::Combo,
     .text = "Phone line check",
     .word = settingsByte,
     .lo = 6,
     .width = 2,
     .items = kLineChecks},
    {.id = kDialCyclesId,
     .kind = BindKind::Combo,
     .text = "Dialing cycles quantity",
     .word = formatByte,
     .lo = 3,
     .width = 2,
     .items = kCycles},
    {.kind = BindKind::Group, .text = "Transmit events"},
    eventCheck(1013, "Armings / Disarmings", 0),
    eventCheck(1023, "Child devices alarms", 1),
    eventCheck(1024, "Child devices faults", 2),
    eventCheck(1025, "Expanders faults", 3),
    eventCheck(1026, "Expanders programming", 4),
    eventCheck(1027, "Outputs activation", 6),
    eventCheck(1028, "Tampers", 7),
    {.kind = BindKind::EndGroup},
};

}  // namespace

const PageSpec kDialPage{.rows = kDialRows, .init = loadDialPage, .onStore = storeDialPage};
const PageSpec kDialAdditionalDialog{.rows = kDialAdditionalRows, .init = clearBusyWithoutReply};

// The settings byte is taken whole and the events byte with bit 5 forced on. Only bits 3-4 of the
// format byte come from the dialog. Example: page 0x65 with additional 0x18 gives (0x65 & 0xE7) |
// 0x18 = 0x7D.
void CommitDialAdditional(const std::uint8_t* additional, std::uint8_t* page) {
    page[kSettingsByte] = additional[kSettingsByte];
    page[kDialEventsByte] = static_cast<std::uint8_t>(additional[kDialEventsByte] | kEventsAlwaysSet);
    page[kFormatByte] = static_cast<std::uint8_t>((page[kFormatByte] & ~kCyclesBits) |
                                                  (additional[kFormatByte] & kCyclesBits));
}

}  // namespace vessari

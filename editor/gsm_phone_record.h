// GSM communicator telephones: the 16-byte record of each of the eight telephones, its fields, the default
// record, the SMS event list and the incoming-call actions with what each one enables and clears.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/model/system_model.h"

namespace vessari {

constexpr int kGsmPhoneCount = 8;
constexpr int kGsmPhoneRecordSize = 16;
constexpr int kGsmPhoneOffset = 64;    // of the first record in the device's data
constexpr int kGsmPhoneNameSize = 16;  // per telephone in the slot's extra bytes, at most 15 characters
constexpr int kGsmPhoneNumberDigits = 14;

using GsmPhoneRecord = std::array<std::uint8_t, kGsmPhoneRecordSize>;
using GsmPhoneRecords = std::array<GsmPhoneRecord, kGsmPhoneCount>;

// A new device's record and what a removed telephone's record becomes: partition 1, the alarm and fault
// events, audible duplication, mode 1, "Call w/o answer", arm/disarm on a call, no number.
GsmPhoneRecord DefaultGsmPhoneRecord();

// A record is in use while its first number byte is not 0.
bool IsGsmPhoneInUse(const GsmPhoneRecord& record);

// The eight records of the device's data and back.
GsmPhoneRecords ReadGsmPhoneRecords(std::span<const std::uint8_t> deviceData);
void WriteGsmPhoneRecords(std::span<std::uint8_t> deviceData, const GsmPhoneRecords& records);

// The first free record, or -1 when all eight are in use.
int FirstFreeGsmPhone(const GsmPhoneRecords& records);
int GsmPhonesInUse(const GsmPhoneRecords& records);
// Removing telephone i (or all) restores the default record; the names stay in the extra bytes.
void RemoveGsmPhone(GsmPhoneRecords& records, int i);
void RemoveAllGsmPhones(GsmPhoneRecords& records);

// Telephone i's name in the slot's extra bytes (up to the first zero, at most 15 characters), and storing
// one: the entry is cleared and then takes the first 15 characters.
std::string GsmPhoneName(std::span<const std::uint8_t> extra, int i);
void SetGsmPhoneName(std::span<std::uint8_t> extra, int i, const std::string& name);

// Text signals to the telephone, index in the combo; stored as index + 1.
enum class GsmTextSignals { DoNotSend = 0, CallWithoutAnswer = 1, Sms = 2 };

// What the telephone dialog edits of bytes 0-4 and 9-15.
struct GsmPhoneFields {
    std::string number;
    std::uint16_t partitions = 0;  // bit g: global partition g + 1
    std::uint16_t events = 0;      // bits of the event list
    bool retransmit = false;
    bool duplicate = false;
    int mode = 0;  // events transmitting mode 0-2
    GsmTextSignals textSignals = GsmTextSignals::DoNotSend;
    bool terminalActivation = true;  // send "GSM terminal activation"
    bool noLink = true;              // send "No link with Ostra, MS, GSM net"

    bool operator==(const GsmPhoneFields&) const = default;
};

// Whether a typed number holds at least one dial character: one without would pack to a free record.
bool HasGsmPhoneNumber(const std::string& text);

GsmPhoneFields OpenGsmPhone(const GsmPhoneRecord& record);
// Writes bytes 0-4 and the number (packed as 14 digits); bytes 5-8 are kept.
void WriteGsmPhone(GsmPhoneRecord& record, const GsmPhoneFields& fields);

// Global partitions (bit g: partition g + 1) the telephones in use report.
std::uint16_t GsmReferencedPartitions(const GsmPhoneRecords& records);
// The partition columns of the telephone table and the telephone dialog: each global partition (0-15) in use
// in the system or referenced, in order.
std::vector<int> GsmPartitionColumns(std::uint16_t inUse, std::uint16_t referenced);
// Row texts of telephone i in the table: "%d" (i + 1), the number, the name, then "+" or " " per column.
std::vector<std::string> GsmPhoneRowTexts(const GsmPhoneRecord& record, int i, const std::string& name,
                                          const std::vector<int>& columns);

// One row of the list "Send system events-SMS": its text and its bit, or -1 for a separator row.
struct GsmEventRow {
    const char* text;
    int bit;
};
constexpr int kGsmEventRowCount = 19;
std::span<const GsmEventRow> GsmEventRows();

// A click in the "SMS" column of row r: toggles its bit; separators keep the mask.
std::uint16_t ToggleGsmEventRow(std::uint16_t events, int r);
// A click on the "SMS" header: all sixteen bits cleared while "arm/disarm" is set, else all set.
std::uint16_t ToggleAllGsmEvents(std::uint16_t events);

// What a call from the telephone does (bytes 5-8), as the supervision dialog edits it.
struct GsmPhoneControl {
    int action = 0;             // 0-11
    int expander = 0;           // 0-15
    std::uint8_t commands = 0;  // SMS commands allowed, bits 0-4
    bool local = false;         // the action concerns the expander's local partitions
    std::uint16_t selection = 0;

    bool operator==(const GsmPhoneControl&) const = default;
};

GsmPhoneControl OpenGsmPhoneControl(const GsmPhoneRecord& record);
// Byte 5 := expander << 4 | action; byte 6 := commands | local << 7; bytes 7-8 := selection, low byte first.
void WriteGsmPhoneControl(GsmPhoneRecord& record, const GsmPhoneControl& control);

constexpr int kGsmCallActionCount = 12;
constexpr int kGsmActionNo = 0;
constexpr int kGsmActionPanic = 10;
constexpr int kGsmActionStateRequest = 11;

// The action combo's texts, index 0-11; "" past the list.
const char* GsmCallActionText(int action);

// What the checks under the action mean.
enum class GsmActionChecks { None, PartitionMask, Groups, OnePartition };

// The controls an action enables: the expander and relay combos, the "Global partitions" check and the
// sixteen checks (`shownChecks` of them shown).
struct GsmActionControls {
    bool expander = false;
    bool relay = false;
    bool globalPartitions = false;
    GsmActionChecks checks = GsmActionChecks::None;
    int shownChecks = 16;

    bool operator==(const GsmActionControls&) const = default;
};
GsmActionControls GsmActionControlsFor(const GsmPhoneControl& control);

// The control after choosing its action (or clicking "Global partitions"): "No" clears the expander, the
// selection and the local flag; the relay actions clear the local flag; the group actions clear the high
// byte of the selection. Everything else is kept.
GsmPhoneControl ApplyGsmAction(GsmPhoneControl control);

// A click on check k (0-15): toggles bit k of the selection; "Panic" selects partition k alone (selection k).
GsmPhoneControl ClickGsmCheck(GsmPhoneControl control, int k);
// Whether check k shows as set.
bool GsmCheckSet(const GsmPhoneControl& control, int k);

// One entry of the relay combo of the relay actions: its text and the code the selection takes.
struct GsmRelayEntry {
    std::string text;
    std::uint16_t code = 0;

    bool operator==(const GsmRelayEntry&) const = default;
};

// The relays of expander e: a TMEK family expander's own "R1"-"SA" (codes 1, 2, 4, 8, 16), then each present
// output device among slots 0-47 (0-62 for the CN) as "%d %s" with code slot << 8 | 1.
std::vector<GsmRelayEntry> GsmRelayEntries(const SystemModel& m, int e);

}  // namespace vessari

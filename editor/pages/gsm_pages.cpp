// The GSM communicator's tables and rules.
#include "editor/pages/gsm_pages.h"

#include <algorithm>
#include <string>

#include "editor/gsm_phone_record.h"
#include "editor/pages/event_class_checks.h"
#include "editor/phone_digits.h"

namespace vessari {
namespace {

// These are offsets into the 192-byte copy. The four MS phone numbers sit at offset p times
// kGsmPhoneBytes for p = 0 to 3.
constexpr int kGsmAddressByte = 28;
constexpr int kGsmOptionsByte = 30;
constexpr int kGsmEventsByte = 32;
constexpr int kPinByte = 34;
constexpr int kTestsByte = 36;
// Two digits fit in each byte, so the byte count is half the digit count.
constexpr int kGsmPhoneBytes = kGsmPhoneNumberDigits / 2;
constexpr int kGsmDigitMode = 1;  // 14 digits
constexpr int kPinDigits = 4;

const char* const kDeliveryTimes[] = {"2 min", "5 min", "10 min", "30 min"};
const char* const kGsmTestPeriods[] = {"2 min",   "10 min",   "30 min",   "1 hour",
                                       "6 hours", "12 hours", "24 hours", "no"};

// Options byte 30 is shared by several rows: the sound radio at bit 0, delivery time in bits 1-2,
// the format radio at bit 4, language in bits 5-6 and partition events at bit 7.
WordRef gsmOptionsByte(const PageContext& c) {
    return WordRef::in(c.block + kGsmOptionsByte, 1);
}
WordRef gsmEventsByte(const PageContext& c) {
    return WordRef::in(c.block + kGsmEventsByte, 1);
}
// Byte 36 holds two test periods: bits 0-2 without pick-up and bits 4-6 when connected. The eight
// items fill three bits, and index 7 is "no".
WordRef testsByte(const PageContext& c) {
    return WordRef::in(c.block + kTestsByte, 1);
}

// The device keeps one decimal digit per nibble: the box takes digits only.
bool onPin(PageBinder& b, int id) {
    // Returning false refuses the edit; an empty text passes, and pinValue turns it into 0.
    const std::string& text = b.text(id);
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digit d comes from byte 34 + d/2, high nibble first, so bytes 0x12 0x34 read "1234".
std::string pinText(const std::uint8_t* block) {
    std::string text;
    for (int d = 0; d < kPinDigits; ++d) {
        const std::uint8_t byte = block[kPinByte + d / 2];
        text += std::to_string(d % 2 == 0 ? byte >> 4 : byte & 0x0F);
    }
    return text;
}

// The digits as written, each in its nibble: "12" is 0x0012, "" is 0.
unsigned pinValue(const std::string& text) {
    unsigned value = 0;
    // Example: "12" gives 0x12, which is stored as bytes 0x00 0x12 and read back by pinText as
    // "0012". Only the first four characters count.
    for (const char c : text.substr(0, kPinDigits)) value = value << 4 | static_cast<unsigned>(c - '0');
    return value;
}

void loadGsmGeneral(PageBinder& b) {
    const std::uint8_t* block = b.context().block;
    // The address is big-endian: 0x1234 is stored as 0x12 in byte 28 and 0x34 in byte 29.
    b.set(kGsmAddressId, block[kGsmAddressByte] << 8 | block[kGsmAddressByte + 1]);
    b.userSetText(kGsmPinId, pinText(block));
    for (int p = 0; p < 4; ++p)
        b.userSetText(
            kGsmMsPhoneIds[p],
            UnpackPhoneDigits(std::span(block + kGsmPhoneBytes * p, kGsmPhoneBytes), kGsmDigitMode));
}

void storeGsmGeneral(const PageBinder& b, const PageContext& target) {
    std::uint8_t* block = target.block;
    const int address = b.value(kGsmAddressId);
    // kNoValue leaves both address bytes as they were; the PIN and the phones below are rewritten
    // on every store.
    if (address != PageBinder::kNoValue) {
        block[kGsmAddressByte] = static_cast<std::uint8_t>(address >> 8);
        block[kGsmAddressByte + 1] = static_cast<std::uint8_t>(address);
    }
    const unsigned pin = pinValue(b.text(kGsmPinId));
    block[kPinByte] = static_cast<std::uint8_t>(pin >> 8);
    block[kPinByte + 1] = static_cast<std::uint8_t>(pin);
    for (int p = 0; p < 4; ++p) {
        const std::string& text = b.text(kGsmMsPhoneIds[p]);
        PackPhoneDigitsCp1251(kGsmDigitMode, text, std::span(block + kGsmPhoneBytes * p, kGsmPhoneBytes));
    }
    // Bit 5 of the events byte has no check but is set on each store, since the event-class rows
    // cover only the other seven bits.
    block[kGsmEventsByte] |= kEventClassAlwaysSet;
}

// The text length equals the digit count that kGsmPhoneBytes bytes hold at two digits per byte.
constexpr Binding gsmPhoneRow(int p, const char* text) {
    return {.id = kGsmMsPhoneIds[p], .kind = BindKind::Text, .text = text, .length = kGsmPhoneNumberDigits};
}

const Binding kGeneralRows[] = {
    {.id = kGsmAddressId,
     .kind = BindKind::Edit,
     .text = "Object conventional address",
     .min = 0,
     .max = 65535},
    {.id = kGsmPinId,
     .kind = BindKind::Text,
     .text = "PIN-code of SIM-card",
     .length = kPinDigits,
     .onChange = onPin},
    {.kind = BindKind::Group, .text = "MS telephone numbers"},
    gsmPhoneRow(0, "1"),
    gsmPhoneRow(1, "2"),
    gsmPhoneRow(2, "3"),
    gsmPhoneRow(3, "4"),
    {.kind = BindKind::Label, .text = "14 symbols, admissible symbols: '0'-'9','+'"},
    {.kind = BindKind::EndGroup},
    {.id = kGsmDeliveryTimeId,
     .kind = BindKind::Combo,
     .text = "Max.time of message delivery to MS",
     .word = gsmOptionsByte,
     .lo = 1,
     .width = 2,
     .items = kDeliveryTimes},
    {.id = kGsmTestWithoutPickUpId,
     .kind = BindKind::Combo,
     .text = "Without picking up the phone",
     .word = testsByte,
     .lo = 0,
     .width = 3,
     .items = kGsmTestPeriods},
    {.id = kGsmTestConnectedId,
     .kind = BindKind::Combo,
     .text = "When the connection is set",
     .word = testsByte,
     .lo = 4,
     .width = 3,
     .items = kGsmTestPeriods},
    {.kind = BindKind::Group, .text = "Transmit events"},
    EventClassCheck(0, gsmEventsByte),
    EventClassCheck(1, gsmEventsByte),
    EventClassCheck(2, gsmEventsByte),
    EventClassCheck(3, gsmEventsByte),
    EventClassCheck(4, gsmEventsByte),
    EventClassCheck(5, gsmEventsByte),
    EventClassCheck(6, gsmEventsByte),
    {.kind = BindKind::EndGroup},
};

// ---------------------------------------------------------------- SMS page

constexpr int kLimitByte = 31;
constexpr int kTestTimeByte = 37;
constexpr int kCentreByte = 38;
constexpr int kUssdByte = 45;
constexpr int kUssdLength = 12;
constexpr int kLanguageLo = 5;

const char* const kSounds[] = {"Arming - 2 tones, disarming - 1", "Arming - 1 tone, disarming - 2"};
const char* const kSmsFormats[] = {"SMS", "EMS (\"patch\")"};
const char* const kLanguages[] = {"English", "Russian", "Transliteration"};
const char* const kPartitionEvents[] = {"local", "global"};
const char* const kThresholds[] = {"5", "10", "50", "100", "200", "500", "1000", "no"};
const char* const kSmsLimits[] = {"One SMS before reset", "Three SMS (bad/good/bad)"};
const char* const kHours[] = {"00:00", "01:00", "02:00", "03:00", "04:00", "05:00", "06:00", "07:00",
                              "08:00", "09:00", "10:00", "11:00", "12:00", "13:00", "14:00", "15:00",
                              "16:00", "17:00", "18:00", "19:00", "20:00", "21:00", "22:00", "23:00"};
const char* const kDays[] = {"1", "2", "3", "4", "5", "6", "7"};
const char* const kPresets[] = {"Auto", "Megafon SPb", "MTS SPb", "Tele-2 SPb", "Beeline SPb", "Other"};
// Our own operators' numbers, indexed like the presets; "Auto" and "Other" have none.
const char* const kPresetCentres[] = {"", "+79010000011", "+79020000022", "+79030000033", "+79040000044", ""};
const char* const kPresetUssd[] = {"", "*100#", "*101#", "*102#", "*103#", ""};

// Byte 31 holds the balance threshold in bits 0-2, where index 7 is "no", and the SMS limit radio
// at bit 3.
WordRef limitByte(const PageContext& c) {
    return WordRef::in(c.block + kLimitByte, 1);
}
// Byte 37 packs the daily test hour in bits 0-4, since 24 items need five bits, and the day count
// in bits 5-7.
WordRef testTimeByte(const PageContext& c) {
    return WordRef::in(c.block + kTestTimeByte, 1);
}

// The centre box is locked only under "Auto"; every other preset, "Other" included, leaves it
// editable.
bool centreEditable(const PageBinder& b) {
    return b.value(kGsmPresetId) != kGsmPresetAuto;
}

// Choosing a preset overwrites both the centre and the USSD text with that preset's numbers;
// "Auto" and "Other" empty both fields.
bool onPreset(PageBinder& b, int id) {
    const int preset = b.value(id);
    b.userSetText(kGsmCentreId, kPresetCentres[preset]);
    b.userSetText(kGsmUssdId, kPresetUssd[preset]);
    return true;
}

// A zero first centre byte reads as "Auto"; otherwise the unpacked centre is matched against
// presets 1-4, and anything else is "Other".
int presetOf(const std::uint8_t* block, const std::string& centre) {
    if (block[kCentreByte] == 0) return kGsmPresetAuto;
    for (int p = kGsmPresetAuto + 1; p < kGsmPresetOther; ++p)
        if (centre == kPresetCentres[p]) return p;
    return kGsmPresetOther;
}

// Bit 6 clear reads "English" (so does a zero field); set, bit 5 tells Russian from transliteration.
int languageOf(std::uint8_t options) {
    // storeSms writes language + 1 into bits 5-6, so English gives 0b01, Russian 0b10 and
    // transliteration 0b11; these decode here to 0, 1 and 2.
    if (!((options >> 6) & 1u)) return 0;
    return (options >> 5) & 1u ? 2 : 1;
}

void loadSms(PageBinder& b) {
    const std::uint8_t* block = b.context().block;
    const std::string centre =
        UnpackPhoneDigits(std::span(block + kCentreByte, kGsmPhoneBytes), kGsmDigitMode);
    // The language row has no word, so it is loaded here and stored by storeSms.
    b.set(kGsmLanguageId, languageOf(block[kGsmOptionsByte]));
    // The preset is derived from the same unpacked centre text that fills the centre box just
    // below.
    b.set(kGsmPresetId, presetOf(block, centre));
    b.userSetText(kGsmCentreId, centre);
    b.userSetText(kGsmUssdId, UnpackPhoneDigits(std::span(block + kUssdByte, kGsmPhoneBytes), kGsmDigitMode));
}

void storeSms(const PageBinder& b, const PageContext& target) {
    std::uint8_t* block = target.block;
    const int language = b.value(kGsmLanguageId);
    // Bits 5-6 are cleared and refilled; the other option bits stay as the other rows left them.
    if (language != PageBinder::kNoValue)
        block[kGsmOptionsByte] =
            static_cast<std::uint8_t>((block[kGsmOptionsByte] & ~(3u << kLanguageLo)) |
                                      static_cast<unsigned>(language + 1) << kLanguageLo);
    const std::string& centre = b.text(kGsmCentreId);
    // The centre and the USSD number use the same digit mode and byte count as the MS phones,
    // packed at bytes 38 and 45.
    PackPhoneDigitsCp1251(kGsmDigitMode, centre, std::span(block + kCentreByte, kGsmPhoneBytes));
    const std::string& ussd = b.text(kGsmUssdId);
    PackPhoneDigitsCp1251(kGsmDigitMode, ussd, std::span(block + kUssdByte, kGsmPhoneBytes));
}

const Binding kSmsRows[] = {
    {.id = kGsmTestHourId,
     .kind = BindKind::Combo,
     .text = "Transmission time",
     .word = testTimeByte,
     .lo = 0,
     .width = 5,
     .items = kHours},
    {.id = kGsmTestDayId,
     .kind = BindKind::Combo,
     .text = "each",
     .word = testTimeByte,
     .lo = 5,
     .width = 3,
     .items = kDays,
     .column = 1},
    {.kind = BindKind::Label, .text = "24 hours", .column = 2},
    {.id = kGsmFormatId,
     .kind = BindKind::RadioPair,
     .word = gsmOptionsByte,
     .lo = 4,
     .items = kSmsFormats,
     .id2 = 1008},
    {.id = kGsmPartitionEventsId,
     .kind = BindKind::Combo,
     .text = "Send partitions events-SMS",
     .word = gsmOptionsByte,
     .lo = 7,
     .items = kPartitionEvents},
    {.id = kGsmLanguageId, .kind = BindKind::Combo, .text = "Lang", .items = kLanguages},
    {.id = kGsmSoundId,
     .kind = BindKind::RadioPair,
     .word = gsmOptionsByte,
     .lo = 0,
     .items = kSounds,
     .id2 = 1012},
    {.id = kGsmSmsLimitId,
     .kind = BindKind::RadioPair,
     .text = "Limit SMS quantity",
     .word = limitByte,
     .lo = 3,
     .items = kSmsLimits,
     .id2 = 1011},
    {.kind = BindKind::Group, .text = "SMS service centre"},
    {.id = kGsmPresetId, .kind = BindKind::Combo, .items = kPresets, .onChange = onPreset},
    {.id = kGsmCentreId,
     .kind = BindKind::Text,
     .length = kGsmPhoneNumberDigits,
     .column = 1,
     .enabled = centreEditable},
    {.kind = BindKind::EndGroup},
    {.kind = BindKind::Group, .text = "Balance request (USSD)"},
    {.id = kGsmUssdId, .kind = BindKind::Text, .text = "Number", .length = kUssdLength},
    {.id = kGsmThresholdId,
     .kind = BindKind::Combo,
     .word = limitByte,
     .lo = 0,
     .width = 3,
     .items = kThresholds,
     .column = 1},
    {.kind = BindKind::Label, .text = "unit", .column = 2},
    {.kind = BindKind::EndGroup},
};

}  // namespace

const PageSpec kGsmSmsPage{.rows = kSmsRows, .init = loadSms, .onStore = storeSms};

const PageSpec kGsmGeneralPage{.rows = kGeneralRows, .init = loadGsmGeneral, .onStore = storeGsmGeneral};

}  // namespace vessari

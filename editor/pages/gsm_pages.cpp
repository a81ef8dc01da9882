// The GSM communicator's tables and rules.
#include "editor/pages/gsm_pages.h"

#include <algorithm>
#include <string>

#include "editor/gsm_phone_record.h"
#include "editor/phone_digits.h"

namespace vessari {
namespace {

constexpr int kAddressByte = 28;
constexpr int kOptionsByte = 30;
constexpr int kEventsByte = 32;
constexpr int kPinByte = 34;
constexpr int kTestsByte = 36;
constexpr int kPhoneBytes = kGsmPhoneNumberDigits / 2;
constexpr int kGsmDigitMode = 1;  // 14 digits
constexpr int kPinDigits = 4;
constexpr std::uint8_t kEventsAlwaysSet = 0x20;

const char* const kDeliveryTimes[] = {"2 min", "5 min", "10 min", "30 min"};
const char* const kTestPeriods[] = {"2 min",   "10 min",   "30 min",   "1 hour",
                                    "6 hours", "12 hours", "24 hours", "no"};

WordRef optionsByte(const PageContext& c) {
    return WordRef::in(c.block + kOptionsByte, 1);
}
WordRef eventsByte(const PageContext& c) {
    return WordRef::in(c.block + kEventsByte, 1);
}
WordRef testsByte(const PageContext& c) {
    return WordRef::in(c.block + kTestsByte, 1);
}

// The device keeps one decimal digit per nibble: the box takes digits only.
bool onPin(PageBinder& b, int id) {
    const std::string& text = b.text(id);
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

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
    for (const char c : text.substr(0, kPinDigits)) value = value << 4 | static_cast<unsigned>(c - '0');
    return value;
}

void loadGeneral(PageBinder& b) {
    const std::uint8_t* block = b.context().block;
    b.set(kGsmAddressId, block[kAddressByte] << 8 | block[kAddressByte + 1]);
    b.userSetText(kGsmPinId, pinText(block));
    for (int p = 0; p < 4; ++p)
        b.userSetText(kGsmMsPhoneIds[p],
                      UnpackPhoneDigits(std::span(block + kPhoneBytes * p, kPhoneBytes), kGsmDigitMode));
}

void storeGeneral(const PageBinder& b, const PageContext& target) {
    std::uint8_t* block = target.block;
    const int address = b.value(kGsmAddressId);
    if (address != PageBinder::kNoValue) {
        block[kAddressByte] = static_cast<std::uint8_t>(address >> 8);
        block[kAddressByte + 1] = static_cast<std::uint8_t>(address);
    }
    const unsigned pin = pinValue(b.text(kGsmPinId));
    block[kPinByte] = static_cast<std::uint8_t>(pin >> 8);
    block[kPinByte + 1] = static_cast<std::uint8_t>(pin);
    for (int p = 0; p < 4; ++p) {
        std::string text = b.text(kGsmMsPhoneIds[p]);
        PackPhoneDigits(kGsmDigitMode, text, std::span(block + kPhoneBytes * p, kPhoneBytes));
    }
    block[kEventsByte] |= kEventsAlwaysSet;
}

constexpr Binding phoneRow(int p, const char* text) {
    return {.id = kGsmMsPhoneIds[p], .kind = BindKind::Text, .text = text, .length = kGsmPhoneNumberDigits};
}

constexpr Binding eventCheck(int e, const char* text, unsigned bit) {
    return {.id = kGsmEventIds[e], .kind = BindKind::Check, .text = text, .word = eventsByte, .lo = bit};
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
    phoneRow(0, "1"),
    phoneRow(1, "2"),
    phoneRow(2, "3"),
    phoneRow(3, "4"),
    {.kind = BindKind::Label, .text = "14 symbols, admissible symbols: '0'-'9','+'"},
    {.kind = BindKind::EndGroup},
    {.id = kGsmDeliveryTimeId,
     .kind = BindKind::Combo,
     .text = "Max.time of message delivery to MS",
     .word = optionsByte,
     .lo = 1,
     .width = 2,
     .items = kDeliveryTimes},
    {.id = kGsmTestWithoutPickUpId,
     .kind = BindKind::Combo,
     .text = "Without picking up the phone",
     .word = testsByte,
     .lo = 0,
     .width = 3,
     .items = kTestPeriods},
    {.id = kGsmTestConnectedId,
     .kind = BindKind::Combo,
     .text = "When the connection is set",
     .word = testsByte,
     .lo = 4,
     .width = 3,
     .items = kTestPeriods},
    {.kind = BindKind::Group, .text = "Transmit events"},
    eventCheck(0, "Armings / Disarmings", 0),
    eventCheck(1, "Child devices alarms", 1),
    eventCheck(2, "Child devices faults", 2),
    eventCheck(3, "Expanders faults", 3),
    eventCheck(4, "Expanders programming", 4),
    eventCheck(5, "Outputs activation", 6),
    eventCheck(6, "Tampers", 7),
    {.kind = BindKind::EndGroup},
};

}  // namespace

const PageSpec kGsmGeneralPage{.rows = kGeneralRows, .init = loadGeneral, .onStore = storeGeneral};

}  // namespace vessari

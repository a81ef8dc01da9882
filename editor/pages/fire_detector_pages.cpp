// Fire detector tables and the Pelmis rules.
#include "editor/pages/fire_detector_pages.h"

#include "editor/pages/device_page_words.h"

namespace vessari {
namespace {

constexpr const char* kTamperQuestion =
    "ATTENTION! \n \nWhen turning off tamper detector the mode of assessment of link quality\nDOESN'T WORK "
    "when "
    "using a built-in indicator in detectors ''Pelmis-XXR'' \n \nAt attempt to switch detector to mode of "
    "assessment of link quality\n(Switch ''PROG'' under working condition to ''ON''position)\nWill cause the "
    "switch of detector to FIRE ALARM mode!\n \nDisactivate control of tamper detector?";

// ---------------------------------------------------------------- Pelmis

const char* const kPelmisSensitivities[] = {"High", "Normal", "Low"};
const char* const kThermalTypes[] = {"Maximal", "Differential", "Max.-Diff."};

// The channel groups and their Process checks appear for every subtype except the KR and HR ones.
bool hasChannels(const PageBinder& b) {
    return pageSubtype(b) != kPelmisKrSubtype && pageSubtype(b) != kPelmisHrSubtype;
}
// Only the KR subtype hides the thermal type; the HR subtype keeps the type label and combo even
// though the thermal channel group is hidden for it.
bool hasThermalType(const PageBinder& b) {
    return pageSubtype(b) != kPelmisKrSubtype;
}
// The type label and combo are enabled only while the thermal Process check reads 1, so they
// follow that check as it is toggled.
bool thermalProcessed(const PageBinder& b) {
    return b.value(kPelmisThermalId) == 1;
}
// Subtype 1 and the default carry the same meaning in different wording; KR names only smoke and
// HR only temperature, matching the channels each of them keeps.
std::string analogText(const PageBinder& b) {
    switch (pageSubtype(b)) {
        case 1:
            return "Send smoke/temperature analogous values";
        case kPelmisKrSubtype:
            return "Send smoke analogous value";
        case kPelmisHrSubtype:
            return "Send temperature analogous value";
        default:
            return "Send analogue values of smoke/temperature";
    }
}

// Switching the tamper detector off is asked first; only Yes sets the check.
bool onTamperClicked(PageBinder& b, int id) {
    // Any change to a value other than 1, such as clearing the check, is accepted without asking.
    if (b.value(id) != 1) return true;
    // With no message service there is nobody to ask, so the check is refused rather than set
    // without confirmation.
    MessageService* messages = b.context().messages;
    return messages && messages->show(kTamperQuestion, "Confirmation request.", MsgIcon::Question,
                                      MsgButtons::YesNo) == MsgAnswer::Yes;
}

// The thermal Process check has no byte of its own: it reads 1 when the type field (R2 bits 1-2)
// is nonzero. The type combo codes index plus 1, so a stored type is 1-3 and only a cleared field
// reads as unprocessed; for example, R2 = 0x04 gives type index 1 and the check on.
void initPelmis(PageBinder& b) {
    const std::uint8_t r2 = pageDevice(b.context()).RadioSettings[2];
    b.show(kPelmisThermalId, (r2 & 0x06u) != 0 ? 1 : 0);
    // When analogAddress is false the analog check is forced off, so the disabled row shows off
    // whatever bit 6 holds.
    if (!analogAddress(b)) b.set(kPelmisAnalogId, 0);
}

// The sensitivity is held three times, once per pair of R1 bits 0-5; the thermal type is 0 while the
// thermal channel is not processed.
void storePelmis(const PageBinder& b, const PageContext& target) {
    std::uint8_t* r = pageDevice(target).RadioSettings;
    const int s = b.value(kPelmisSensitivityId);
    // Example: s = 1 gives 1 | 4 | 16 = 0x15 in bits 0-5, while bits 6-7 keep their value;
    // kNoValue leaves R1 untouched.
    if (s != PageBinder::kNoValue) r[1] = static_cast<std::uint8_t>((r[1] & 0xC0u) | s | s << 2 | s << 4);
    // Clearing bits 1-2 is what initPelmis reads back as "not processed" on the next load.
    if (b.value(kPelmisThermalId) != 1) r[2] &= static_cast<std::uint8_t>(~0x06u);
}

// Rows with no word, like the thermal Process check, are carried by initPelmis and storePelmis
// rather than by the binder.
const Binding kPelmisRows[] = {
    {.kind = BindKind::Group, .text = "Indication *"},
    bitCheck(1013, "Fire", radioByte0, 0),
    bitCheck(1020, "Batteries", radioByte0, 1),
    {.kind = BindKind::EndGroup},
    {.id = kPelmisAnalogId,
     .kind = BindKind::Check,
     .word = radioByte0,
     .lo = 6,
     .enabled = analogAddress,
     .caption = analogText},
    {.id = kPelmisSensitivityId,
     .kind = BindKind::Combo,
     .text = "Sensitivity",
     .word = radioByte1,
     .lo = 0,
     .width = 2,
     .items = kPelmisSensitivities},
    {.id = 1097, .kind = BindKind::Group, .text = "Smoke channel", .visible = hasChannels},
    {.id = 1026,
     .kind = BindKind::Check,
     .text = "Process",
     .word = radioByte2,
     .lo = 0,
     .visible = hasChannels},
    {.kind = BindKind::EndGroup},
    {.id = 1098, .kind = BindKind::Group, .text = "Thermal channel", .visible = hasChannels},
    {.id = kPelmisThermalId, .kind = BindKind::Check, .text = "Process", .visible = hasChannels},
    {.id = 1099,
     .kind = BindKind::Label,
     .text = "Type",
     .visible = hasThermalType,
     .enabled = thermalProcessed},
    {.id = kPelmisTypeId,
     .kind = BindKind::Combo,
     .word = radioByte2,
     .lo = 1,
     .width = 2,
     .coding = Coding::IndexPlusK,
     .k = 1,
     .items = kThermalTypes,
     .column = 1,
     .visible = hasThermalType,
     .enabled = thermalProcessed},
    {.kind = BindKind::EndGroup},
    {.id = kPelmisTamperId,
     .kind = BindKind::Check,
     .text = "Do not supervise tamper detector",
     .word = radioByte2,
     .lo = 5,
     .onChange = onTamperClicked},
};

// ---------------------------------------------------------------- ZELTON-R, Drevik-R, MQ-R

const char* const kZeltonSensitivities[] = {"Highest (1 dB)", "High (1,5 dB)", "Normal (2 dB)", "Low (3 dB)"};
const char* const kPowerSupplies[] = {"Autonomous (from battery)", "External source (=9..27 V)"};
const char* const kAntennas[] = {"In-built", "External"};

// Byte 1 is shared: sensitivity in bits 0-1, the power supply radio at bit 2 and the antenna radio
// at bit 3; byte 2 bit 5 holds the tamper check.
const Binding kZeltonRows[] = {
    bitCheck(1013, "Fire", radioByte0, 0),
    bitCheck(1020, "Batteries", radioByte0, 1),
    bitCheck(1016, "Send smoke analogous values *", radioByte0, 6),
    bitCheck(1025, "Fault under ray reflection from foreign items *", radioByte0, 7),
    {.id = 1030,
     .kind = BindKind::Combo,
     .text = "Sensitivity (threshold)",
     .word = radioByte1,
     .lo = 0,
     .width = 2,
     .items = kZeltonSensitivities},
    {.kind = BindKind::Group, .text = "Device power supply *"},
    {.id = 1007,
     .kind = BindKind::RadioPair,
     .word = radioByte1,
     .lo = 2,
     .items = kPowerSupplies,
     .id2 = 1008},
    {.kind = BindKind::EndGroup},
    {.kind = BindKind::Group, .text = "Antenna of the device *"},
    {.id = 1009, .kind = BindKind::RadioPair, .word = radioByte1, .lo = 3, .items = kAntennas, .id2 = 1010},
    {.kind = BindKind::EndGroup},
    bitCheck(1021, "Do not supervise tamper detector", radioByte2, 5),
};

const char* const kDrevikSensitivities[] = {"25 m / 17 m", "17 m / 12 m", "12 m / 8 m"};
const char* const kResponseRates[] = {"6 sec", "12 sec", "24 sec"};

// The Norm indication sits in byte 1 bit 6, apart from the other indications in byte 0, and the
// response rate takes byte 0 bits 6-7.
const Binding kDrevikRows[] = {
    {.kind = BindKind::Group, .text = "Indication *"},
    bitCheck(1013, "Norm", radioByte1, 6),
    bitCheck(1020, "Fire", radioByte0, 0),
    bitCheck(1023, "Batteries", radioByte0, 1),
    {.kind = BindKind::EndGroup},
    {.id = 1030,
     .kind = BindKind::Combo,
     .text = "Sensitivity, TP5 / TP6",
     .word = radioByte1,
     .lo = 0,
     .width = 2,
     .items = kDrevikSensitivities},
    {.id = 1031,
     .kind = BindKind::Combo,
     .text = "Response rate *",
     .word = radioByte0,
     .lo = 6,
     .width = 2,
     .items = kResponseRates},
};

// Here the tamper check lives in byte 1 bit 2, not in byte 2 bit 5 as on the other pages.
const Binding kMqRows[] = {
    bitCheck(1013, "Indicate fire", radioByte0, 0),
    bitCheck(1020, "Indicate battery discharge", radioByte0, 1),
    bitCheck(1016, "Do not supervise tamper detector", radioByte1, 2),
};

}  // namespace

// Only this page has init and store hooks; the other three pages are plain tables.
const PageSpec kPelmisPage{.rows = kPelmisRows, .init = initPelmis, .onStore = storePelmis};
const PageSpec kZeltonPage{.rows = kZeltonRows};
const PageSpec kDrevikPage{.rows = kDrevikRows};
const PageSpec kMqPage{.rows = kMqRows};

}  // namespace vessari

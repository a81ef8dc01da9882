// Output module, sounder and Pelmis-KVR tables and their rules.
#include "editor/pages/output_pages.h"

#include <array>

#include "editor/pages/device_page_words.h"

namespace vessari {
namespace {

// ---------------------------------------------------------------- YT-R

constexpr int kYtRNoFaultInputId = 1027;

// Check 1013 is enabled only while check 1027, R0 bit 6, is clear.
bool faultInputSupervised(const PageBinder& b) {
    return b.value(kYtRNoFaultInputId) == 0;
}

// YT-R rows: each check is one bit of a radio setting byte, and check 1013 in R1 bit 7 follows the
// rule above.
const Binding kYtRRows[] = {
    outputGroupCombo(),
    bitCheck(1020, "Indicate power supply discharge", radioByte0, 1),
    bitCheck(1021, "Indicate external fault", radioByte0, 0),
    bitCheck(kYtRNoFaultInputId, "Do not supervise external fault input", radioByte0, 6),
    bitCheck(1029, "Do not supervise power supply *", radioByte0, 7),
    bitCheck(1028, "Do not supervise wall tamper detector", radioByte1, 0),
    {.id = 1013,
     .kind = BindKind::Check,
     .text = "Triggering prohibition upon a fault *",
     .word = radioByte1,
     .lo = 7,
     .enabled = faultInputSupervised},
};

// ---------------------------------------------------------------- YT-R2

constexpr int kYtR2NoInputId = 1028;
// Combo index 0 is 24 V and index 1 is 12 V, read from R1 from bit 1.
const char* const kVoltages[] = {"24 V", "12 V"};
const char* const kSignals[] = {"continious", "meander"};

bool outputActive(const PageBinder& b) {
    return b.value(kYtR2ActivateId) == 1;
}
bool inputSupervised(const PageBinder& b) {
    return b.value(kYtR2NoInputId) == 0;
}
// Without the voltage output there is no connection line to control.
void applyActivateRule(PageBinder& b) {
    // The line check is forced to 0 whenever the output is inactive. The rule runs as the page's
    // init and after every change of the activate check, so a stored line bit with the output off
    // is cleared when the page opens.
    if (!outputActive(b)) b.set(kYtR2LineId, 0);
}
// Returns true so the change of the activate check stands; the rule has already been applied.
bool onActivate(PageBinder& b, int) {
    applyActivateRule(b);
    return true;
}

// The ids differ in meaning from YT-R's table: here 1013 is the line check in R0 bit 7 and 1027
// the triggering prohibition in R1 bit 7. The relay type takes R1 bits 2-3, the voltage R1 from
// bit 1 and the signal R2 from bit 3.
const Binding kYtR2Rows[] = {
    outputGroupCombo(),
    bitCheck(1020, "Indicate power supply discharge *", radioByte0, 1),
    {.kind = BindKind::Group, .text = "External fault input"},
    bitCheck(kYtR2NoInputId, " Do not supervise input", radioByte0, 6),
    {.id = 1027,
     .kind = BindKind::Check,
     .text = "Triggering prohibition upon an external fault",
     .word = radioByte1,
     .lo = 7,
     .enabled = inputSupervised},
    {.kind = BindKind::EndGroup},
    {.kind = BindKind::Group, .text = "Relay output"},
    {.id = 1023,
     .kind = BindKind::Combo,
     .text = "Type",
     .word = radioByte1,
     .lo = 2,
     .width = 2,
     .items = kRelayTypeItems},
    {.kind = BindKind::EndGroup},
    {.kind = BindKind::Group, .text = "Voltage output 12/24 V"},
    {.id = kYtR2ActivateId,
     .kind = BindKind::Check,
     .text = "Activate output *",
     .word = radioByte1,
     .lo = 0,
     .onChange = onActivate},
    {.id = 1031,
     .kind = BindKind::Combo,
     .text = "Voltage -",
     .word = radioByte1,
     .lo = 1,
     .items = kVoltages,
     .enabled = outputActive},
    {.id = 1032,
     .kind = BindKind::Combo,
     .word = radioByte2,
     .lo = 3,
     .items = kSignals,
     .enabled = outputActive},
    {.id = kYtR2LineId,
     .kind = BindKind::Check,
     .text = "Control the integrity of connection line",
     .word = radioByte0,
     .lo = 7,
     .enabled = outputActive},
    {.kind = BindKind::EndGroup},
};

// ---------------------------------------------------------------- Kobrel-R, Kobrel-R v.2

const char* const kKobrelSounds[] = {"meander", "continuous", "two-tone", "multifrequent"};
// Same as kKobrelSounds except the fourth item, which shares the same stored value 3.
const char* const kKobrelManualSounds[] = {"meander", "continuous", "two-tone", "manual choice"};

// True only for subtype 3, which is kKobrelV2Subtype.
bool kobrelV2(const PageBinder& b) {
    return pageSubtype(b) == kKobrelV2Subtype;
}

// Two-bit sound combo with id 1023 in R1 starting at `lo`: Kobrel uses bits 0-1, Pelmis-KVR bits
// 2-3.
constexpr Binding soundType(std::span<const char* const> items, unsigned lo) {
    return {.id = 1023,
            .kind = BindKind::Combo,
            .text = "Sound type",
            .word = radioByte1,
            .lo = lo,
            .width = 2,
            .items = items};
}

// Labels under the slider's three positions, shown only with the slider on subtype 3.
constexpr Binding pressureLabel(int id, const char* text, int column) {
    return {.id = id, .kind = BindKind::Label, .text = text, .column = column, .visible = kobrelV2};
}

// The two subtypes differ only in the last sound type; the slider is hidden, and kept, on subtype 1.
constexpr std::array<Binding, 10> kobrelRows(std::span<const char* const> sounds) {
    // Exactly ten bindings, so both Kobrel tables share ids, bits and layout and differ only in
    // the sound list. The pressure slider holds R1 bits 3-4 with values 0-2.
    return {{
        outputGroupCombo(),
        bitCheck(1020, "Indicate battery discharge", radioByte0, 1),
        {.kind = BindKind::Group, .text = "Supervision"},
        bitCheck(1021, "Do not supervise tamper detector", radioByte0, 6),
        {.kind = BindKind::EndGroup},
        soundType(sounds, 0),
        {.id = kKobrelPressureId,
         .kind = BindKind::Slider,
         .text = "Pressure level *",
         .word = radioByte1,
         .lo = 3,
         .width = 2,
         .min = 0,
         .max = 2,
         .visible = kobrelV2},
        pressureLabel(1142, "Min. 94 dB", 0),
        pressureLabel(1143, "Norm. 97 dB", 1),
        pressureLabel(1144, "Max. 100 dB", 2),
    }};
}

// Built once from each sound list; each PageSpec below points at one of these arrays.
const auto kKobrelRows = kobrelRows(kKobrelSounds);
const auto kKobrelManualRows = kobrelRows(kKobrelManualSounds);

// kKobrelPage carries the "multifrequent" list used for subtype 3, kKobrelManualPage the "manual
// choice" list.
const PageSpec kKobrelPage{.rows = kKobrelRows};
const PageSpec kKobrelManualPage{.rows = kKobrelManualRows};

// ---------------------------------------------------------------- Pelmis-KVR

const char* const kSmokeSensitivities[] = {"Повышенная", "Нормальная", "Пониженная"};

// Pelmis-KVR rows: the sensitivity combo takes R1 bits 0-1 and the sound type R1 bits 2-3. The
// pressure slider is one inverted bit, so slider position 0 stores R0 bit 0 as 1.
const Binding kPelmisKvrRows[] = {
    outputGroupCombo(),
    bitCheck(1020, "Indicate battery discharge *", radioByte0, 1),
    bitCheck(1021, "Do not supervise tamper detector", radioByte0, 6),
    bitCheck(1027, "Indicate mode ''NORM'' *", radioByte1, 6),
    bitCheck(1024, "Autonomous announcement *", radioByte1, 7),
    bitCheck(1025, "Stop announcing when removed from base *", radioByte2, 3),
    {.kind = BindKind::Group, .text = "Smoke detector"},
    {.id = 1031,
     .kind = BindKind::Combo,
     .text = "Sensitivity",
     .word = radioByte1,
     .lo = 0,
     .width = 2,
     .items = kSmokeSensitivities},
    {.kind = BindKind::EndGroup},
    {.kind = BindKind::Group, .text = "Annunciator"},
    soundType(kKobrelSounds, 2),
    // R0 bit 0 set means the minimum pressure.
    {.id = 1017,
     .kind = BindKind::Slider,
     .text = "Sound pressure level",
     .word = radioByte0,
     .lo = 0,
     .coding = Coding::Inverted,
     .min = 0,
     .max = 1},
    {.kind = BindKind::Label, .text = "Min. 94 dB"},
    {.kind = BindKind::Label, .text = "Max. 100 dB", .column = 1},
    {.kind = BindKind::EndGroup},
};

}  // namespace

const PageSpec kYtRPage{.rows = kYtRRows};
// Only YT-R2 has an init rule, so its line check is brought in line with the activate check on
// opening.
const PageSpec kYtR2Page{.rows = kYtR2Rows, .init = applyActivateRule};
const PageSpec kPelmisKvrPage{.rows = kPelmisKvrRows};

const PageSpec& KobrelPage(int subtype) {
    // Any subtype other than 3, not only subtype 1, gets the "manual choice" table.
    return subtype == kKobrelV2Subtype ? kKobrelPage : kKobrelManualPage;
}

}  // namespace vessari

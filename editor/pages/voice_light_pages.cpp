// Calvine-R, Morrit-R and Vintor-R tables and their rules.
#include "editor/pages/voice_light_pages.h"

#include "editor/pages/device_page_words.h"

namespace vessari {
namespace {

// ---------------------------------------------------------------- Calvine-R

constexpr Binding sliderLabel(const char* text, int column) {
    // A caption-only label without an id, placed in the column of slider position 0..3.
    return {.kind = BindKind::Label, .text = text, .column = column};
}

// Two 2-bit sliders share radio byte 1: power depletion in bits 0-1 and the A and D
// preamplification in bits 3-4, each taking values 0..3 labelled by the four labels after it; bit
// 7 of the same byte is the radio-relay check.
const Binding kCalvineRows[] = {
    outputGroupCombo(),
    bitCheck(1020, "Indicate battery discharge", radioByte0, 1),
    bitCheck(1021, "Control detector of separation from wall ", radioByte0, 6, Coding::Inverted),
    bitCheck(1019, "Do not reproduce double-tone signal before sounding", radioByte0, 7),
    {.id = 1017,
     .kind = BindKind::Slider,
     .text = "Depletion of output signal power",
     .word = radioByte1,
     .lo = 0,
     .width = 2,
     .min = 0,
     .max = 3},
    sliderLabel("0", 0),
    sliderLabel("- 3 dB", 1),
    sliderLabel("- 6 dB", 2),
    sliderLabel("- 9 dB", 3),
    {.id = 1024,
     .kind = BindKind::Slider,
     .text = "Preampflication of signal ''A and D''",
     .word = radioByte1,
     .lo = 3,
     .width = 2,
     .min = 0,
     .max = 3},
    sliderLabel("x1", 0),
    sliderLabel("x2 ", 1),
    sliderLabel("x4", 2),
    sliderLabel("x8", 3),
    bitCheck(1023, "Radio-relay of sygnals from input ''A and D''", radioByte1, 7),
    bitCheck(1025, "Primary PS control (for Calvine-R outdoor version) *", radioByte2, 0, Coding::Inverted),
    bitCheck(1026, "Secondary PS control (for Calvine-R outdoor version) *", radioByte2, 1, Coding::Inverted),
};

// ---------------------------------------------------------------- Morrit-R

const char* const kRepeats[] = {"Once", "Multiple"};
const char* const kIntensities[] = {"High (1/2)", "Norm (1/3)", "Low (1/4)", "Min (1/5)"};
// Index of "Norm (1/3)" in kIntensities, the value the intensity is forced to while neither vibro
// check is on.
constexpr int kNormIntensity = 1;

bool linkIndicated(const PageBinder& b) {
    return b.value(kMorritNoLinkId) == 1;
}
bool anyVibro(const PageBinder& b) {
    return b.value(kMorritRedVibroId) == 1 || b.value(kMorritGreenVibroId) == 1;
}
// Without the no-link indication it is given once; without vibro the intensity is the normal one.
void applyMorritRules(PageBinder& b) {
    if (!linkIndicated(b)) b.set(kMorritOnceId, 0);
    if (!anyVibro(b)) b.set(kMorritIntensityId, kNormIntensity);
}
// Returning true lets the click stand once the rules are applied.
bool onMorritRule(PageBinder& b, int) {
    applyMorritRules(b);
    return true;
}

// The red-vibro check sits in radio byte 1 bit 0 and the green one in byte 0 bit 6. The intensity
// is a 2-bit combo in byte 2 bits 0-1.
const Binding kMorritRows[] = {
    outputGroupCombo(),
    bitCheck(1020, "Indicate battery discharge", radioByte0, 1),
    {.id = kMorritNoLinkId,
     .kind = BindKind::Check,
     .text = "Indicate no link with TMEK",
     .word = radioByte1,
     .lo = 3,
     .onChange = onMorritRule},
    {.id = kMorritOnceId,
     .kind = BindKind::RadioPair,
     .word = radioByte1,
     .lo = 7,
     .coding = Coding::Inverted,
     .items = kRepeats,
     .id2 = 1008,
     .enabled = linkIndicated},
    bitCheck(1019, "Transmit signal 'Alarm' by pressing the button *", radioByte1, 4),
    {.kind = BindKind::Group, .text = "Announcing"},
    {.id = kMorritRedVibroId,
     .kind = BindKind::Check,
     .text = "Vibro at red glow *",
     .word = radioByte1,
     .lo = 0,
     .coding = Coding::Inverted,
     .onChange = onMorritRule},
    {.id = kMorritGreenVibroId,
     .kind = BindKind::Check,
     .text = "Vibro at green glow *",
     .word = radioByte0,
     .lo = 6,
     .coding = Coding::Inverted,
     .onChange = onMorritRule},
    {.id = kMorritIntensityId,
     .kind = BindKind::Combo,
     .text = "Vibro intensity",
     .word = radioByte2,
     .lo = 0,
     .width = 2,
     .items = kIntensities,
     .enabled = anyVibro},
    bitCheck(1016, "Audible *", radioByte1, 1, Coding::Inverted),
    bitCheck(1021, "Stop announcing by pressing the button *", radioByte1, 2),
    {.kind = BindKind::EndGroup},
};

// ---------------------------------------------------------------- Vintor-R

const char* const kGlowTypes[] = {"Meander 1s/1s", "Continuous"};
const char* const kSupplies[] = {"Battery 'Main'", "External (=9..27 V)"};
const char* const kBrightness[] = {"Very high (4 lx)", "High (2 lux)", "Normal (1 lx)", "Low (0.25 lx)"};
const char* const kConsumption[] = {"320 mA", "150 mA", "80 mA", "20 mA"};
// Constexpr because brightnessLine reads kMeanderLife at compile time. Entry i of each life table
// belongs to brightness step i, and each continuous life is half its meander one (12 h to 6 h, 200
// h to 100 h).
constexpr const char* kMeanderLife[] = {"12 h", "28 h", "50 h", "200 h"};
constexpr const char* kContinuousLife[] = {"6 h", "14 h", "25 h", "100 h"};
// Four steps give the slider the range 0..3 and the coding constant k = 3, matching the four label
// lines that follow it.
constexpr int kBrightnessSteps = 4;

bool externalSupply(const PageBinder& b) {
    return b.value(kVintorSupplyId) == 1;
}
// Reserving the external supply by the battery needs an external supply.
void applySupplyRule(PageBinder& b) {
    if (!externalSupply(b)) b.set(kVintorReserveId, 0);
}
bool onSupply(PageBinder& b, int) {
    applySupplyRule(b);
    return true;
}
// The battery lasts half as long with continuous glowing; a glowing type no radio shows reads as meander.
template <int Step>
std::string serviceLife(const PageBinder& b) {
    return b.value(kVintorGlowId) == 1 ? kContinuousLife[Step] : kMeanderLife[Step];
}

// Label id kVintorFirstLifeId + step. For example, step 2 is id 1132 with static text "50 h",
// which the caption rule serviceLife<2> turns into "25 h" while continuous glowing is chosen.
constexpr Binding brightnessLine(int step, CaptionRule life) {
    return {.id = kVintorFirstLifeId + step,
            .kind = BindKind::Label,
            .text = kMeanderLife[step],
            .caption = life};
}

// Each brightness step is a line of three labels: brightness, current drawn in column 1, then
// service life.
const Binding kVintorRows[] = {
    outputGroupCombo(),
    bitCheck(1020, "Indicate battery discharge", radioByte0, 1),
    bitCheck(1021, "Control detector of separation from wall ", radioByte0, 6, Coding::Inverted),
    {.id = kVintorBrightnessId,
     .kind = BindKind::Slider,
     .text = "Board brightness level *",
     .word = radioByte1,
     .lo = 3,
     .width = 2,
     .coding = Coding::KMinusIndex,
     .k = kBrightnessSteps - 1,
     .min = 0,
     .max = kBrightnessSteps - 1},
    {.kind = BindKind::Label, .text = kBrightness[0]},
    {.kind = BindKind::Label, .text = kConsumption[0], .column = 1},
    brightnessLine(0, serviceLife<0>),
    {.kind = BindKind::Label, .text = kBrightness[1]},
    {.kind = BindKind::Label, .text = kConsumption[1], .column = 1},
    brightnessLine(1, serviceLife<1>),
    {.kind = BindKind::Label, .text = kBrightness[2]},
    {.kind = BindKind::Label, .text = kConsumption[2], .column = 1},
    brightnessLine(2, serviceLife<2>),
    {.kind = BindKind::Label, .text = kBrightness[3]},
    {.kind = BindKind::Label, .text = kConsumption[3], .column = 1},
    brightnessLine(3, serviceLife<3>),
    {.kind = BindKind::Group, .text = "Glowing type"},
    {.id = kVintorGlowId,
     .kind = BindKind::RadioPair,
     .word = radioByte1,
     .lo = 0,
     .width = 2,
     .items = kGlowTypes,
     .id2 = 1008},
    {.kind = BindKind::EndGroup},
    {.kind = BindKind::Group, .text = "Primary supply *"},
    {.id = kVintorSupplyId,
     .kind = BindKind::RadioPair,
     .word = radioByte1,
     .lo = 2,
     .items = kSupplies,
     .id2 = 1037,
     .onChange = onSupply},
    {.kind = BindKind::EndGroup},
    {.id = kVintorReserveId,
     .kind = BindKind::Check,
     .text = "Reserving of external supply by battery supply",
     .word = radioByte1,
     .lo = 7,
     .enabled = externalSupply},
};

}  // namespace

const PageSpec kCalvinePage{.rows = kCalvineRows};
// Morrit and Vintor pages run their rules at init, so loaded values that break a rule are
// corrected when the page starts.
const PageSpec kMorritPage{.rows = kMorritRows, .init = applyMorritRules};
const PageSpec kVintorPage{.rows = kVintorRows, .init = applySupplyRule};

// True only when the supply radio holds 1, "External (=9..27 V)".
bool VintorExternalSupply(const PageBinder& page) {
    return externalSupply(page);
}

}  // namespace vessari

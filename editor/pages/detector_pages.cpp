// Security and technological detector tables and their rules.
#include "editor/pages/detector_pages.h"

#include "editor/pages/device_page_words.h"

namespace vessari {
namespace {

constexpr int kAlarmLedId = 1013;
constexpr int kBatteryLedId = 1020;

// Shared by the Tamrel, TUMX, Husta-R and Fenmor-R tables: a check over R0 bit 0. Lisvar-R takes
// only the battery check.
constexpr Binding alarmLed() {
    return {
        .id = kAlarmLedId, .kind = BindKind::Check, .text = "Indicate alarm", .word = radioByte0, .lo = 0};
}
// A check over R0 bit 1. It is shared by every detector table in this file, Lisvar-R included.
constexpr Binding batteryLed() {
    return {.id = kBatteryLedId,
            .kind = BindKind::Check,
            .text = "Indicate battery discharge",
            .word = radioByte0,
            .lo = 1};
}

// ---------------------------------------------------------------- Tamrel

const char* const kSensitivities[] = {"Increased", "Normal", "Reduced"};
const char* const kRanges[] = {"8m (Tamrel-ZR) / from 5 to 7m (Tamrel-ZNR)",
                               "4.5m (Tamrel-ZR) / from 2,5 to 5m (Tamrel-ZNR)"};

// The sensitivity combo covers R0 bits 6-7. With three items, the fourth value of the two-bit
// field has no item to show.
const Binding kTamrelRows[] = {
    alarmLed(),
    batteryLed(),
    {.id = 1134, .kind = BindKind::Label, .text = "Sensitivity"},
    {.id = 1027,
     .kind = BindKind::Combo,
     .word = radioByte0,
     .lo = 6,
     .width = 2,
     .items = kSensitivities,
     .column = 1},
};
// Curtain detectors reuse R0 bits 6-7 for the range combo, with its own items and coding. They add
// "Control SL" on R1 bit 1.
const Binding kTamrelCurtainRows[] = {
    alarmLed(),
    batteryLed(),
    {.id = 1134, .kind = BindKind::Label, .text = "Range(Tamrel-ZR) / Inst. height(Tamrel-ZNR)"},
    {.id = 1027,
     .kind = BindKind::Combo,
     .word = radioByte0,
     .lo = 6,
     .width = 2,
     .coding = Coding::IndexPlusK,
     .k = 1,
     .items = kRanges,
     .column = 1},
    bitCheck(1016, "Control SL", radioByte1, 1),
};

// Only the curtain detectors supervise the signal line.
void clearSignalLineControl(const PageBinder&, const PageContext& target) {
    // The non-curtain page has no row for R1 bit 1. Storing through it clears that bit rather than
    // keeping a value set earlier through the curtain page.
    pageDevice(target).RadioSettings[1] &= static_cast<std::uint8_t>(~0x02u);
}

const PageSpec kTamrelPage{.rows = kTamrelRows, .onStore = clearSignalLineControl};
// There is no store hook here, so R1 bit 1 holds whatever the "Control SL" check writes.
const PageSpec kTamrelCurtainPage{.rows = kTamrelCurtainRows};

// ---------------------------------------------------------------- Lisvar

const char* const kLisvarSensitivities[] = {"High, 3-6 m", "Norm, 3-6 m", "High, 0-3 m", "Norm, 0-3 m"};

const Binding kLisvarRows[] = {
    batteryLed(),
    {.id = 1027,
     .kind = BindKind::Combo,
     .text = "Sensitivity",
     .word = radioByte0,
     .lo = 6,
     .width = 2,
     .items = kLisvarSensitivities},
    bitCheck(1013, "Control glass fragments falling", radioByte1, 0),
    bitCheck(1016, "Control SL", radioByte1, 1),
    bitCheck(1017, "Control  tamper detector", radioByte2, 5, Coding::Inverted),
};

// ---------------------------------------------------------------- TUMX, KLAV, ZOKT-R

const char* const kDetectorLoopTypes[] = {"Secure", "Fire", "Panic"};
// The index of "Fire" in kDetectorLoopTypes. The acknowledge check and storeLoopType compare
// against it.
constexpr int kFireLoop = 1;

// Every subtype other than KLAV (3) and ZOKT (4) gets the TUMX-only rows. In DeviceKindPage that
// leaves subtype 0.
bool isTumx(const PageBinder& b) {
    return pageSubtype(b) != kKlavSubtype && pageSubtype(b) != kZoktSubtype;
}
bool notZokt(const PageBinder& b) {
    return pageSubtype(b) != kZoktSubtype;
}
// Reads the ExpanderType field of the header of the expander the device sits on. The loop type
// combo is enabled only when that field is 0.
bool onTmekFamily(const PageBinder& b) {
    const PageContext& c = b.context();
    return ExpanderHeaderBits::ExpanderType::get(c.model->Expanders[c.node].ExpanderHeader) == 0;
}
// Compares against the combo's current value, not the stored byte. The acknowledge check therefore
// follows the combo as the user changes it.
bool fireLoop(const PageBinder& b) {
    return b.value(kTumxLoopTypeId) == kFireLoop;
}
// KLAV shows the group as "Options". ZOKT never sees this caption because notZokt hides the group.
std::string monitoringGroupText(const PageBinder& b) {
    return isTumx(b) ? "Turning monitoring circuits off" : "Options";
}
std::string alarmCheckText(const PageBinder& b) {
    return pageSubtype(b) == kKlavSubtype ? "Do not supervise alarm" : "Do not supervise reed switch";
}
// On KLAV, the R1 bit 1 check reads as "External power" instead of a tamper option.
std::string wallTamperText(const PageBinder& b) {
    return pageSubtype(b) == kKlavSubtype ? "External power" : "Do not supervise wall tamper detector";
}

// The loop type is two bits apart (O bits 0 and 2) around the acknowledge bit: the page codes it itself.
int loopTypeOf(std::uint8_t options) {
    // Example: options 0x05 gives 1 | 2 = 3, and 0x04 gives 2 (Panic). Bit 1, the acknowledge bit,
    // never enters the result. A type of 3 matches no item in the three-item list.
    return (options & 1u) | (options >> 1 & 2u);
}
void initTumx(PageBinder& b) {
    // The loop type combo has no word, so the binder does not load it. Init shows the value
    // decoded from DeviceOptions.
    const int type = loopTypeOf(pageDevice(b.context()).DeviceOptions);
    b.show(kTumxLoopTypeId, type);
}
void storeLoopType(const PageBinder& b, const PageContext& target) {
    const int type = b.value(kTumxLoopTypeId);
    if (type == PageBinder::kNoValue) return;  // a type no item shows stays with its acknowledge bit
    std::uint8_t& options = pageDevice(target).DeviceOptions;
    // Re-spreads the type over bits 0 and 2. Panic (2) gives 0x04 and Fire (1) gives 0x01.
    std::uint8_t bits = static_cast<std::uint8_t>((type & 1) | (type & 2) << 1);
    // Only Fire keeps bit 1, the acknowledge bit, as it stands in the target. For Secure and Panic
    // the 0x07 mask clears it together with bits 0 and 2.
    if (type == kFireLoop) bits |= options & 0x02u;
    options = static_cast<std::uint8_t>((options & ~0x07u) | bits);
}

// ZOKT hides the group and its first two checks, but it still shows the two tamper checks. The
// loop type combo and the acknowledge check appear on TUMX only.
const Binding kTumxRows[] = {
    alarmLed(),
    batteryLed(),
    {.id = 1140,
     .kind = BindKind::Group,
     .text = "Turning monitoring circuits off",
     .visible = notZokt,
     .caption = monitoringGroupText},
    {.id = 1026,
     .kind = BindKind::Check,
     .text = "Do not supervise reed switch",
     .word = radioByte0,
     .lo = 7,
     .visible = notZokt,
     .caption = alarmCheckText},
    {.id = 1027,
     .kind = BindKind::Check,
     .text = "Do not supervise SL",
     .word = radioByte0,
     .lo = 6,
     .visible = notZokt},
    {.id = 1028,
     .kind = BindKind::Check,
     .text = "Do not supervise wall tamper detector",
     .word = radioByte1,
     .lo = 1,
     .caption = wallTamperText},
    bitCheck(1030, "Do not supervise tamper detector", radioByte1, 2),
    {.kind = BindKind::EndGroup},
    {.id = 1029,
     .kind = BindKind::Check,
     .text = "\"Normally-opened\" reed switch",
     .word = radioByte1,
     .lo = 0,
     .visible = isTumx},
    {.id = 1141, .kind = BindKind::Label, .text = "SL type", .visible = isTumx},
    {.id = kTumxLoopTypeId,
     .kind = BindKind::Combo,
     .items = kDetectorLoopTypes,
     .column = 1,
     .visible = isTumx,
     .enabled = onTmekFamily},
    {.id = 1142, .kind = BindKind::Group, .text = "Loop type", .visible = isTumx},
    {.id = kTumxAcknowledgeId,
     .kind = BindKind::Check,
     .text = "Acknowledge a fire signal",
     .word = deviceOptions,
     .lo = 1,
     .visible = isTumx,
     .enabled = fireLoop},
    {.kind = BindKind::EndGroup},
};

// ---------------------------------------------------------------- Husta-R, Fenmor-R

const char* const kInsensitivePeriods[] = {"3 sec", "10 sec", "30 sec", "1,5 min"};
const char* const kSupervisionModes[] = {"With arming", "24-Hour"};

// Shared by Husta-R and Fenmor-R: R2 bits 4-5, one of four periods.
constexpr Binding insensitivePeriod() {
    return {.id = 1016,
            .kind = BindKind::Combo,
            .text = "Insensitive period *",
            .word = radioByte2,
            .lo = 4,
            .width = 2,
            .items = kInsensitivePeriods};
}
// Shared by Husta-R and Fenmor-R. The mode is kept in DeviceOptions starting at bit 2.
constexpr Binding supervisionMode() {
    return {.id = 1017,
            .kind = BindKind::Combo,
            .text = "Supervision mode",
            .word = deviceOptions,
            .lo = 2,
            .items = kSupervisionModes};
}

// Sets or clears R0 bit 7. The Husta-R store clears it and the Fenmor-R store sets it on every
// store, whatever the rows hold.
void setAnalogFlag(const PageContext& target, bool on) {
    std::uint8_t& r0 = pageDevice(target).RadioSettings[0];
    r0 = static_cast<std::uint8_t>(on ? r0 | 0x80u : r0 & ~0x80u);
}
void storeHusta(const PageBinder&, const PageContext& target) {
    setAnalogFlag(target, false);
}
void storeFenmor(const PageBinder&, const PageContext& target) {
    setAnalogFlag(target, true);
}

const Binding kHustaRows[] = {
    alarmLed(),
    batteryLed(),
    bitCheck(1031, "Do not supervise terminal resistor *", radioByte1, 0),
    bitCheck(1028, "Do not supervise wall tamper detector", radioByte1, 1),
    bitCheck(1030, "Do not supervise tamper detector", radioByte1, 2),
    insensitivePeriod(),
    supervisionMode(),
};

// The temperature for each item index. The lists descend, so a higher index is colder. Index 15 is
// the "No" item and holds kNoThreshold.
constexpr int kUpperValues[kThresholdItems] = {70, 60, 50, 40, 35, 30, 27,  24,
                                               21, 15, 10, 5,  0,  -5, -10, 255};
constexpr int kLowerValues[kThresholdItems] = {35, 30, 27,  24,  21,  15,  10,  5,
                                               0,  -5, -10, -15, -20, -30, -40, 255};
const char* const kUpperItems[kThresholdItems] = {"70", "60", "50", "40", "35", "30", "27",  "24",
                                                  "21", "15", "10", "5",  "0",  "-5", "-10", "No"};
const char* const kLowerItems[kThresholdItems] = {"35", "30", "27",  "24",  "21",  "15",  "10",  "5",
                                                  "0",  "-5", "-10", "-15", "-20", "-30", "-40", "No"};

// Either combo changing moves the other one through CoupleFenmorThresholds. Both results are
// written back, so the pair shown is always ordered.
bool onThresholdChanged(PageBinder& b, int id) {
    const auto [upper, lower] =
        CoupleFenmorThresholds(b.value(kFenmorUpperId), b.value(kFenmorLowerId), id == kFenmorUpperId);
    b.set(kFenmorUpperId, upper);
    b.set(kFenmorLowerId, lower);
    return true;
}

// Above address 32 the device sends no analog values. Init unticks the check, which analogAddress
// also keeps disabled.
void initFenmor(PageBinder& b) {
    if (!analogAddress(b)) b.set(kFenmorAnalogId, 0);
}

// Upper sits in R1 from bit 4 and lower in R2 from bit 0. Each is 4 bits wide, giving the 16
// values of kThresholdItems.
constexpr Binding threshold(int id, const char* text, std::span<const char* const> items, unsigned lo) {
    return {.id = id,
            .kind = BindKind::Combo,
            .text = text,
            .word = id == kFenmorUpperId ? radioByte1 : radioByte2,
            .lo = lo,
            .width = 4,
            .coding = Coding::KMinusIndex,
            .k = kThresholdItems - 1,
            .items = items,
            .onChange = onThresholdChanged};
}

const Binding kFenmorRows[] = {
    alarmLed(),
    batteryLed(),
    {.id = kFenmorAnalogId,
     .kind = BindKind::Check,
     .text = "Transmit temperature analogous value *",
     .word = radioByte0,
     .lo = 6,
     .enabled = analogAddress},
    bitCheck(1028, "Do not supervise wall tamper detector", radioByte1, 1),
    bitCheck(1030, "Do not supervise tamper detector", radioByte1, 2),
    {.kind = BindKind::Group, .text = "Temperaure thresholds"},
    threshold(kFenmorUpperId, "Upper", kUpperItems, 4),
    threshold(kFenmorLowerId, "Lower", kLowerItems, 0),
    {.kind = BindKind::Label, .text = "°C", .column = 2},
    {.kind = BindKind::EndGroup},
    insensitivePeriod(),
    supervisionMode(),
};

// Index 15 ("No") and any index outside 0-14 count as no threshold. Such an index stops the
// coupling loop.
bool isNoThreshold(int index) {
    return index < 0 || index >= kThresholdItems - 1;
}

}  // namespace

const PageSpec kLisvarPage{.rows = kLisvarRows};
const PageSpec kTumxPage{.rows = kTumxRows, .init = initTumx, .onStore = storeLoopType};
const PageSpec kHustaPage{.rows = kHustaRows, .onStore = storeHusta};
const PageSpec kFenmorPage{.rows = kFenmorRows, .init = initFenmor, .onStore = storeFenmor};

// Any subtype other than 3 takes the sensitivity page.
const PageSpec& TamrelPage(int subtype) {
    return subtype == kTamrelCurtainSubtype ? kTamrelCurtainPage : kTamrelPage;
}

// Example: index 3 gives 40 and index 15 gives 255. Indexes outside 0-15 also give kNoThreshold.
int FenmorUpperValue(int index) {
    return index >= 0 && index < kThresholdItems ? kUpperValues[index] : kNoThreshold;
}

int FenmorLowerValue(int index) {
    return index >= 0 && index < kThresholdItems ? kLowerValues[index] : kNoThreshold;
}

// Example: upper 5 (30) and lower 1 (30) with upper changed: 30 >= 30, so lower becomes 2 (27) and
// the loop stops with {5, 2}. With lower changed instead, upper steps to 4 (35) and the result is
// {4, 1}. Stepping the lower down ends at 15 ("No") at worst, so the loop terminates.
std::pair<int, int> CoupleFenmorThresholds(int upper, int lower, bool upperChanged) {
    while (!isNoThreshold(upper) && !isNoThreshold(lower) &&
           FenmorLowerValue(lower) >= FenmorUpperValue(upper)) {
        if (upperChanged) {
            ++lower;
        } else if (upper > 0) {
            --upper;
        } else {
            break;
        }
    }
    return {upper, lower};
}

}  // namespace vessari

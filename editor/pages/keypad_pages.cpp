// Keypad and keyfob tables and the GYT's blocking rule.
#include "editor/pages/keypad_pages.h"

#include "editor/pages/central_node_rule.h"
#include "editor/pages/device_page_words.h"

namespace vessari {
namespace {

// ---------------------------------------------------------------- KMD-R

const char* const kIndications[] = {"Local", "Global"};
const char* const kPartitionHalves[] = {"from 1 to 8", "from 9 to 16"};

// Inverted rows read checked when their bit is clear: "Sound on" checked leaves R1 bit 1 at 0, and
// the four event indications are on while DeviceOptions bits 3-6 are clear. The Local/Global radio
// is enabled only where onCentralNodePage holds, while the partition-half radio at bit 2 is always
// enabled.
const Binding kKmdRows[] = {
    bitCheck(1025, "Sound on", radioByte1, 1, Coding::Inverted),
    bitCheck(1017, "Keypad backlit", radioByte1, 0, Coding::Inverted),
    bitCheck(1026, "Limit alarm indication time (3 min.)", radioByte0, 0, Coding::Inverted),
    bitCheck(1013, "Do not supervise tamper detector", radioByte1, 3),
    {.kind = BindKind::Group, .text = "Partitions status indication"},
    {.id = kKmdIndicationId,
     .kind = BindKind::RadioPair,
     .word = deviceOptions,
     .lo = 1,
     .items = kIndications,
     .id2 = 1038,
     .enabled = onCentralNodePage},
    {.id = 1039,
     .kind = BindKind::RadioPair,
     .word = deviceOptions,
     .lo = 2,
     .items = kPartitionHalves,
     .id2 = 1047},
    {.kind = BindKind::EndGroup},
    {.kind = BindKind::Group, .text = "Indicate events"},
    bitCheck(1020, "Technological alarms", deviceOptions, 3, Coding::Inverted),
    bitCheck(1021, "Security and fire alarms", deviceOptions, 4, Coding::Inverted),
    bitCheck(1023, "Faults and tampers", deviceOptions, 5, Coding::Inverted),
    bitCheck(1024, "Panics", deviceOptions, 6, Coding::Inverted),
    {.kind = BindKind::EndGroup},
};

// ---------------------------------------------------------------- GYT, Nolba-R

const char* const kBatteryChecks[] = {"When buttons are stroked", "Continuous (more current consumption)"};
const char* const kCombinations[] = {"Extended stroke \"•\"", "Consequent strokes \"•\",\"*\""};

// Every blocking row and its group are hidden for kNolbaSubtype; the sound and battery rows show
// for both subtypes.
bool isGyt(const PageBinder& b) {
    return b.context().form != kNolbaSubtype;
}
// This reads the live check, so the dependent rows enable and disable as "Use blocking" is
// toggled.
bool blockingUsed(const PageBinder& b) {
    return b.value(kGytBlockingId) == 1;
}

// Without blocking the keyfob gets bit 7 set and bits 0 and 6 clear, whatever the dependent checks show;
// the Nolba-R's byte 0 is not written.
void storeGyt(const PageBinder& b, const PageContext& target) {
    // The function returns before writing when blocking is on, so the bits of the dependent checks
    // stand as edited.
    if (target.form == kNolbaSubtype || blockingUsed(b)) return;
    std::uint8_t& r0 = pageDevice(target).RadioSettings[0];
    // Example: r0 = 0x43 becomes 0x82, with bit 7 set, bits 0 and 6 cleared and bit 1 (the
    // combination) kept. Because the star row is inverted, bit 7 set reads as "Do not disable the
    // button" unchecked.
    r0 = static_cast<std::uint8_t>((r0 | 0x80u) & ~0x41u);
}

// The battery check radio uses R1 bit 0 and sound uses R1 bit 1; the blocking rows share R0 bits
// 0, 1, 6 and 7.
const Binding kGytRows[] = {
    {.kind = BindKind::Group, .text = "Audible indication"},
    bitCheck(1025, "Sound on", radioByte1, 1, Coding::Inverted),
    {.kind = BindKind::EndGroup},
    {.kind = BindKind::Group, .text = "Battery check"},
    {.id = 1054,
     .kind = BindKind::RadioPair,
     .word = radioByte1,
     .lo = 0,
     .items = kBatteryChecks,
     .id2 = 1038},
    {.kind = BindKind::EndGroup},
    {.id = 1136, .kind = BindKind::Group, .text = "GYT buttons disablement", .visible = isGyt},
    {.id = kGytBlockingId,
     .kind = BindKind::Check,
     .text = "Use blocking",
     .word = radioByte0,
     .lo = 6,
     .visible = isGyt},
    {.id = kGytKeepStarId,
     .kind = BindKind::Check,
     .text = "Do not disable the button \"*\"",
     .word = radioByte0,
     .lo = 7,
     .coding = Coding::Inverted,
     .visible = isGyt,
     .enabled = blockingUsed},
    {.id = kGytAutoBlockingId,
     .kind = BindKind::Check,
     .text = "Automatic blocking due to the time limit (20 sec)",
     .word = radioByte0,
     .lo = 0,
     .visible = isGyt,
     .enabled = blockingUsed},
    {.id = 1055,
     .kind = BindKind::Label,
     .text = "Blocking combination",
     .visible = isGyt,
     .enabled = blockingUsed},
    {.id = kGytCombinationId,
     .kind = BindKind::RadioPair,
     .word = radioByte0,
     .lo = 1,
     .items = kCombinations,
     .id2 = 1008,
     .visible = isGyt,
     .enabled = blockingUsed},
    {.kind = BindKind::EndGroup},
};

}  // namespace

const PageSpec kKmdPage{.rows = kKmdRows};
const PageSpec kGytPage{.rows = kGytRows, .onStore = storeGyt};

}  // namespace vessari

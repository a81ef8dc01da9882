// Stroke block coding, defaults and list texts.
#include "editor/stroke_actions.h"

#include "editor/pages/relay_page.h"

namespace vessari {
namespace {

// Indexed by code & 15. Codes 14 and 15 both list as "No".
constexpr const char* kListTexts[16] = {"Arming",
                                        "Disarming",
                                        "Panic",
                                        "Status reqst",
                                        "Relay start",
                                        "Relay stop",
                                        "Disarming under duress ",
                                        "Fire & faults reset",
                                        "Fire",
                                        "Global arming",
                                        "Glob disaming",
                                        "Glob reset",
                                        "Status glob. request",
                                        "group of output modules",
                                        "No",
                                        "No"};
// Entry 15 is the first item of the non-automatic action combo. Entry 14 is empty because no item
// offers code 14.
constexpr const char* kDialogTexts[16] = {"Arming of local partitions",
                                          "Disarming local partitions",
                                          "Panic in a local partition",
                                          "Request for loc. partitions status",
                                          "Relay start",
                                          "Relay stop",
                                          "Disarming loc. partitions under duress",
                                          "Fire and faults reset in loc. partitions",
                                          "Fire alarm in partition",
                                          "Global partitions: Arming",
                                          "Global partitions: Disarming",
                                          "Global partitions: Reset",
                                          "Global partitions: Status request",
                                          "Groups of output modules supervision",
                                          "",
                                          "No"};

// One name per KMD-R stroke, ten in all, matching StrokeCount.
constexpr const char* kKmdNames[] = {"Lng '1'", "Lng '2'", "Lng '3'", "Lng '4'", "Lng '5'",
                                     "Lng '6'", "Lng '7'", "Lng '8'", "Lng '9'", "'7' + '9'"};
// Index 12 is empty and index 13 is "Automatic", so kAutomaticStroke names the automatic row.
constexpr const char* kGytNames[] = {"Arm",        "DArm",     "*",     "o or Long o", "Lng Arm",
                                     "Lng Disarm", "Lng *",    "* + o", "Arm + *",     "DArm + *",
                                     "Arm + o",    "DArm + o", "",      "Automatic"};
// Only positions 1, 5 and 13 carry names; ShownStrokes lists only 1 and 5.
constexpr const char* kNolbaNames[] = {"-", "Button", "-", "-", "-", "Lng button", "-",
                                       "-", "-",      "-", "-", "-", "",           "Automatic"};

// Indexed by controlType 0..2 and prefixed to the list text of code 13.
constexpr const char* kControlPrefixes[] = {"Off", "On", "Stop"};

// Bytes 0..5 hold twelve 4-bit codes. Stroke i keeps its low parameter byte at 6 + i and its high
// byte at 19 + i, so strokes 0..11 fill bytes 6..17 and 19..30. That leaves byte 18 and byte 31
// for the automatic mask.
constexpr int kLowBytes = 6;
constexpr int kHighBytes = 19;
constexpr int kAutoLow = 18;
constexpr int kAutoHigh = 31;

// Pairs of {code, value} for KMD-R strokes 0..9. Strokes 0..7 take code 3 with one partition bit
// each, stroke 8 covers the upper eight partitions, and stroke 9 is code 2 with partition index 0.
constexpr Stroke kKmdDefaults[] = {{3, 0x0001}, {3, 0x0002}, {3, 0x0004}, {3, 0x0008}, {3, 0x0010},
                                   {3, 0x0020}, {3, 0x0040}, {3, 0x0080}, {3, 0xFF00}, {2, 0}};
// The GYT table, which the Nolba-R also uses. Strokes 7..11 default to code 15 (no action).
constexpr Stroke kGytDefaults[] = {{0, 0xFFFF}, {1, 0xFFFF}, {2, 0},  {3, 0xFFFF}, {0, 0xFFFF}, {7, 0xFFFF},
                                   {2, 0},      {15, 0},     {15, 0}, {15, 0},     {15, 0},     {15, 0}};

bool isStrokeGroupAction(int code) {
    return code == kStrokeGroupsControl;
}

// The stroke's nibble is replaced and the other nibble is kept. For example, stroke 3 goes to byte
// 1 at shift 4. The code is masked to four bits.
void setCode(StrokeBlock block, int stroke, int code) {
    std::uint8_t& byte = block[static_cast<std::size_t>(stroke / 2)];
    const unsigned shift = stroke % 2 ? 4u : 0u;
    byte = static_cast<std::uint8_t>((byte & ~(0x0Fu << shift)) | (static_cast<unsigned>(code) & 0x0Fu)
                                                                      << shift);
}

}  // namespace

const std::array<const char*, 5> kStrokeRelayItems = {"Р1", "Р2", "Р3", "СО", "ЗО"};
const std::array<const char*, 3> kStrokeControlTypes = {"Groups Off", "Groups On", "Groups Stop"};

// Only KMD-R has 10 strokes; the GYT and the Nolba-R have 12.
int StrokeCount(StrokeDevice device) {
    return device == StrokeDevice::KmdR ? 10 : 12;
}

std::vector<int> ShownStrokes(StrokeDevice device) {
    if (device == StrokeDevice::NolbaR) return {1, 5};
    std::vector<int> strokes;
    for (int i = 0; i < StrokeCount(device); ++i) strokes.push_back(i);
    return strokes;
}

// Returns "" for negative positions and for positions past the device's name table.
const char* StrokeName(StrokeDevice device, int stroke) {
    const std::span<const char* const> names =
        device == StrokeDevice::KmdR  ? std::span<const char* const>(kKmdNames)
        : device == StrokeDevice::Gyt ? std::span<const char* const>(kGytNames)
                                      : std::span<const char* const>(kNolbaNames);
    return stroke >= 0 && static_cast<std::size_t>(stroke) < names.size()
               ? names[static_cast<std::size_t>(stroke)]
               : "";
}

bool HasAutomaticRequest(StrokeDevice device) {
    return device != StrokeDevice::KmdR;
}

// Masking with 15 keeps any int inside the table, so code 17 reads as code 1.
const char* StrokeListText(int code) {
    return kListTexts[code & 15];
}

const char* StrokeDialogText(int code) {
    return kDialogTexts[code & 15];
}

bool IsSinglePartitionAction(int code) {
    return code == 2 || code == 8;
}

bool IsRelayAction(int code) {
    return code == 4 || code == 5;
}

// The meaning of the parameter bytes depends on the code. For codes 4 and 5, the low byte holds
// the relay in its low nibble and the expander in its high nibble, so 0x23 means relay 3 on
// expander 2. For code 13, the low byte is the group mask and bits 1..2 of the high byte are the
// control type. Any other code uses high:low as a 16-bit value.
Stroke OpenStroke(ConstStrokeBlock block, int stroke) {
    const auto i = static_cast<std::size_t>(stroke);
    const std::uint8_t low = block[kLowBytes + i];
    const std::uint8_t high = block[kHighBytes + i];
    Stroke s;
    s.code = (block[i / 2] >> (stroke % 2 ? 4 : 0)) & 0x0F;
    if (IsRelayAction(s.code)) {
        s.relay = low & 0x0F;
        s.expander = low >> 4;
    } else if (isStrokeGroupAction(s.code)) {
        s.value = low;
        s.controlType = (high >> 1) & 3;
    } else {
        s.value = static_cast<std::uint16_t>(high << 8 | low);
    }
    return s;
}

// Both parameter bytes are zeroed first, so fields left by a previous action do not survive a
// change of code. Code 15 leaves them zero. Relay and expander keep only four bits each, and for
// code 13 only the low byte of the value is kept.
void WriteStroke(StrokeBlock block, int stroke, const Stroke& s) {
    const auto i = static_cast<std::size_t>(stroke);
    std::uint8_t& low = block[kLowBytes + i];
    std::uint8_t& high = block[kHighBytes + i];
    low = 0;
    high = 0;
    if (IsRelayAction(s.code)) {
        low = static_cast<std::uint8_t>((s.expander & 0x0F) << 4 | (s.relay & 0x0F));
    } else if (isStrokeGroupAction(s.code)) {
        low = static_cast<std::uint8_t>(s.value & 0xFF);
        high = static_cast<std::uint8_t>((s.controlType & 3) << 1);
    } else if (s.code != kStrokeNoAction) {
        low = static_cast<std::uint8_t>(s.value & 0xFF);
        high = static_cast<std::uint8_t>(s.value >> 8);
    }
    setCode(block, stroke, s.code);
}

// The mask is stored with byte 31 as its high half and byte 18 as its low half.
std::uint16_t AutomaticMask(ConstStrokeBlock block) {
    return static_cast<std::uint16_t>(block[kAutoHigh] << 8 | block[kAutoLow]);
}

void SetAutomaticMask(StrokeBlock block, std::uint16_t mask) {
    block[kAutoLow] = static_cast<std::uint8_t>(mask & 0xFF);
    block[kAutoHigh] = static_cast<std::uint8_t>(mask >> 8);
}

// Position 13 on a device with an automatic request sets all sixteen mask bits. On KMD-R that
// position is out of range and nothing changes. The Nolba-R takes its defaults from the GYT table.
void SetStrokeDefault(StrokeBlock block, StrokeDevice device, int stroke) {
    if (stroke == kAutomaticStroke && HasAutomaticRequest(device)) {
        SetAutomaticMask(block, 0xFFFF);
        return;
    }
    if (stroke < 0 || stroke >= StrokeCount(device)) return;
    const auto i = static_cast<std::size_t>(stroke);
    WriteStroke(block, stroke, device == StrokeDevice::KmdR ? kKmdDefaults[i] : kGytDefaults[i]);
}

// The whole block is zeroed first, so every byte that no default writes ends up 0. This includes
// the codes of positions that no device uses.
void SetAllStrokesDefault(StrokeBlock block, StrokeDevice device) {
    std::fill(block.begin(), block.end(), std::uint8_t{0});
    for (int i = 0; i < StrokeCount(device); ++i) SetStrokeDefault(block, device, i);
    if (HasAutomaticRequest(device)) SetStrokeDefault(block, device, kAutomaticStroke);
}

// Columns are filled as follows: 0 is the name, 1 the action, 2..17 the partition marks, 18 the
// expander and 19 the relay. A single-partition action marks only its index, and no mark appears
// for an index of 16 or more. A group action gets its control prefix and marks only the low eight
// bits.
std::vector<std::string> StrokeRowTexts(ConstStrokeBlock block, StrokeDevice device, int stroke) {
    std::vector<std::string> texts = EmptyStrokeRowTexts();
    const Stroke s = OpenStroke(block, stroke);
    texts[0] = StrokeName(device, stroke);
    texts[1] = StrokeListText(s.code);
    std::uint16_t marks = 0;
    if (IsSinglePartitionAction(s.code)) {
        marks = s.value < 16 ? static_cast<std::uint16_t>(1u << s.value) : 0;
    } else if (IsRelayAction(s.code)) {
        texts[18] = std::to_string(s.expander);
        texts[19] = s.relay < kRelayCount ? RelayName(s.relay) : "";
    } else if (isStrokeGroupAction(s.code)) {
        if (s.controlType < 3) texts[1] = std::string(kControlPrefixes[s.controlType]) + texts[1];
        marks = s.value & 0xFF;
    } else {
        marks = s.value;
    }
    // The mark is assigned as a char: GCC 12 warns falsely when a one-letter literal is assigned.
    for (int p = 0; p < 16; ++p)
        if ((marks >> p) & 1u) texts[static_cast<std::size_t>(2 + p)] = '+';
    return texts;
}

std::vector<std::string> EmptyStrokeRowTexts() {
    return std::vector<std::string>(kStrokeListColumns);
}

// `device` is used only for the row's name. The request's kind comes from bit 1 of
// `deviceOptions`.
std::vector<std::string> AutomaticRowTexts(ConstStrokeBlock block, StrokeDevice device,
                                           std::uint8_t deviceOptions) {
    std::vector<std::string> texts = EmptyStrokeRowTexts();
    texts[0] = StrokeName(device, kAutomaticStroke);
    texts[1] = deviceOptions & kGlobalRequestOption ? "Glob. request" : "Status request";
    const std::uint16_t mask = AutomaticMask(block);
    for (int p = 0; p < 16; ++p)
        if ((mask >> p) & 1u) texts[static_cast<std::size_t>(2 + p)] = '+';
    return texts;
}

// The non-automatic list starts with "No" (code 15) as item 0, followed by codes 0..8. On the
// central node it continues to code 13, giving 10 items off the central node and 15 on it. The
// automatic list has one item, or two on the central node.
std::vector<std::string> StrokeActionItems(bool automatic, bool onCentralNode) {
    if (automatic) {
        std::vector<std::string> items{"Partitions status request"};
        if (onCentralNode) items.emplace_back("Global partitions: Status request");
        return items;
    }
    std::vector<std::string> items{StrokeDialogText(kStrokeNoAction)};
    const int last = onCentralNode ? kStrokeGroupsControl : 8;
    for (int code = 0; code <= last; ++code) items.emplace_back(StrokeDialogText(code));
    return items;
}

// Code 15 maps to item 0 and code 3 to item 4. Code 14 maps to item 15, which always falls outside
// the list, so it gives -1. Code 13 off the central node maps to item 14, which is past 10 items,
// so it also gives -1.
int StrokeActionItem(bool automatic, int code, int itemCount) {
    const int item = automatic ? code : (code + 1) % 16;
    return item >= 0 && item < itemCount ? item : -1;
}

// Item 0 gives (-1) & 15 = 15. Item -1 (nothing chosen) gives (-2) & 15 = 14, which is
// kStrokeNone.
int StrokeActionOfItem(bool automatic, int item) {
    return automatic ? item : (item - 1) & 15;
}

}  // namespace vessari

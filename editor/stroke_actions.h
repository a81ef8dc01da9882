// Keypad and keyfob strokes: the action of each key stroke in a device's extension block, its list texts,
// defaults and the stroke dialog's action list.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vessari {

// The kinds whose extension block holds strokes. KMD-R has 10 strokes; the GYT and the Nolba-R share the
// 12-stroke layout with the automatic status request.
enum class StrokeDevice { KmdR, Gyt, NolbaR };

using StrokeBlock = std::span<std::uint8_t, 32>;
using ConstStrokeBlock = std::span<const std::uint8_t, 32>;

constexpr int kStrokeNoAction = 15;
constexpr int kStrokeNone = 14;           // a stored code no item offers; listed "No"
constexpr int kStrokeGroupsControl = 13;  // groups of output modules
constexpr int kAutomaticStroke = 13;      // the automatic row's stroke position (GYT family)
constexpr int kStrokeListColumns = 20;    // "Pressure", "Action", "1".."16", "Ostra", "Relay"

// One stroke as the dialog edits it. `value` is the partition mask, or the partition index for codes 2 and
// 8, or the group mask for code 13.
struct Stroke {
    int code = kStrokeNoAction;
    std::uint16_t value = 0;
    int relay = 0;
    int expander = 0;
    int controlType = 0;

    bool operator==(const Stroke&) const = default;
};

int StrokeCount(StrokeDevice device);
// The stroke positions the page lists (Nolba-R: strokes 1 and 5 only).
std::vector<int> ShownStrokes(StrokeDevice device);
// The stroke's name in the "Pressure" column and the dialog; "" past the kind's table.
const char* StrokeName(StrokeDevice device, int stroke);
bool HasAutomaticRequest(StrokeDevice device);

// Short name of an action code in the stroke list; the action combo's text ("" for code 14).
const char* StrokeListText(int code);
const char* StrokeDialogText(int code);
// Takes one action code 0..8 or 9..13 with a single partition as parameter (codes 2 and 8).
bool IsSinglePartitionAction(int code);
bool IsRelayAction(int code);

Stroke OpenStroke(ConstStrokeBlock block, int stroke);
// Clears the stroke's parameter bytes, codes the parameter and puts the code into its nibble.
void WriteStroke(StrokeBlock block, int stroke, const Stroke& s);

// The automatic status request's partition mask (bytes 18 and 31) and its kind, `DeviceOptions` bit 1.
std::uint16_t AutomaticMask(ConstStrokeBlock block);
void SetAutomaticMask(StrokeBlock block, std::uint16_t mask);
constexpr std::uint8_t kGlobalRequestOption = 0x02;

// "By default" for one stroke (or the automatic row) and "All by default" for the whole block.
void SetStrokeDefault(StrokeBlock block, StrokeDevice device, int stroke);
void SetAllStrokesDefault(StrokeBlock block, StrokeDevice device);

// The list row of a stroke, of the empty row and of the automatic row.
std::vector<std::string> StrokeRowTexts(ConstStrokeBlock block, StrokeDevice device, int stroke);
std::vector<std::string> EmptyStrokeRowTexts();
std::vector<std::string> AutomaticRowTexts(ConstStrokeBlock block, StrokeDevice device,
                                           std::uint8_t deviceOptions);

// The dialog's action combo: its texts, the item of a code (-1: none), the code of an item (none: 14).
std::vector<std::string> StrokeActionItems(bool automatic, bool onCentralNode);
int StrokeActionItem(bool automatic, int code, int itemCount);
int StrokeActionOfItem(bool automatic, int item);

// The dialog's relay combo and the control-type combo.
extern const std::array<const char*, 5> kStrokeRelayItems;
extern const std::array<const char*, 3> kStrokeControlTypes;

}  // namespace vessari

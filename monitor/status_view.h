// What the Status tab shows, as data: partition and label colours, the values, name and tooltip of the item
// under the cursor, the partition menus and the progress captions of its commands.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/monitor_state.h"
#include "core/model/system_model.h"
#include "editor/config_menus.h"

namespace vessari {

// Colours of the squares, labels and legend; ButtonFace is the page's own.
enum class StatusColour { ButtonFace, NoDevices, Disarmed, DisarmedActive, Armed, Fault, FireWarning, Alarm };
struct Rgb {
    int r = 0, g = 0, b = 0;
};
// The colour's red, green and blue; ButtonFace has none.
std::optional<Rgb> ColourRgb(StatusColour colour);

// The legend's squares in order, for "No devices" .. "Fire".
extern const std::array<StatusColour, 8> kLegendColours;

// First rule that applies to partition bit `bit` of a state record.
StatusColour PartitionColor(const GlobalPartitionState& state, int bit);
// Whether a partition square is drawn in its state colour (else in the no-devices colour).
bool ShowsPartitionState(const GlobalPartitionState& state, int bit, std::uint32_t settingsFlags);
StatusColour ExpanderLabelColour(const MonitorStatusCopy& c, int i);
StatusColour RouterLabelColour(const MonitorStatusCopy& c, int r);

// What pointing at an item shows: the labels 1064..1071 and their value boxes in the same order (none:
// the box keeps its text), the name box, the tooltip's title and text, and the item's identity.
struct HoverInfo {
    std::array<std::string, 8> labels;
    std::array<std::optional<std::string>, 8> values;
    std::string name;
    std::string title;
    std::string text;
    int item = -1;  // -1: nothing under the cursor
};
extern const std::array<const char*, 8> kDefaultValueLabels;

// Item identities: local squares 0..255, global squares 256.., expander labels 300.., router labels 400...
HoverInfo LocalPartitionHover(const SystemModel& m, const MonitorStatusCopy& c, int i, int p);
HoverInfo GlobalPartitionHover(const SystemModel& m, const MonitorStatusCopy& c, int j);
HoverInfo ExpanderHover(const MonitorStatusCopy& c, int i);
HoverInfo RouterHover(const MonitorStatusCopy& c, int r);
HoverInfo NoHover();

// The tooltip's device lines of expander e's partition p.
std::string PartitionDeviceLines(const SystemModel& m, int e, int p);

// The extra loops SL2-SL4 of the actuating block in expander e's slot a that are not switched off: the
// partition each belongs to and its line "e.a ZEF-R (SL3, fire)".
struct BlockLoop {
    int partition = 0;
    std::string text;
};
std::vector<BlockLoop> ActuatingBlockLoops(const SystemModel& m, int e, int a);

// The partition menus of the Status tab (ids 0x0B00 ..) and of the devices status window (no rearm).
std::vector<MenuEntry> GlobalPartitionMenu(int j, bool withRearm);
std::vector<MenuEntry> LocalPartitionMenu(int e, int p, bool withRearm);
// Whether a local square offers a menu: the expander's identity is not 0, 0x11 or 0x21.
bool OffersLocalMenu(const SystemModel& m, int e);

// A menu id's command: partition index, expander (0 for a global partition), item (+256 local) and action.
struct PartitionCommand {
    int item = 0;
    int expander = 0;
    int action = 0;
};
std::optional<PartitionCommand> PartitionCommandOf(int id);

// "Global partitions arming N %d is in progress" and the other captions of RunPartitionCommand.
std::string PartitionCommandCaption(int item, int expander, int action);
std::string GroupsCommandCaption(bool on);

}  // namespace vessari

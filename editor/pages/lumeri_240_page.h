// The Lumeri-3 / Lumeri-240 signal-line page of the system sheet (dialog 170) and its address dialog
// (dialog 166): the table of up to 241 signal-line addresses, each showing an expander or one of its devices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/system_model.h"
#include "editor/page_binder.h"

namespace vessari {

constexpr int kLumeri240Entries = 240;
constexpr int kLumeri240BaseEntry = 255;
constexpr std::uint16_t kLumeri240Empty = 0xFFFF;

// The base edit 1001 (page state; the spin 1092 beside it is the page's own): a typed base is stored at
// once as base mod 241.
extern const PageSpec kLumeri240Page;
constexpr int kLumeri240BaseId = 1001;

int Lumeri240Base(const SystemModel& m);

struct Lumeri240Row {
    int entry = 0;  // the table entry the row shows
    std::string address;
    std::string expander;
    std::string device;
};
// Entries 1 .. 241 - base, the first at the base address.
std::vector<Lumeri240Row> FillRows(const SystemModel& m);

void ClearLumeri240Table(SystemModel& m);
// The automatic fill: expanders 0-7 in order, each followed by its devices of slots 1-32 that a signal line
// shows; an expander other than the CN gets an entry of its own only when `representExpanders`. Ends at
// entry 240.
void FillAddressTable(SystemModel& m, bool representExpanders);

// The address dialog's lists: the text and the value (expander number; device slot, 0 for the expander).
struct Lumeri240Item {
    std::string text;
    int value = 0;
};
std::vector<Lumeri240Item> Lumeri240ExpanderItems(const SystemModel& m);
std::vector<Lumeri240Item> Lumeri240DeviceItems(const SystemModel& m, int expander);
// The entry of a choice: expander -1 empty, slot 0 the expander itself, else device `slot` (1-32).
std::uint16_t Lumeri240Entry(int expander, int slot);
// The refusal of `entry` at `index` when another entry 1-240 already shows the same expander or device;
// empty when accepted.
std::string CheckLumeri240Entry(const SystemModel& m, int index, std::uint16_t entry);

}  // namespace vessari

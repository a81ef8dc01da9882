// The node kinds the add commands offer: chooser entries and what each kind writes into a new record.
#pragma once

#include <cstdint>
#include <span>

#include "core/model/system_model.h"

namespace vessari {

struct NodeKindEntry {
    const char* text;  // the chooser's entry
    int code;          // what the chooser returns
    int image;         // index into the Configuration tab's image list
    int type;          // ExpanderType the record gets
    std::uint8_t identity;
    std::uint8_t subtype;  // ExpanderSubtype
    bool clearSorvel;      // SystemFlags bit 7: the CN loses the Sorvel-512 line
    bool clearArming;      // ExpanderHeader bits 17, 18: no arming prohibition
    bool noRelays;         // relay links, relay filters and partition relay links cleared
};

// "Add CN": five entries; "Add expander": three; "Add a router": one.
std::span<const NodeKindEntry> CentralNodeKinds();
std::span<const NodeKindEntry> ExpanderKinds();
std::span<const NodeKindEntry> RouterKinds();

// The entry with this code, or nullptr.
const NodeKindEntry* FindNodeKind(std::span<const NodeKindEntry> entries, int code);

// Writes a kind's row into expander i: type, identity, subtype and what the kind clears.
void ApplyNodeKind(SystemModel& m, int i, const NodeKindEntry& kind);

}  // namespace vessari

// The node kinds of the add commands.
#include "editor/node_kinds.h"

#include "editor/config_tree.h"

namespace vessari {
namespace {

// FindNodeKind returns the first entry whose code matches, so the codes within a table must differ
// for every entry to be reachable.
constexpr NodeKindEntry kCentralNodeKinds[] = {
    {"CN TMEK (Fire and security wireless expander)", 0, kImageCn, 0, 0x11, 0x00, false, false, false},
    {"CN TMEK-M (TMEK without relay outputs and interfaces)", 3, kImageCn, 0, 0x11, 0x20, true, false, false},
    {"CN TMEK-I (Controller ''Vessari-Integral'')", 4, kImageCn, 0, 0x11, 0x10, true, false, false},
    {"CN NKV-TL (Signal line ''Lumeri-2K'')", 1, kImageCn, 1, 0x21, 0x00, false, true, false},
    {"CN TMEF-240 (Signal line ''Lumeri-240'')", 2, kImageCn, 2, 0x31, 0x00, false, true, false},
};

constexpr NodeKindEntry kExpanderKinds[] = {
    {"TMEK (Security and fire wireless expander)", 0, kImageTmek, 0, 0x11, 0x00, false, false, false},
    {"TMEF (Fire wireless expander)", 1, kImageTmef, 1, 0x21, 0x00, false, true, false},
    {"TMEK-M (TMEK without relay outputs and interfaces)", 3, kImageTmek, 0, 0x11, 0x20, false, false, true},
};

constexpr NodeKindEntry kRouterKinds[] = {
    {"Ostra-M", 0, kImageRouter, 0, 0, 0, false, false, false},
};

// Detaches the expander from all relays. The header's own and CN relay fields are zeroed. Each
// relay loses both filters, gets format 1 and a zero delay. Each partition stops driving its own
// and the CN's relays.
void clearRelays(ExpanderRecord& e) {
    ExpanderHeaderBits::OwnRelays::assign(e.ExpanderHeader, 0);
    ExpanderHeaderBits::CnRelays::assign(e.ExpanderHeader, 0);
    for (auto& relay : e.Relays) {
        RelayBits::OwnFilter::assign(relay.Word0, 0);
        RelayBits::CnFilter::assign(relay.Word0, 0);
        RelayBits::Format::assign(relay.Word0, 1);  // "N.O."
        relay.Delay = 0;
    }
    for (auto& partition : e.Partitions) {
        PartitionBits::OwnRelays::assign(partition.Word0, 0);
        PartitionBits::CnRelays::assign(partition.Word0, 0);
    }
}

}  // namespace

std::span<const NodeKindEntry> CentralNodeKinds() {
    return kCentralNodeKinds;
}
std::span<const NodeKindEntry> ExpanderKinds() {
    return kExpanderKinds;
}
std::span<const NodeKindEntry> RouterKinds() {
    return kRouterKinds;
}

// Linear search. An unknown code gives nullptr, and the add commands then stop without changing
// the model.
const NodeKindEntry* FindNodeKind(std::span<const NodeKindEntry> entries, int code) {
    for (const auto& entry : entries) {
        if (entry.code == code) return &entry;
    }
    return nullptr;
}

// Sets the type, identity and subtype. The boolean fields only ever clear things and never set
// them back. clearSorvel clears a system-wide flag, which affects the whole system and not just
// node i.
void ApplyNodeKind(SystemModel& m, int i, const NodeKindEntry& kind) {
    auto& e = m.Expanders[i];
    ExpanderHeaderBits::ExpanderType::assign(e.ExpanderHeader, static_cast<std::uint32_t>(kind.type));
    m.ExpanderIdentity[i] = kind.identity;
    m.ExpanderSubtype[i] = kind.subtype;
    if (kind.clearSorvel) SystemFlagsBits::SorvelSupport::assign(m.SystemFlags, 0);
    if (kind.clearArming) {
        ExpanderHeaderBits::NoArmOnTamper::assign(e.ExpanderHeader, 0);
        ExpanderHeaderBits::NoArmOnFault::assign(e.ExpanderHeader, 0);
    }
    if (kind.noRelays) clearRelays(e);
}

}  // namespace vessari

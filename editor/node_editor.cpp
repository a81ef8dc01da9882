// Adding and removing the central node, expanders and routers.
#include "editor/node_editor.h"

#include <cstring>

#include "core/model/model_defaults.h"
#include "core/model/system_model.h"
#include "core/programming/message_text.h"
#include "editor/config_tree.h"
#include "editor/topology_address.h"

namespace vessari {
namespace {

// The caption of every capacity refusal that refuse shows.
constexpr const char* kNodeCapacityCaption = "Maximum capacity";
constexpr const char* kLayersText = "Maximum quantity of layers in the network - 6";
constexpr const char* kTmef240Text = "Maximum capacity of system with TMEF-240 - 8 expanders";
constexpr const char* kSystemText = "Maximum system capacity - 16 expanders";
constexpr const char* kBranchesText = "Maximum quantity of branches in node - 3";
constexpr const char* kRoutersText = "Maximum quantity of routers in the system is 16";
constexpr const char* kChildrenText = "Expander has child expanders, which should be deleted first.";
constexpr const char* kClearingCaption = "Expander clearing necessity request";
constexpr const char* kExpanderClearingText =
    "This expander was programmed.\nIts total clearing is recommended first.\nFor cleaning is required to be "
    "connected to a PC.\nShould we do full clearing?";
constexpr const char* kRouterClearingText =
    "This router was programmed.\nIts total clearing is recommended first.\nFor cleaning is required to be "
    "connected to a PC.\nShould we do full clearing?";

// An address holds kMaxDepth two-bit digits, one per tree level, with the top digit in bits 8-9;
// AddExpander keeps the low 10 bits for this reason.
constexpr int kMaxDepth = 5;
// With a TMEF-240 central node, expander numbers stay below 8.
constexpr int kTmef240Limit = 8;

// The type of record 0, the CN; type 2 is what expanderLimit and AddExpanderRefusal treat as a
// TMEF-240.
int cnType(const SystemModel& m) {
    return static_cast<int>(ExpanderHeaderBits::ExpanderType::get(m.Expanders[0].ExpanderHeader));
}

// Returns the index of the lowest set bit, which is the lowest free number. For example, 0b0110
// gives 1. With no bit set it gives 16, which callers compare against their limits.
int lowestFree(std::uint16_t mask) {
    for (int i = 0; i < 16; ++i) {
        if (mask & (1u << i)) return i;
    }
    return 16;
}

// Expanders below the CN hang on a TMEF-240 only up to number 7.
int expanderLimit(const SystemModel& m) {
    return cnType(m) == 2 ? kTmef240Limit : kExpanderCount;
}

// True when `address` agrees with `base` in the top `depth` digits.
bool samePathPrefix(std::uint32_t address, std::uint32_t base, int depth) {
    // The shift drops the lower kMaxDepth - depth digits, leaving the top depth digits to compare.
    // At depth 1 the shift is 8, so only bits 8-9 count. At depth 0 the shift is 10, so any two
    // 10-bit addresses match.
    const int shift = 2 * (kMaxDepth - depth);
    return (address >> shift) == (base >> shift);
}

// The digit one level below `depth` (digit 1 from the top is bits 8-9).
int digitBelow(std::uint32_t address, int depth) {
    // staticDigit counts positions from the bottom. Depth 0 asks for position 4, the bits 8-9
    // where AddExpander places a child of the CN.
    return staticDigit(address, kMaxDepth - 1 - depth);
}

// Copies the per-expander side tables from `from` to `to`, not the Expanders record itself;
// ReplicateNewExpander copies that first. Only the first Comments entry is copied.
void copyExpanderSideEntries(SystemModel& m, int from, int to) {
    m.ExpanderIdentity[to] = m.ExpanderIdentity[from];
    m.ExpanderSubtype[to] = m.ExpanderSubtype[from];
    m.AutoRearmMask[to] = m.AutoRearmMask[from];
    std::memcpy(m.AutoRearmTime[to], m.AutoRearmTime[from], sizeof m.AutoRearmTime[to]);
    std::memcpy(m.FireResetTime[to], m.FireResetTime[from], sizeof m.FireResetTime[to]);
    // Only bit `to` is set or cleared to match bit `from`, so other expanders' bits in the shared
    // masks stay as they were.
    const auto copyBit = [from, to](std::uint16_t& mask) {
        const bool on = (mask >> from) & 1u;
        mask = static_cast<std::uint16_t>(on ? (mask | (1u << to)) : (mask & ~(1u << to)));
    };
    copyBit(m.ExpanderOptionMaskA);
    copyBit(m.ExpanderOptionMaskB);
    std::memcpy(m.DeviceSubtypes[to], m.DeviceSubtypes[from], sizeof m.DeviceSubtypes[to]);
    std::memcpy(m.PartitionComments[to], m.PartitionComments[from], sizeof m.PartitionComments[to]);
    std::memcpy(m.UserNames[to], m.UserNames[from], sizeof m.UserNames[to]);
    std::memcpy(m.Comments[to][0], m.Comments[from][0], sizeof m.Comments[to][0]);
    m.RelayTimeLimitOn[to] = m.RelayTimeLimitOn[from];
    m.RelayTimeLimits[to] = m.RelayTimeLimits[from];
    m.RelayGroups[to] = m.RelayGroups[from];
    std::memcpy(m.DeviceWords[to], m.DeviceWords[from], sizeof m.DeviceWords[to]);
    std::memcpy(m.DeviceBlocks[to], m.DeviceBlocks[from], sizeof m.DeviceBlocks[to]);
}

// The CN's global devices mirrored into expander j. The mirror also takes the device's subtype, so the
// mirror names the same device kind as the CN does.
void mirrorGlobalDevices(SystemModel& m, int j) {
    // Only CN slots from kFirstGlobalSlot onward that hold a device are mirrored; an absent CN
    // device leaves expander j's slot untouched. The mirror's DeviceBlockByte is zeroed rather
    // than copied.
    for (int s = kFirstGlobalSlot; s < kDeviceSlots; ++s) {
        const auto& device = m.Expanders[0].Devices[s];
        if (!isDevicePresent(device)) continue;
        m.Expanders[j].Devices[s] = device;
        m.Expanders[j].Devices[s].DeviceBlockByte = 0;
        m.DeviceSubtypes[j][s] = m.DeviceSubtypes[0][s];
    }
}

}  // namespace

// Bit i is set when expander number i is absent; bit 0 stands for the CN.
std::uint16_t FreeExpanderMask(const SystemModel& m) {
    std::uint16_t mask = 0;
    for (int i = 0; i < kExpanderCount; ++i) {
        if (!isExpanderPresent(m, i)) mask = static_cast<std::uint16_t>(mask | (1u << i));
    }
    return mask;
}

// Bit r is set when router r's Present flag is clear.
std::uint16_t FreeRouterMask(const SystemModel& m) {
    std::uint16_t mask = 0;
    for (int r = 0; r < kRouterCount; ++r) {
        if (!RouterFlagsBits::Present::test(m.Routers[r].RouterFlags))
            mask = static_cast<std::uint16_t>(mask | (1u << r));
    }
    return mask;
}

// A parent at the deepest layer has no room for children, so the result is 0. The parent itself
// matches its own prefix with digit 0 below it; used[0] is never read, so only branches 1-3 count.
int FreeBranch(const SystemModel& m, std::uint32_t parentAddress) {
    const int depth = AddressDepth(parentAddress);
    if (depth >= kMaxDepth) return 0;
    bool used[4] = {};
    for (int i = 0; i < kExpanderCount; ++i) {
        if (!isExpanderPresent(m, i)) continue;
        const std::uint32_t address = expanderAddressOf(m, i);
        if (samePathPrefix(address, parentAddress, depth)) used[digitBelow(address, depth)] = true;
    }
    // For example, with children on branches 1 and 3, the result is 2.
    for (int b = 1; b <= 3; ++b) {
        if (!used[b]) return b;
    }
    return 0;
}

// The checks run in a fixed order: depth, TMEF-240 limit, system capacity, then free branch
// (static routing only). The TMEF-240 check uses the lowest free number, so with numbers 0-7 taken
// it refuses even while higher numbers are free. With none free, lowestFree gives 16 and the
// capacity text is returned.
const char* AddExpanderRefusal(const SystemModel& m, std::uint32_t parentAddress) {
    if (AddressDepth(parentAddress) == kMaxDepth) return kLayersText;
    const int i = lowestFree(FreeExpanderMask(m));
    if (i >= kTmef240Limit && cnType(m) == 2) return kTmef240Text;
    if (i >= kExpanderCount) return kSystemText;
    if (!isDynamicRouting(m) && FreeBranch(m, parentAddress) == 0) return kBranchesText;
    return nullptr;
}

const char* RemoveExpanderRefusal(const SystemModel& m, std::uint32_t address, int n) {
    if (isDynamicRouting(m)) {
        // Routers hang on the CN too: without it they would leave the tree but stay in the model.
        if (n != 0) return nullptr;
        // ORing in bit 0 ignores the CN's own bit. The mask equals 0xFFFF only when no other
        // expander is present, and the router mask equals 0xFFFF only when no router is present.
        const bool othersPresent = (FreeExpanderMask(m) | 1u) != 0xFFFFu || FreeRouterMask(m) != 0xFFFFu;
        return othersPresent ? kChildrenText : nullptr;
    }
    const int depth = AddressDepth(address);
    // An expander in the deepest layer cannot have children, so it is never refused.
    if (depth >= kMaxDepth) return nullptr;
    for (int i = 0; i < kExpanderCount; ++i) {
        if (i == n || !isExpanderPresent(m, i)) continue;
        const std::uint32_t other = expanderAddressOf(m, i);
        // Another expander under this address with a nonzero digit below it is a child; expander n
        // itself was skipped above.
        if (samePathPrefix(other, address, depth) && digitBelow(other, depth) != 0) return kChildrenText;
    }
    return nullptr;
}

void ReplicateNewExpander(SystemModel& m, int i, int quantity, std::uint16_t freeAtStart, int limit,
                          std::uint32_t parentAddress, int branch) {
    const bool dynamic = isDynamicRouting(m);
    // Static routing looks up the parent by address; dynamic routing has no parent, marked -1.
    const int parent = dynamic ? -1 : FindExpanderByAddress(m, parentAddress);
    int given = 0;
    // Walks the numbers from i up to `limit`, taking only those free at the start. Number i was
    // the lowest free one, so it is the first taken. For example, with quantity 3 and free numbers
    // 2, 3 and 5 from i = 2, the expanders at 2, 3 and 5 are filled. In static routing AddExpander
    // passes quantity 1, so only i is filled.
    for (int j = i; j < limit && given < quantity; ++j) {
        if (!(freeAtStart & (1u << j))) continue;
        // The record is copied first, then the side entries, and the CN mirror is written over
        // both.
        if (j != i) m.Expanders[j] = m.Expanders[i];
        auto& e = m.Expanders[j];
        // Each dynamic copy gets its own address from its number, replacing the one copied from i.
        if (dynamic) ExpanderHeaderBits::Address::assign(e.ExpanderHeader, dynamicAddress(j));
        // A placeholder parent holds no record and so no link code to copy.
        if (!dynamic && parent >= 0 && parent < kExpanderCount && branch >= 1 && branch <= 3)
            std::memcpy(e.LinkCodes[0], m.Expanders[parent].LinkCodes[branch], sizeof e.LinkCodes[0]);
        if (j != i) copyExpanderSideEntries(m, i, j);
        // The mirror also runs for i itself.
        mirrorGlobalDevices(m, j);
        ++given;
    }
}

void ReplicateNewRouter(SystemModel& m, int r, int quantity, std::uint16_t freeAtStart) {
    int given = 0;
    // Same walk as for expanders; the address is recomputed for every router, r included.
    for (int k = r; k < kRouterCount && given < quantity; ++k) {
        if (!(freeAtStart & (1u << k))) continue;
        if (k != r) m.Routers[k] = m.Routers[r];
        // Router addresses follow the expander addresses: router k takes
        // dynamicAddress(kExpanderCount + k), as AddRouter uses.
        RouterFlagsBits::Address::assign(m.Routers[k].RouterFlags, dynamicAddress(kExpanderCount + k));
        ++given;
    }
}

NodeEditor::NodeEditor(SystemModel& m, CRandomSequence& random, std::uint32_t settingsFlags,
                       MessageService& messages, NodeEditorUi& ui)
    : m_model(m), m_random(random), m_settingsFlags(settingsFlags), m_messages(messages), m_ui(ui) {}

void NodeEditor::refuse(const char* text) {
    m_messages.show(text, kNodeCapacityCaption, MsgIcon::Error);
}

void NodeEditor::markCnChanged() {
    ExpanderStateBits::Changed::assign(m_model.Expanders[0].ExpanderState, 1);
}

void NodeEditor::AddCentralNode() {
    // Only when there is no CN. The chooser does not ask for a quantity.
    if (isExpanderPresent(m_model, 0)) return;
    const auto choice = m_ui.ChooseKind(CentralNodeKinds(), false);
    if (!choice) return;
    const NodeKindEntry* kind = FindNodeKind(CentralNodeKinds(), choice->code);
    if (!kind) return;
    auto& header = m_model.Expanders[0].ExpanderHeader;
    ExpanderHeaderBits::Present::assign(header, 1);
    // The CN address is 0 in static routing and dynamicAddress(0) in dynamic routing.
    const std::uint32_t address = isDynamicRouting(m_model) ? dynamicAddress(0) : 0;
    ExpanderHeaderBits::Address::assign(header, address);
    ApplyNodeKind(m_model, 0, *kind);
    m_ui.ShowTree(kTreeRootData);
    m_ui.ExpanderProperties(address);
    setSaved(m_model, false);
}

void NodeEditor::AddExpander(std::uint32_t parentData) {
    // The low 10 bits of the item data are the address; higher bits, such as the router index and
    // flag that AddRouter sets, are dropped.
    const std::uint32_t parentAddress = parentData & 0x3FFu;
    if (const char* refusal = AddExpanderRefusal(m_model, parentAddress)) {
        refuse(refusal);
        return;
    }
    const bool dynamic = isDynamicRouting(m_model);
    // The free mask and the lowest free number are taken before the new record is marked present,
    // so ReplicateNewExpander still sees i as free and counts it.
    const std::uint16_t freeAtStart = FreeExpanderMask(m_model);
    const int i = lowestFree(freeAtStart);
    // In static routing, the branch is nonzero here because AddExpanderRefusal has already refused
    // when no branch is free.
    const int branch = dynamic ? 0 : FreeBranch(m_model, parentAddress);

    const auto choice = m_ui.ChooseKind(ExpanderKinds(), dynamic);
    if (!choice) return;
    const NodeKindEntry* kind = FindNodeKind(ExpanderKinds(), choice->code);
    if (!kind) return;

    InitExpanderRecord(m_model, i, m_random, m_settingsFlags);
    auto& e = m_model.Expanders[i];
    // A static address is the parent's address with the branch placed in the digit below the
    // parent's depth. For example, if AddressDepth gives 1 for a parent at 0x100, branch 2 is
    // shifted by 2 * (5 - 1 - 1) = 6, giving 0x100 | 0x80 = 0x180.
    const std::uint32_t address =
        dynamic ? dynamicAddress(i)
                : parentAddress | static_cast<std::uint32_t>(branch)
                                      << (2 * (kMaxDepth - 1 - AddressDepth(parentAddress)));
    ExpanderHeaderBits::Present::assign(e.ExpanderHeader, 1);
    ExpanderHeaderBits::Address::assign(e.ExpanderHeader, address);
    ExpanderStateBits::Changed::assign(e.ExpanderState, 1);
    ApplyNodeKind(m_model, i, *kind);

    // Cancelling the sheet resets record i, undoing its present bit and header, and nothing is
    // replicated.
    if (!m_ui.ExpanderProperties(address)) {
        InitExpanderRecord(m_model, i, m_random, m_settingsFlags);
        return;
    }
    // Static routing always gets one expander, since its chooser did not ask for a quantity. The
    // limit is 8 under a TMEF-240 CN.
    ReplicateNewExpander(m_model, i, dynamic ? choice->quantity : 1, freeAtStart, expanderLimit(m_model),
                         parentAddress, branch);
    // The CN is marked changed after every node added or removed.
    markCnChanged();
    m_ui.ShowTree(parentData);
    setSaved(m_model, false);
}

void NodeEditor::AddRouter() {
    // Routers exist only in dynamic routing; otherwise the command does nothing.
    if (!isDynamicRouting(m_model)) return;
    const std::uint16_t freeAtStart = FreeRouterMask(m_model);
    const int r = lowestFree(freeAtStart);
    if (r >= kRouterCount) {
        refuse(kRoutersText);
        return;
    }
    const auto choice = m_ui.ChooseKind(RouterKinds(), true);
    if (!choice) return;

    InitRouterRecord(m_model, r);
    auto& flags = m_model.Routers[r].RouterFlags;
    const std::uint32_t address = dynamicAddress(kExpanderCount + r);
    RouterFlagsBits::Present::assign(flags, 1);
    // The kind is always 0; the chooser's code is not read.
    RouterFlagsBits::Kind::assign(flags, 0);
    RouterFlagsBits::Address::assign(flags, address);
    RouterFlagsBits::Changed::assign(flags, 1);

    if (!m_ui.RouterProperties(address)) {
        InitRouterRecord(m_model, r);
        return;
    }
    ReplicateNewRouter(m_model, r, choice->quantity, freeAtStart);
    markCnChanged();
    // The selection data combines the address, the router index from bit 12 upward, and the router
    // flag bit.
    m_ui.ShowTree(address | static_cast<std::uint32_t>(r) << 12 | TreeItemDataBits::Router::kMask);
    setSaved(m_model, false);
}

bool NodeEditor::offerClearing(const char* question, int node, const std::string& caption) {
    // The default answer is No. Cancel ends the removal, No removes without clearing, and Yes
    // removes only when the clearing window ends with OK.
    const MsgAnswer answer = m_messages.show(question, kClearingCaption, MsgIcon::Question,
                                             MsgButtons::YesNoCancel, MsgAnswer::No);
    if (answer == MsgAnswer::Cancel) return false;
    if (answer != MsgAnswer::Yes) return true;
    return m_ui.RunClearing(node, caption);
}

void NodeEditor::RemoveExpander(std::uint32_t address) {
    const int n = FindExpanderByAddress(m_model, address);
    if (n < 0 || n >= kExpanderCount) return;  // a placeholder item holds no expander
    if (const char* refusal = RemoveExpanderRefusal(m_model, address, n)) {
        m_messages.show(refusal, "Deletion error", MsgIcon::Error);
        return;
    }
    std::string question;
    if (isDynamicRouting(m_model)) {
        question = FormatMessageText("Are you sure you want to remove information about expander № %d?",
                                     dynamicNodeNumber(address));
    } else {
        question =
            FormatMessageText(
                "Are you sure you want to remove the information about\n %d expander with the address ", n) +
            formatStaticAddress(address) + "?";
    }
    if (m_messages.show(question, "Deletion confirmation", MsgIcon::Question, MsgButtons::YesNo,
                        MsgAnswer::No) != MsgAnswer::Yes)
        return;
    // Clearing is offered only for an expander with its Programmed bit set.
    if (ExpanderStateBits::Programmed::test(m_model.Expanders[n].ExpanderState) &&
        !offerClearing(kExpanderClearingText, n,
                       FormatMessageText("Expander %d memory clearing is in progress", n)))
        return;

    // Besides the record reset, the first Comments entry, the Programmed bit and the identity are
    // cleared. The other side tables keep their entries.
    InitExpanderRecord(m_model, n, m_random, m_settingsFlags);
    std::memset(m_model.Comments[n][0], 0, sizeof m_model.Comments[n][0]);
    ExpanderStateBits::Programmed::assign(m_model.Expanders[n].ExpanderState, 0);
    m_model.ExpanderIdentity[n] = 0;
    markCnChanged();
    setSaved(m_model, false);
    m_ui.ShowTreeAndList();
}

void NodeEditor::RemoveRouter(std::uint32_t address) {
    const int node = FindExpanderByAddress(m_model, address);
    // FindExpanderByAddress numbers routers from kExpanderCount up to kNodeCount - 1, and r is the
    // router's own index.
    if (node < kExpanderCount || node >= kNodeCount) return;
    const int r = node - kExpanderCount;
    // The question shows the router index, while the clearing caption shows the node number.
    if (m_messages.show(
            FormatMessageText("Are you sure you want to remove information about router № %d?", r),
            "Deletion confirmation", MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
        return;
    if (RouterFlagsBits::Programmed::test(m_model.Routers[r].RouterFlags) &&
        !offerClearing(kRouterClearingText, node,
                       FormatMessageText("Router %d memory clearance is in progress", node)))
        return;

    // Unlike expanders, routers go through no refusal check before removal.
    InitRouterRecord(m_model, r);
    markCnChanged();
    setSaved(m_model, false);
    m_ui.ShowTreeAndList();
}

}  // namespace vessari

// The partition pages' tables and rules.
#include "editor/pages/partition_pages.h"

#include <string>

namespace vessari {
namespace {

// Shown by OnFireWarningClicked when it refuses the fire warning.
constexpr const char* kFewDetectors =
    "The partition contains less than two fire detectors.\nWhen selecting this option, fire alarm can't "
    "occur in this partition !";
// Asked with Yes/No before lobby mode is switched on; any answer but Yes refuses.
constexpr const char* kLobbyQuestion =
    "'Lobby' mode is intended for automatic arming\npartitions for arming, if some have already been armed "
    "\nanother partitions.\n\nTo activate the mode, select a partition from the left and put check marks\n"
    "opposite the numbers of those partitions that influence it at the right .\n\nShould the lobby mode be "
    "switched on?";

// Used both as the partition list's items and as the lobby checks' labels.
constexpr const char* kPartitionNumbers[] = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                             "9", "10", "11", "12", "13", "14", "15", "16"};
// Index 0 means no global partition and indices 1-16 the partitions, held in Word0 bits 26-30.
const char* const kGlobalPartitions[] = {"нет", "1",  "2",  "3",  "4",  "5",  "6",  "7", "8",
                                         "9",   "10", "11", "12", "13", "14", "15", "16"};
const char* const kTmefGlobalPartitions[] = {"no", "1",  "2",  "3",  "4",  "5",  "6",  "7", "8",
                                             "9",  "10", "11", "12", "13", "14", "15", "16"};
// Index i stands for 16 × i seconds in a 4-bit field, so index 3 is 48 sec.
const char* const kPartitionDelays[] = {"0",       "16 sec",  "32 sec",  "48 sec",  "64 sec",  "80 sec",
                                        "96 sec",  "112 sec", "128 sec", "144 sec", "160 sec", "176 sec",
                                        "192 sec", "208 sec", "224 sec", "240 sec"};

// ---------------------------------------------------------------- words of expander n, partition p

WordRef word0(const PageContext& c) {
    // Every ref reads the current context, so changing c.item retargets all bindings to another
    // partition.
    return WordRef::of(c.model->Expanders[c.node].Partitions[c.item].Word0);
}
WordRef word1(const PageContext& c) {
    return WordRef::of(c.model->Expanders[c.node].Partitions[c.item].Word1);
}
WordRef rearmBit(const PageContext& c) {
    // One bit per partition in the expander's rearm mask: partition 5 is bit 5.
    return WordRef::of(c.model->AutoRearmMask[c.node], static_cast<unsigned>(c.item));
}
WordRef rearmTime(const PageContext& c) {
    // A byte counted in 4-second steps (the "x 4 sec" label), so 255 is 1020 s.
    return WordRef::of(c.model->AutoRearmTime[c.node][c.item]);
}
WordRef resetTime(const PageContext& c) {
    return WordRef::of(c.model->FireResetTime[c.node][c.item]);
}
TextRef partitionComment(const PageContext& c) {
    // The binding limits the text to 15 of the field's 16 bytes.
    char(&field)[16] = c.model->PartitionComments[c.node][c.item];
    return {field, sizeof field};
}

// ---------------------------------------------------------------- rules

bool isPlainTmek(const SystemModel& m, int i) {
    // Expander type 0 with a subtype of at most 15.
    return ExpanderHeaderBits::ExpanderType::get(m.Expanders[i].ExpanderHeader) == 0 &&
           m.ExpanderSubtype[i] <= 15;
}
// The CN's relays can be linked only from another expander, and only while the CN has relays.
bool cnRowShown(const PageBinder& b) {
    // Node 0 is the CN, so its own relays appear only on the own row, never on the CN row.
    return b.context().node != 0 && isPlainTmek(*b.context().model, 0);
}
bool ownRowShown(const PageBinder& b) {
    return isPlainTmek(*b.context().model, b.context().node);
}
bool relayGroupShown(const PageBinder& b) {
    // The relay group is shown when either row is shown.
    return cnRowShown(b) || ownRowShown(b);
}
bool lobbyEnabled(const PageBinder& b) {
    return b.value(kLobbyModeId) == 1;
}
bool rearmTimeEnabled(const PageBinder& b) {
    return b.value(kRearmOnId) == 1;
}
bool resetTimeEnabled(const PageBinder& b) {
    return b.value(kResetOnId) == 1;
}
std::string partitionCaption(const PageBinder& b) {
    // The caption counts from 1: item 0 gives "Local partition properties 1".
    return "Local partition properties " + std::to_string(b.context().item + 1);
}

// A partition left alone has only its own bit in its lobby mask (partition 2: 1 << 2). Any other
// mask means some partition influences another, so lobby mode counts as on.
bool anyLobbyInfluence(const SystemModel& m, int n) {
    for (int q = 0; q < kPartitionCount; ++q) {
        if (PartitionBits::LobbyMask::get(m.Expanders[n].Partitions[q].Word0) != 1u << q) return true;
    }
    return false;
}

// The list's value is the partition index; LoadPartition ignores values outside 0-15.
bool onPartitionSelected(PageBinder& b, int id) {
    LoadPartition(b, b.value(id));
    return true;
}

bool onResetClicked(PageBinder& b, int id) {
    // Switching reset on sets the time to 120 (480 s); switching off sets it to 0.
    b.set(kResetTimeId, b.value(id) == 1 ? 120 : 0);
    return true;
}

// Runs after each load: the list follows the current item, and the lobby and reset checks, which
// have no word of their own, are derived from the stored masks and time. The lobby check stays on
// once on.
void initTmekPartition(PageBinder& b) {
    const PageContext& c = b.context();
    b.set(kPartitionListId, c.item);
    b.set(kLobbyModeId, b.value(kLobbyModeId) == 1 || anyLobbyInfluence(*c.model, c.node) ? 1 : 0);
    // A hidden CN row shows no links; its bits stay as they are.
    if (!cnRowShown(b)) {
        // Only the shown value is cleared, so the hidden CN links keep their bits.
        for (int id : kPartitionCnRelayIds) b.show(id, 0);
    }
    // The reset check reads as on exactly when a reset time above 0 is stored.
    b.set(kResetOnId, b.value(kResetTimeId) > 0 ? 1 : 0);
}

void initTmefPartition(PageBinder& b) {
    // Keeps the combo on the current partition after each load.
    b.set(kTmefPartitionComboId, b.context().item);
}

// ---------------------------------------------------------------- the tables

constexpr Binding relayCheck(int id, const char* text, unsigned bit, BindRule shown, int column) {
    // Relay links are Word0 bits 0-9: the own R1, R2, R3, LA, SA in bits 0-4 and the CN's in bits
    // 5-9.
    return {.id = id,
            .kind = BindKind::Check,
            .text = text,
            .word = word0,
            .lo = bit,
            .column = column,
            .visible = shown};
}
// Partition q + 1 influences p; eight to a line.
constexpr Binding lobbyCheck(int q) {
    // Word0 bit 10 + q, enabled only while lobby mode is on; q = 9 gives bit 19 in column 1 of the
    // second line.
    return {.id = kLobbyIds[q],
            .kind = BindKind::Check,
            .text = kPartitionNumbers[q],
            .word = word0,
            .lo = 10u + static_cast<unsigned>(q),
            .column = q % 8,
            .enabled = lobbyEnabled};
}

// TMEK rows. The reset and lobby checks have no word: they are page state set by initTmekPartition
// and by the two click handlers. The comment is bound to its own 16-byte field.
const Binding kTmekRows[] = {
    {.id = kPartitionListId,
     .kind = BindKind::List,
     .text = "Local partition",
     .items = kPartitionNumbers,
     .onChange = onPartitionSelected,
     .header = "N"},
    {.id = 1108, .kind = BindKind::Group, .column = 2, .caption = partitionCaption},
    {.kind = BindKind::Group, .text = "Link with a relay", .span = 4, .visible = relayGroupShown},
    {.kind = BindKind::Label, .text = "Own", .visible = ownRowShown},
    relayCheck(1013, "R1", 0, ownRowShown, 1),
    relayCheck(1020, "R2", 1, ownRowShown, 2),
    relayCheck(1015, "R3", 2, ownRowShown, 3),
    relayCheck(1021, "LA", 3, ownRowShown, 4),
    relayCheck(1016, "SA", 4, ownRowShown, 5),
    {.kind = BindKind::Label, .text = "CN", .visible = cnRowShown},
    relayCheck(1017, "R1", 5, cnRowShown, 1),
    relayCheck(1022, "R2", 6, cnRowShown, 2),
    relayCheck(1018, "R3", 7, cnRowShown, 3),
    relayCheck(1023, "LA", 8, cnRowShown, 4),
    relayCheck(1019, "SA", 9, cnRowShown, 5),
    {.kind = BindKind::EndGroup},
    {.id = kGlobalPartitionId,
     .kind = BindKind::Combo,
     .text = "To enter global partition",
     .word = word0,
     .lo = 26,
     .width = 5,
     .items = kGlobalPartitions},
    {.id = kArmingDelayId,
     .kind = BindKind::Combo,
     .text = "Partition arming",
     .word = word1,
     .lo = 0,
     .width = 4,
     .items = kPartitionDelays},
    {.id = kDisarmingDelayId,
     .kind = BindKind::Combo,
     .text = "Partition disarming",
     .word = word1,
     .lo = 4,
     .width = 4,
     .items = kPartitionDelays},
    {.id = kFireWarningId,
     .kind = BindKind::Check,
     .text = "\"Fire warning\" upon one fire in the partition",
     .word = word1,
     .lo = 8,
     .span = 4,
     .onChange = OnFireWarningClicked},
    {.id = 1027,
     .kind = BindKind::Check,
     .text = "Fire alarms and faults reset when disarming the partition",
     .word = word1,
     .lo = 9,
     .span = 4},
    {.id = 1030,
     .kind = BindKind::Check,
     .text = "Technological alarms in the partition instead of security ones",
     .word = word1,
     .lo = 10,
     .span = 4},
    {.kind = BindKind::Label, .text = "Rearming"},
    {.id = kRearmOnId, .kind = BindKind::Check, .text = "On", .word = rearmBit, .column = 1},
    {.id = kRearmTimeId,
     .kind = BindKind::Edit,
     .word = rearmTime,
     .width = 8,
     .min = 0,
     .max = 255,
     .column = 2,
     .enabled = rearmTimeEnabled},
    {.kind = BindKind::Label, .text = "x 4 sec", .column = 3},
    {.kind = BindKind::Label, .text = "Fires and faults reset"},
    {.id = kResetOnId, .kind = BindKind::Check, .text = "On", .column = 1, .onChange = onResetClicked},
    {.id = kResetTimeId,
     .kind = BindKind::Edit,
     .word = resetTime,
     .width = 8,
     .min = 0,
     .max = 255,
     .column = 2,
     .enabled = resetTimeEnabled},
    {.kind = BindKind::Label, .text = "x 4 sec", .column = 3},
    {.id = kPartitionCommentId,
     .kind = BindKind::Text,
     .text = "Comment",
     .textField = partitionComment,
     .length = 15,
     .span = 3},
    {.id = kLobbyModeId,
     .kind = BindKind::Check,
     .text = "Modes \"Lobby\" (partitions influence the partition)",
     .span = 4,
     .onChange = OnLobbyModeClicked},
    {.kind = BindKind::Group, .span = 4},
    lobbyCheck(0),
    lobbyCheck(1),
    lobbyCheck(2),
    lobbyCheck(3),
    lobbyCheck(4),
    lobbyCheck(5),
    lobbyCheck(6),
    lobbyCheck(7),
    lobbyCheck(8),
    lobbyCheck(9),
    lobbyCheck(10),
    lobbyCheck(11),
    lobbyCheck(12),
    lobbyCheck(13),
    lobbyCheck(14),
    lobbyCheck(15),
    {.kind = BindKind::EndGroup},
    {.kind = BindKind::EndGroup},
};

// TMEF rows: the fire warning check has no onChange here, so its detector count is not checked.
const Binding kTmefRows[] = {
    {.id = kTmefPartitionComboId,
     .kind = BindKind::Combo,
     .text = "Partition",
     .items = kPartitionNumbers,
     .onChange = onPartitionSelected,
     .header = "N"},
    {.id = kFireWarningId,
     .kind = BindKind::Check,
     .text = "\"Fire warning\" upon one fire in the partition",
     .word = word1,
     .lo = 8,
     .span = 2},
    {.id = 1015,
     .kind = BindKind::Combo,
     .text = "To enter global partition",
     .word = word0,
     .lo = 26,
     .width = 5,
     .items = kTmefGlobalPartitions},
};

}  // namespace

// Both pages write each change straight into the working copy, which is why the click handlers
// refuse before anything is stored.
const PageSpec kTmekPartsPage{.rows = kTmekRows, .mode = BindMode::WriteThrough, .init = initTmekPartition};
const PageSpec kTmefPartsPage{.rows = kTmefRows, .mode = BindMode::WriteThrough, .init = initTmefPartition};

void LoadPartition(PageBinder& page, int p) {
    // An index outside 0-15 leaves the page on its current partition.
    if (p < 0 || p >= kPartitionCount) return;
    // The item is set before load so every word ref reads the new partition.
    page.context().item = p;
    page.load();
}

// Counts over slots 1 and up, skipping slot 0. Types 2 and 3 count once, type 11 only with subtype
// 4, and an actuating block once per loop that qualifies.
int CountFireDetectors(const SystemModel& m, int n, int p) {
    const ExpanderRecord& e = m.Expanders[n];
    const auto part = static_cast<std::uint32_t>(p);
    int count = 0;
    for (int slot = 1; slot < kDeviceSlots; ++slot) {
        const ChildDeviceRecord& d = e.Devices[slot];
        const int type = deviceType(d);
        const bool here = DeviceWordBits::Partition::get(d.DeviceWord) == part;
        if ((type == 2 || type == 3) && here) ++count;
        if (type == 11 && here && m.DeviceSubtypes[n][slot] == 4) ++count;
        if (type != kDeviceTypeActuatingBlock) continue;
        // The block's loop data sits in the extension block its ExtBlock field selects. Byte 5
        // flags a fire loop at bits 0, 2, 4 and 6; the partitions of SL2, SL3 and SL4 are nibbles
        // of bytes 3 and 4.
        const std::uint8_t* b = e.ExtBlocks[DeviceBlockByteBits::ExtBlock::get(d.DeviceBlockByte)].Bytes;
        const std::uint8_t off0 = d.RadioSettings[0];
        const std::uint8_t off1 = d.RadioSettings[1];
        // Each loop counts while it is not switched off, is a fire loop, and lies in this partition.
        if (!(off0 & 0x40) && (b[5] & 0x01) && here) ++count;                   // SL1, the main loop
        // SL2: off bit R0 bit 7, fire flag bit 2, partition in the high nibble of byte 3; b[3] =
        // 0x52 puts it in partition 5.
        if (!(off0 & 0x80) && (b[5] & 0x04) && (b[3] >> 4) == part) ++count;    // SL2
        // SL3 and SL4 take their off bits from R1 bits 0 and 1.
        if (!(off1 & 0x01) && (b[5] & 0x10) && (b[4] & 0x0F) == part) ++count;  // SL3
        if (!(off1 & 0x02) && (b[5] & 0x40) && (b[4] >> 4) == part) ++count;    // SL4
    }
    return count;
}

bool OnFireWarningClicked(PageBinder& page, int id) {
    // Switching the warning off is always accepted.
    if (page.value(id) != 1) return true;
    const PageContext& c = page.context();
    // Two or more detectors accept the change without a message.
    if (CountFireDetectors(*c.model, c.node, c.item) >= 2) return true;
    // Without a message sink the change is refused silently.
    if (c.messages) c.messages->show(kFewDetectors, "Warning", MsgIcon::None, MsgButtons::Ok);
    return false;
}

bool OnLobbyModeClicked(PageBinder& page, int id) {
    const PageContext& c = page.context();
    if (page.value(id) == 1) {
        // Switching on needs a Yes from a message sink; without one, the change is refused.
        if (!c.messages || c.messages->show(kLobbyQuestion, "Confirmation", MsgIcon::Question,
                                            MsgButtons::YesNo) != MsgAnswer::Yes)
            return false;
    } else {
        // Switching off gives each partition only its own bit, the state anyLobbyInfluence reads
        // as no influence, so init will not turn the mode back on.
        for (int q = 0; q < kPartitionCount; ++q)
            PartitionBits::LobbyMask::assign(c.model->Expanders[c.node].Partitions[q].Word0, 1u << q);
    }
    // The reload shows the cleared lobby checks.
    page.load();
    return true;
}

}  // namespace vessari

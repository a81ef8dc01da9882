// The relay page's tables, rules and row texts.
#include "editor/pages/relay_page.h"

#include <string>

#include "editor/pages/central_node_rule.h"
#include "editor/pages/device_page_words.h"

namespace vessari {
namespace {

// Shown by ConfirmDuplication only when a click switches on the first of the five duplication
// checks while the other four are off.
constexpr const char* kDuplicationWarning =
    "WARNING!\r\n\r\nDuplicating of relay status options are used to provide possibility\r\nsimultaneous "
    "activation of cognominal proper relays of radio expanders in the system.\r\n\r\nTherewith the status of "
    "doubled relays is defined by relay status of Ostra-CN.\r\n\r\ne.g. if duplication option of relay R1 is "
    "turned on and relay R1 came into action in Ostra-CN,\r\nthen relay R1 will be also forcibly activated "
    "in "
    "all wireless expanders in the system.\r\n\r\nDuplicating of relay status options are useful,e.g. for "
    "simultaneous start of soundingin all system.\r\n\r\nComment 1: Events in expander proper also influence "
    "on relay status (logically OR)).\r\nComment 2: Character and temporary relay actuations are defined by "
    "proper\r\nrelay settings.\r\n\r\nShould the duplication function be turned on?";

// Index r is relay r (kRelayCount entries). RelayName returns an empty string outside this range,
// so callers never index past it.
constexpr const char* kRelayNames[kRelayCount] = {"R1", "R2", "R3", "LA", "SA"};
// Short codes indexed by the 3-bit format field of Word0. Field values 5-7 have no entry, and
// RelayRowTexts shows "---" for them instead of reading past the array.
const char* const kFormatCodes[] = {"N.C.", "N.O.", "imp.", "swtch", "swtch+NC"};
// Indexed by a relay's 2-bit limit index, and read only when the relay's on bit in
// RelayTimeLimitOn is set. Otherwise the row shows "-".
const char* const kLimitTexts[] = {"8 min", "4 min", "2 min", "1 min"};
// Items of the format combo, in the order of the 3-bit field's values at bits 12-14 of Word0.
const char* const kRelayFormatItems[] = {"norm closed", "norm opened", "pulse (3 sec)", "meander + n.o.",
                                         "meander + n.c."};
// The group combo's value 0-7 is shown as 1-8, matching the +1 that RelayRowTexts adds to the
// stored slot.
const char* const kGroups[] = {"1", "2", "3", "4", "5", "6", "7", "8"};

// This combo has no word: initRelayDialog fills its value and storeLimitation writes it back into
// two model fields.
constexpr int kLimitationId = 1028;

// ---------------------------------------------------------------- duplication checks

WordRef cnOptions(const PageContext& c) {
    // All five duplication checks share this word. Each one picks its own bit through `.lo`.
    return WordRef::of(c.model->CnOptions);
}
// Builds check r: its id from kDuplicationIds, bit r of CnOptions and column r. It is visible only
// on the central node's page, and every click passes through ConfirmDuplication before it is
// accepted.
constexpr Binding duplicationCheck(int r) {
    return {.id = kDuplicationIds[r],
            .kind = BindKind::Check,
            .text = kRelayNames[r],
            .word = cnOptions,
            .lo = static_cast<unsigned>(r),
            .column = r,
            .visible = onCentralNodePage,
            .onChange = ConfirmDuplication};
}

// A framed group with the five checks in relay order, closed by EndGroup.
const Binding kDuplicationRows[] = {
    {.id = 1103,
     .kind = BindKind::Group,
     .text = "Doubling of Ostra-CN relay status to relays of all TMEKs in the system ",
     .visible = onCentralNodePage},
    duplicationCheck(0),
    duplicationCheck(1),
    duplicationCheck(2),
    duplicationCheck(3),
    duplicationCheck(4),
    {.kind = BindKind::EndGroup},
};

// ---------------------------------------------------------------- relay dialog

// The filter of the own relay is bits 0-5, that of the CN relay bits 6-11: the form moves the checks.
WordRef relayFilter(const PageContext& c) {
    // With the offset of 6, check bit b lands on Word0 bit b + 6 in the filter form. For example,
    // Fires (bit 1) becomes bit 7, while the own form keeps it at bit 1.
    return WordRef::of(c.model->Expanders[c.node].Relays[c.item].Word0, c.form == kRelayFilterForm ? 6u : 0u);
}
WordRef relayWord0(const PageContext& c) {
    // The whole word. The format combo narrows it to bits 12-14 through its `.lo` and `.width`.
    return WordRef::of(c.model->Expanders[c.node].Relays[c.item].Word0);
}
WordRef relayDelay(const PageContext& c) {
    // Bound to the delay edit, whose range 0-255 keeps the value within a byte.
    return WordRef::of(c.model->Expanders[c.node].Relays[c.item].Delay);
}
WordRef relayGroup(const PageContext& c) {
    // RelayGroups[node] packs one 4-bit slot per relay at bit 4 * item. The combo's width of 3
    // uses the slot's low three bits; for item 2 those are bits 8-10.
    return WordRef::of(c.model->RelayGroups[c.node], 4u * static_cast<unsigned>(c.item));
}
// Hides the format, delay, limitation and group rows when the dialog edits the CN filter.
bool fullForm(const PageBinder& b) {
    return b.context().form == kRelayFullForm;
}

// The name text gets a "CN:" prefix in the filter form, for example "CN:R2". The limitation combo
// shows 0 when the relay's on bit is clear, else its limit index + 1. An on relay with index 2
// therefore shows item 3.
void initRelayDialog(PageBinder& b) {
    const PageContext& c = b.context();
    const std::string name =
        c.form == kRelayFilterForm ? std::string("CN:") + RelayName(c.item) : RelayName(c.item);
    b.userSetText(kRelayNameId, name);
    const bool limited = (c.model->RelayTimeLimitOn[c.node] >> c.item) & 1u;
    const int limit = static_cast<int>((c.model->RelayTimeLimits[c.node] >> (2 * c.item)) & 3u);
    b.set(kLimitationId, limited ? limit + 1 : 0);
}

// The limitation is two fields: the on bit of the relay and, when on, its 2-bit limit index.
void storeLimitation(const PageBinder& b, const PageContext& target) {
    // Nothing is stored for the filter form, or when the combo has no selection, so both model
    // fields keep their values.
    const int k = b.value(kLimitationId);
    if (target.form != kRelayFullForm || k == PageBinder::kNoValue) return;
    const auto r = static_cast<unsigned>(target.item);
    std::uint32_t& limits = target.model->RelayTimeLimits[target.node];
    std::uint8_t& on = target.model->RelayTimeLimitOn[target.node];
    // Clears the relay's 2-bit slot first, so the old index cannot OR into the new one. With k = 0
    // the slot stays 0 and the on bit is cleared.
    limits &= ~(3u << (2 * r));
    // Example: item 1 and k = 3 write index 2 into bits 2-3 and set bit 1 of the on byte.
    if (k > 0) limits |= static_cast<std::uint32_t>(k - 1) << (2 * r);
    on = static_cast<std::uint8_t>(k > 0 ? on | 1u << r : on & ~(1u << r));
}

// A filter check over relayFilter. `bit` counts within the six-bit filter, and columns alternate
// 0/1 to lay the six checks out in two columns.
constexpr Binding filterCheck(int id, const char* text, unsigned bit, int column) {
    return {
        .id = id, .kind = BindKind::Check, .text = text, .word = relayFilter, .lo = bit, .column = column};
}

// The first four rows (name, group, six checks, end) appear in both forms. The rows from the
// format combo down are shown only in the full form.
const Binding kRelayDialogRows[] = {
    {.id = kRelayNameId, .kind = BindKind::Text, .text = "Relay", .length = 6},
    {.kind = BindKind::Group, .text = "Events", .span = 2},
    filterCheck(1013, "Alarms", 0, 0),
    filterCheck(1016, "Fires", 1, 1),
    filterCheck(1017, "Faults", 2, 0),
    filterCheck(1020, "Tampers", 3, 1),
    filterCheck(1018, "Disarmings", 4, 0),
    filterCheck(1019, "Duresses", 5, 1),
    {.kind = BindKind::EndGroup},
    {.id = 1014,
     .kind = BindKind::Combo,
     .text = "Triggering format",
     .word = relayWord0,
     .lo = 12,
     .width = 3,
     .items = kRelayFormatItems,
     .visible = fullForm},
    {.id = kRelayDelayId,
     .kind = BindKind::Edit,
     .text = "Delay, sec",
     .word = relayDelay,
     .width = 8,
     .min = 0,
     .max = 255,
     .visible = fullForm},
    {.id = kLimitationId,
     .kind = BindKind::Combo,
     .text = "Operational time limitation",
     .items = kTimeLimitItems,
     .visible = fullForm},
    {.id = 1030,
     .kind = BindKind::Combo,
     .text = "Output modules group number",
     .word = relayGroup,
     .width = 3,
     .items = kGroups,
     .visible = fullForm},
};

// Returns "+" for a set bit and an empty string otherwise, giving one table cell.
const char* mark(std::uint32_t word, unsigned bit) {
    return (word >> bit) & 1u ? "+" : "";
}

}  // namespace

// Only the duplication group and its five checks. The page needs no init or store rule.
const PageSpec kRelayDuplicationPage{.rows = kDuplicationRows};
// initRelayDialog loads the limitation combo, and storeLimitation writes it back after the bound
// rows.
const PageSpec kRelayDialog{.rows = kRelayDialogRows, .init = initRelayDialog, .onStore = storeLimitation};

// Returns an empty string for any r outside 0..kRelayCount-1.
const char* RelayName(int r) {
    return r >= 0 && r < kRelayCount ? kRelayNames[r] : "";
}

// Eleven cells: name, the marks of Word0 bits 0-5, the format code, the delay with "c.", the
// limitation text or "-", and the group. The group is the slot's low three bits + 1, so slot value
// 0 reads "1".
std::vector<std::string> RelayRowTexts(const SystemModel& m, int n, int r) {
    const RelayRecord& relay = m.Expanders[n].Relays[r];
    std::vector<std::string> texts{RelayName(r)};
    for (unsigned bit = 0; bit < 6; ++bit) texts.emplace_back(mark(relay.Word0, bit));
    const std::uint32_t format = RelayBits::Format::get(relay.Word0);
    texts.emplace_back(format < 5 ? kFormatCodes[format] : "---");
    texts.push_back(std::to_string(relay.Delay) + "c.");
    const bool limited = (m.RelayTimeLimitOn[n] >> r) & 1u;
    texts.emplace_back(limited ? kLimitTexts[(m.RelayTimeLimits[n] >> (2 * r)) & 3u] : "-");
    texts.push_back(std::to_string(((m.RelayGroups[n] >> (4 * r)) & 7u) + 1));
    return texts;
}

// The same name cell, followed by the marks of Word0 bits 6-11 (the CN relay filter that
// relayFilter shifts into the filter form).
std::vector<std::string> CnRelayRowTexts(const SystemModel& m, int n, int r) {
    const std::uint32_t word = m.Expanders[n].Relays[r].Word0;
    std::vector<std::string> texts{RelayName(r)};
    for (unsigned bit = 6; bit < 12; ++bit) texts.emplace_back(mark(word, bit));
    return texts;
}

// The page values already include the click, so `after` counts the checks that are now on.
// `before` undoes the clicked one: if it is now on, there was one fewer before. Switching R2 on
// with all off gives after 1 and before 0, and only that case asks. Returns false, refusing the
// click, when there is no message service or the answer is Cancel.
bool ConfirmDuplication(PageBinder& page, int id) {
    int after = 0;
    for (int check : kDuplicationIds) after += page.value(check) == 1 ? 1 : 0;
    const int before = after + (page.value(id) == 1 ? -1 : 1);
    if (before != 0 || after != 1) return true;
    MessageService* messages = page.context().messages;
    // Cancel: none was on before this click, so refusing it leaves all five off.
    return messages && messages->show(kDuplicationWarning, "Operation confirmation", MsgIcon::Question,
                                      MsgButtons::OkCancel) == MsgAnswer::Ok;
}

}  // namespace vessari

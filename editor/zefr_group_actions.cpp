// Group action coding and texts.
#include "editor/zefr_group_actions.h"

#include "core/programming/message_text.h"
#include "editor/pages/relay_page.h"

namespace vessari {
namespace {

// Action codes are nibbles from byte 6, two rows to a byte; parameters are two bytes per row from
// byte 10, so the eight rows use bytes 10 to 25.
constexpr std::size_t kCodeBytes = 6;
constexpr std::size_t kParameterBytes = 10;

// Row r's low parameter byte; r = 3 gives byte 16, with the high byte at 17.
std::size_t p0(int r) {
    return kParameterBytes + 2 * static_cast<std::size_t>(r);
}

// Even rows keep their code in the low nibble, odd rows in the high one; row 3 reads byte 7,
// shifted right by 4.
int strokeCodeOf(ConstStrokeBlock block, int r) {
    return (block[kCodeBytes + static_cast<std::size_t>(r / 2)] >> (r % 2 ? 4 : 0)) & 0x0F;
}

// The mark is assigned as a char: GCC 12 warns falsely when a one-letter literal is assigned.
void markBits(std::vector<std::string>& texts, unsigned bits, int first) {
    // Bit i of `bits` marks the column of partition first + i + 1; texts[0] and texts[1] are the
    // name and action, which is why the index is offset by 2.
    for (int i = 0; i < 8; ++i)
        if ((bits >> i) & 1u) texts[static_cast<std::size_t>(2 + first + i)] = '+';
}

}  // namespace

// An index outside 0 to 7 gives an empty name.
const char* GroupActionRowName(int r) {
    constexpr const char* kNames[kGroupActionRows] = {"1  *", "    **", "2  *", "    **",
                                                      "3  *", "    **", "4  *", "    **"};
    return r >= 0 && r < kGroupActionRows ? kNames[r] : "";
}

// Odd rows are double touches; r = 3 gives group 2, double touch.
std::string GroupActionCaption(int r) {
    return FormatMessageText(
        r % 2 ? "TM of group %d - double touch ('**')" : "TM of group %d - single touch ('*')", r / 2 + 1);
}

// How the two parameter bytes are read depends on the action code: one partition uses the low
// nibble of the low byte; a relay action puts the relay in the low nibble and the expander in the
// high nibble; group control keeps its value in the low byte and the control type in bits 1-2 of
// the high byte; any other action except "no action" forms a 16-bit value, high byte first.
Stroke OpenGroupAction(ConstStrokeBlock block, int r) {
    const std::uint8_t low = block[p0(r)];
    const std::uint8_t high = block[p0(r) + 1];
    Stroke s;
    s.code = strokeCodeOf(block, r);
    if (IsSinglePartitionAction(s.code)) {
        s.value = low & 0x0F;
    } else if (IsRelayAction(s.code)) {
        s.relay = low & 0x0F;
        s.expander = low >> 4;
    } else if (s.code == kStrokeGroupsControl) {
        s.value = low;
        s.controlType = (high >> 1) & 3;
    } else if (s.code != kStrokeNoAction) {
        s.value = static_cast<std::uint16_t>(high << 8 | low);
    }
    return s;
}

void WriteGroupAction(StrokeBlock block, int r, const Stroke& s) {
    std::uint8_t& low = block[p0(r)];
    std::uint8_t& high = block[p0(r) + 1];
    // Both parameter bytes are cleared before writing, so bits left by the row's previous action
    // do not stay behind.
    low = 0;
    high = 0;
    if (IsSinglePartitionAction(s.code)) {
        low = static_cast<std::uint8_t>(s.value & 0x0F);
    } else if (IsRelayAction(s.code)) {
        low = static_cast<std::uint8_t>((s.expander & 0x0F) << 4 | (s.relay & 0x0F));
    } else if (s.code == kStrokeGroupsControl) {
        low = static_cast<std::uint8_t>(s.value & 0xFF);
        high = static_cast<std::uint8_t>((s.controlType & 3) << 1);
    } else if (s.code != kStrokeNoAction) {
        low = static_cast<std::uint8_t>(s.value & 0xFF);
        high = static_cast<std::uint8_t>(s.value >> 8);
    }
    std::uint8_t& codes = block[kCodeBytes + static_cast<std::size_t>(r / 2)];
    const unsigned shift = r % 2 ? 4u : 0u;
    // Only this row's nibble changes; the other row that shares the byte keeps its code.
    codes = static_cast<std::uint8_t>((codes & ~(0x0Fu << shift)) | (static_cast<unsigned>(s.code) & 0x0Fu)
                                                                        << shift);
}

std::vector<std::string> GroupActionRowTexts(ConstStrokeBlock block, int r) {
    std::vector<std::string> texts = EmptyStrokeRowTexts();
    const int code = strokeCodeOf(block, r);
    const std::uint8_t low = block[p0(r)];
    const std::uint8_t high = block[p0(r) + 1];
    texts[0] = GroupActionRowName(r);
    texts[1] = StrokeListText(code);
    if (IsSinglePartitionAction(code)) {
        // One partition gets a single "+"; a low nibble of 0 marks column "1".
        texts[static_cast<std::size_t>(2 + (low & 0x0F))] = '+';
    } else if (IsRelayAction(code)) {
        // The expander number goes under "Ostra" and the relay name under "Relay".
        texts[18] = std::to_string(low >> 4);
        // Relay codes 5-7 name no relay.
        texts[19] = (low & 7) < kRelayCount ? RelayName(low & 7) : "";
    } else if (code == kStrokeGroupsControl) {
        constexpr const char* kControls[] = {"Off", "On", "Stop", "Stop"};
        // The control word is prefixed to the action text, and the low byte's bits mark partitions
        // 1 to 8.
        texts[1] = std::string(kControls[(high >> 1) & 3]) + texts[1];
        markBits(texts, low, 0);
    } else {
        // Other actions mark partitions 1 to 8 from the low byte and 9 to 16 from the high byte.
        markBits(texts, low, 0);
        markBits(texts, high, 8);
    }
    return texts;
}

}  // namespace vessari

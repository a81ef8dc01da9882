// Loading and storing the General page's values.
#include "editor/general_page_values.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "editor/config_tree.h"
#include "platform/code_page.h"

namespace vessari {
namespace {

// Digit value in either case or -1; ParseCodeText uses the -1 both to stop reading and to reject a
// "0x" with no digit after it.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes the code high byte first into bytes 0-1, so 0x12AB becomes {0x12, 0xAB}; bytes 2-3 keep
// what they held.
void storeCode(std::uint8_t (&field)[4], std::uint16_t v) {
    field[0] = static_cast<std::uint8_t>(v >> 8);
    field[1] = static_cast<std::uint8_t>(v & 0xFF);
}

// In a dynamic-routing system the supervision list lacks "1.5 min": the page shows index - 1.
int shownSupervision(std::uint32_t index, bool dynamic) {
    if (!dynamic) return static_cast<int>(index);
    // A stored 2 shows as 1 and a stored 3 as 2; a stored 0 and a stored 1 both show as 0.
    return (index & 2u) ? static_cast<int>(index) - 1 : 0;
}

std::uint32_t storedSupervision(int shown, bool dynamic) {
    // In a dynamic-routing system shown 0, 1 and 2 store as 1, 2 and 3, and anything higher stores
    // as 3. The clamp keeps both branches in 0-3, so a negative index stores 0. A stored 0 loaded
    // in a dynamic system is written back as 1.
    const int index = dynamic ? std::min(shown + 1, 3) : shown;
    return static_cast<std::uint32_t>(std::clamp(index, 0, 3));
}

void loadCodes(GeneralPageValues& v, const std::uint8_t (&code)[4], const std::uint8_t (&newCode)[4],
               bool pending) {
    v.currentCode = CodeText(code);
    v.changeCode = pending;
    // Both new-code texts are filled only while a change is pending, and with the same text, so
    // the page opens with a matching confirmation.
    v.newCode = pending ? CodeText(newCode) : std::string();
    v.confirmCode = v.newCode;
}

void storeCodes(const GeneralPageValues& v, std::uint8_t (&code)[4], std::uint8_t (&newCode)[4],
                std::uint32_t& flags) {
    storeCode(code, ParseCodeText(v.currentCode));
    // The current code is always written, but the new code only while changeCode is set; unticking
    // the box keeps NewAccessCode's old bytes and only clears Flag<0> in flags.
    Flag<0>::assign(flags, v.changeCode ? 1 : 0);
    if (v.changeCode) storeCode(newCode, ParseCodeText(v.newCode));
}

void setMaskBit(std::uint16_t& mask, int bit, bool on) {
    mask = static_cast<std::uint16_t>(on ? (mask | (1u << bit)) : (mask & ~(1u << bit)));
}

GeneralPageValues loadRouter(const SystemModel& m, int r) {
    const auto& router = m.Routers[r];
    const std::uint32_t flags = router.RouterFlags;
    GeneralPageValues v;
    // Bits 5-9 of RouterFlags are shown in decimal: flags 0x1A0 give (0x1A0 >> 5) & 0x1F = 13. The
    // supervision, arming, bypass and relay fields keep their defaults.
    v.address = std::to_string((flags >> 5) & 0x1F);
    v.period = static_cast<int>(RouterFlagsBits::ControlPeriod::get(flags));
    v.primaryPower = RouterFlagsBits::PrimaryPower::test(flags);
    v.secondaryPower = RouterFlagsBits::SecondaryPower::test(flags);
    loadCodes(v, router.AccessCode, router.NewAccessCode, RouterFlagsBits::CodeChangePending::test(flags));
    return v;  // the comment box starts empty: a router keeps no comment
}

void storeRouter(SystemModel& m, int r, const GeneralPageValues& v) {
    auto& router = m.Routers[r];
    // Only the period, the power flags and the codes go back; the address is never written.
    RouterFlagsBits::ControlPeriod::assign(router.RouterFlags, static_cast<std::uint32_t>(v.period));
    RouterFlagsBits::PrimaryPower::assign(router.RouterFlags, v.primaryPower);
    RouterFlagsBits::SecondaryPower::assign(router.RouterFlags, v.secondaryPower);
    storeCodes(v, router.AccessCode, router.NewAccessCode, router.RouterFlags);
}

// The comment and a NUL; what follows the NUL in the field stays as it was.
void storeComment(char (&field)[32], const std::string& text) {
    // At most 30 bytes are copied, so the NUL lands at index 30 at the latest, inside the 32-byte
    // field; a longer text is cut.
    const std::size_t length = std::min<std::size_t>(text.size(), kGeneralCommentLimit);
    std::copy_n(text.data(), length, field);
    field[length] = '\0';
}

}  // namespace

std::string CodeText(const std::uint8_t (&code)[4]) {
    char text[8];
    // Each %x prints one nibble as one lowercase digit, so the text is always four characters:
    // {0x12, 0xAB} gives "12ab".
    std::snprintf(text, sizeof text, "%x%x%x%x", code[0] >> 4, code[0] & 0x0F, code[1] >> 4, code[1] & 0x0F);
    return text;
}

std::uint16_t ParseCodeText(std::string_view text) {
    // Blanks, a sign and a prefix use up the four characters as well: " 0x12" is cut to " 0x1" and
    // reads as 1.
    text = text.substr(0, 4);
    std::size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    // The prefix counts only when a hex digit follows it inside the four characters; "0x" alone
    // reads as 0, stopping at the 'x'.
    const bool prefixed = pos + 2 < text.size() && text[pos] == '0' &&
                          (text[pos + 1] == 'x' || text[pos + 1] == 'X') && hexValue(text[pos + 2]) >= 0;
    if (prefixed) pos += 2;
    std::uint32_t value = 0;
    for (; pos < text.size() && hexValue(text[pos]) >= 0; ++pos)
        value = value << 4 | static_cast<std::uint32_t>(hexValue(text[pos]));
    // At most four digits are read, which keeps value within 16 bits; a minus wraps it, so "-1"
    // gives 0xFFFF.
    if (negative) value = 0u - value;
    return static_cast<std::uint16_t>(value);
}

GeneralPageValues LoadGeneralPage(const SystemModel& m, int node) {
    // Routers follow the expanders from kExpanderCount on; a node outside both ranges gets default
    // values.
    if (node >= kExpanderCount && node < kNodeCount) return loadRouter(m, node - kExpanderCount);
    if (node < 0 || node >= kExpanderCount) return {};
    const auto& e = m.Expanders[node];
    const std::uint32_t h = e.ExpanderHeader;
    const bool dynamic = isDynamicRouting(m);
    const bool tmekFamily = ExpanderHeaderBits::ExpanderType::get(h) == 0;
    GeneralPageValues v;
    const std::uint32_t address = ExpanderHeaderBits::Address::get(h);
    // Only a type-0 expander in a dynamic-routing system shows its node number in decimal; every
    // other expander shows formatStaticAddress of the same field.
    v.address =
        dynamic && tmekFamily ? std::to_string(dynamicNodeNumber(address)) : formatStaticAddress(address);
    v.period = static_cast<int>(ExpanderHeaderBits::ControlPeriod::get(h));
    v.supervision = shownSupervision(ExpanderHeaderBits::SupervisionPeriod::get(h), dynamic);
    v.primaryPower = ExpanderHeaderBits::PrimaryPower::test(h);
    v.secondaryPower = ExpanderHeaderBits::SecondaryPower::test(h);
    if (tmekFamily) {
        v.noArmOnTamper = ExpanderHeaderBits::NoArmOnTamper::test(h);
        v.noArmOnFault = ExpanderHeaderBits::NoArmOnFault::test(h);
        // Each bypass flag is bit node of one option mask: MaskB holds manual bypass and MaskA
        // forced bypass. Other types keep false here.
        v.manualBypass = (m.ExpanderOptionMaskB >> node) & 1u;
        v.forcedBypass = (m.ExpanderOptionMaskA >> node) & 1u;
    }
    v.ownRelays = ExpanderHeaderBits::OwnRelays::get(h);
    v.cnRelays = ExpanderHeaderBits::CnRelays::get(h);
    v.comment = CommentText(m, node, 0);
    loadCodes(v, e.AccessCode, e.NewAccessCode, ExpanderStateBits::CodeChangePending::test(e.ExpanderState));
    return v;
}

void StoreGeneralPage(SystemModel& m, int node, NodeSheetKind kind, const GeneralPageValues& v) {
    if (kind == NodeSheetKind::Router) {
        // The function returns either way, so a router kind never touches the expander fields.
        if (node >= kExpanderCount && node < kNodeCount) storeRouter(m, node - kExpanderCount, v);
        return;
    }
    if (node < 0 || node >= kExpanderCount || kind == NodeSheetKind::None) return;
    auto& e = m.Expanders[node];
    auto& h = e.ExpanderHeader;
    // Here the family comes from the sheet kind, not from the header's type field as in
    // LoadGeneralPage.
    const bool tmekFamily = isTmekFamily(kind);
    ExpanderHeaderBits::ControlPeriod::assign(h, static_cast<std::uint32_t>(v.period));
    // Every kind stores the supervision index the way its page showed it.
    ExpanderHeaderBits::SupervisionPeriod::assign(h, storedSupervision(v.supervision, isDynamicRouting(m)));
    ExpanderHeaderBits::PrimaryPower::assign(h, v.primaryPower);
    ExpanderHeaderBits::SecondaryPower::assign(h, v.secondaryPower);
    if (tmekFamily) {
        ExpanderHeaderBits::NoArmOnTamper::assign(h, v.noArmOnTamper);
        ExpanderHeaderBits::NoArmOnFault::assign(h, v.noArmOnFault);
        setMaskBit(m.ExpanderOptionMaskB, node, v.manualBypass);
        setMaskBit(m.ExpanderOptionMaskA, node, v.forcedBypass);
    }
    // A Tmek sheet stores its own relays, a Tmef sheet clears them, and other kinds keep them;
    // every kind but Tmef240 stores the CN relays.
    if (kind == NodeSheetKind::Tmek) ExpanderHeaderBits::OwnRelays::assign(h, v.ownRelays);
    if (kind == NodeSheetKind::Tmef) ExpanderHeaderBits::OwnRelays::assign(h, 0);
    if (kind != NodeSheetKind::Tmef240) ExpanderHeaderBits::CnRelays::assign(h, v.cnRelays);
    storeComment(m.Comments[node][0], v.comment);
    // storeCodes updates ExpanderState; no kind writes the address back.
    storeCodes(v, e.AccessCode, e.NewAccessCode, e.ExpanderState);
}

}  // namespace vessari

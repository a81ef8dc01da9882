// The table of remote commands by device type and subtype, applied to the changed bits.
#include "core/programming/device_settings_sync.h"

#include <cstdlib>

namespace vessari {
namespace {

// All eight bits set, so every subtype 0 to 7 matches.
constexpr std::uint8_t kAnySubtype = 0xFF;

// Builds a subtype bit mask: subtypes(0, 1, 2, 3) is 0x0F.
template <class... S>
constexpr std::uint8_t subtypes(S... s) {
    return static_cast<std::uint8_t>(((1u << s) | ...));
}

constexpr unsigned byteBit(std::uint8_t byte, int k) {
    return (byte >> k) & 1u;
}

// One device type with the subtypes it covers.
struct Applies {
    int type = 0;  // 0 ends a rule's list
    std::uint8_t subtypes = kAnySubtype;
};

using ValueOf = unsigned (*)(const RadioBytes& n);

// One row: when bits `mask` of byte `byte` changed, the command value << 6 | code is sent; a row without a
// value sends the steps of a 4-bit level with `code` up and `downCode` down.
struct Rule {
    // Up to three type entries; {{{1}}} means type 1 with any subtype.
    Applies who[3];
    int byte;
    // Bits of the byte this row carries; a change in any of them fires the row.
    std::uint8_t mask;
    std::uint8_t code;
    // Computes the 2-bit command value from the new bytes; null marks a level row.
    ValueOf value;
    // Code sent for steps downward; used only by level rows.
    std::uint8_t downCode = 0;
};

// In the order they are applied; the control period row, which every type has, comes after them.
constexpr Rule kRules[] = {
    {{{1}}, 0, 0xC0, 0x1C, [](const RadioBytes& n) -> unsigned { return n[0] >> 6u; }},
    {{{2, subtypes(0, 1, 2, 3)}},
     0,
     0xC0,
     0x24,
     [](const RadioBytes& n) -> unsigned { return (byteBit(n[0], 6) ^ 1u) << 1 | byteBit(n[0], 7); }},
    {{{2, subtypes(0, 1, 2, 3)}}, 1, 0x3F, 0x1C, [](const RadioBytes& n) -> unsigned { return n[1] & 3u; }},
    {{{2, subtypes(0, 1, 2, 3)}}, 2, 0x07, 0x18, [](const RadioBytes& n) -> unsigned { return n[2] & 3u; }},
    {{{2, subtypes(0, 1, 2, 3, 4)}},
     2,
     0x20,
     0x2C,
     [](const RadioBytes& n) -> unsigned { return byteBit(n[2], 5) ? 3u : 0u; }},
    {{{2, subtypes(4, 5)}}, 1, 0x03, 0x1C, [](const RadioBytes& n) -> unsigned { return n[1] & 3u; }},
    {{{2}, {3}}, 1, 0x06, 0x2C, [](const RadioBytes& n) -> unsigned { return (n[1] >> 1) & 3u; }},
    {{{2, subtypes(0)}, {3, subtypes(0)}},
     0,
     0xC0,
     0x0C,
     [](const RadioBytes& n) -> unsigned { return n[0] >> 6u; }},
    {{{2, subtypes(2)}, {3, subtypes(2)}}, 1, 0xF0, 0x10, nullptr, 0x14},
    {{{2, subtypes(2)}, {3, subtypes(2)}}, 2, 0x0F, 0x18, nullptr, 0x1C},
    {{{5}}, 1, 0x04, 0x2C, [](const RadioBytes& n) -> unsigned { return byteBit(n[1], 2) ? 3u : 0u; }},
    {{{6}}, 1, 0x03, 0x2C, [](const RadioBytes& n) -> unsigned { return n[1] & 3u; }},
    {{{6}}, 0, 0x40, 0x0C, [](const RadioBytes& n) -> unsigned { return byteBit(n[0], 6) ? 0u : 1u; }},
    {{{6}, {11, subtypes(0, 4)}},
     1,
     0x0C,
     0x10,
     [](const RadioBytes& n) -> unsigned { return (n[1] >> 2) & 3u; }},
    {{{7}}, 0, 0xC0, 0x1C, [](const RadioBytes& n) -> unsigned { return n[0] >> 6u; }},
    {{{7}}, 1, 0x01, 0x10, [](const RadioBytes& n) -> unsigned { return byteBit(n[1], 0); }},
    {{{7, subtypes(1)}},
     1,
     0x02,
     0x0C,
     [](const RadioBytes& n) -> unsigned { return byteBit(n[1], 1) ^ 1u; }},
    {{{11, subtypes(0)}}, 0, 0xC0, 0x0C, [](const RadioBytes& n) -> unsigned { return 3u - (n[0] >> 6u); }},
    {{{11, subtypes(0)}}, 2, 0x08, 0x18, [](const RadioBytes& n) -> unsigned { return byteBit(n[2], 3); }},
    {{{11, subtypes(1, 3, 4)}, {13, subtypes(4)}},
     0,
     0x40,
     0x2C,
     [](const RadioBytes& n) -> unsigned { return byteBit(n[0], 6) ? 2u : 0u; }},
    {{{11, subtypes(1, 3)}, {13, subtypes(0, 1, 2, 4)}, {14}},
     1,
     0x03,
     0x10,
     [](const RadioBytes& n) -> unsigned { return n[1] & 3u; }},
    {{{11, subtypes(4)}}, 1, 0x03, 0x1C, [](const RadioBytes& n) -> unsigned { return n[1] & 3u; }},
    {{{13, subtypes(0, 1, 2)}},
     0,
     0xC0,
     0x2C,
     [](const RadioBytes& n) -> unsigned { return byteBit(n[0], 6) << 1 | byteBit(n[0], 7); }},
    {{{13, subtypes(3)}}, 2, 0x03, 0x10, [](const RadioBytes& n) -> unsigned { return n[2] & 3u; }},
    {{{6}, {11, subtypes(0, 1, 3, 4)}, {13, subtypes(0, 1, 2, 3, 4)}},
     1,
     0x20,
     0x14,
     [](const RadioBytes& n) -> unsigned { return byteBit(n[1], 5); }},
    {{{14}}, 0, 0xC0, 0x0C, [](const RadioBytes& n) -> unsigned { return n[0] >> 6u; }},
    {{{14}}, 0, 0x03, 0x20, [](const RadioBytes& n) -> unsigned { return n[0] & 3u; }},
    {{{14}}, 1, 0x10, 0x2C, [](const RadioBytes& n) -> unsigned { return byteBit(n[1], 4) ? 2u : 0u; }},
};

// This row has no types, so applies is never asked about it; it is applied to every device after
// the table.
constexpr Rule kControlPeriodRule{
    {}, 0, 0x0C, 0x28, [](const RadioBytes& n) -> unsigned { return (n[0] >> 2) & 3u; }};

// True when an entry before the first type 0 has this type and its mask has this subtype's bit
// set.
bool applies(const Rule& rule, int type, int subtype) {
    for (const Applies& a : rule.who) {
        if (a.type == 0) break;
        if (a.type == type && (a.subtypes >> subtype) & 1u) return true;
    }
    return false;
}

// Only the value's low two bits go into bits 6 and 7: value 3 with code 0x2C gives 0xEC.
std::uint8_t command(unsigned value, std::uint8_t code) {
    return static_cast<std::uint8_t>((value & 3u) << 6 | code);
}

// A level moves at most three steps per command: whole commands of three, then the rest in one.
void appendSteps(const Rule& rule, const RadioBytes& n, const RadioBytes& o, std::vector<std::uint8_t>& out) {
    // Only a mask of exactly 0xF0 reads the high nibble; any other level row reads the low nibble.
    const int shift = rule.mask == 0xF0 ? 4 : 0;
    const int delta = ((n[rule.byte] >> shift) & 0x0F) - ((o[rule.byte] >> shift) & 0x0F);
    const std::uint8_t code = delta > 0 ? rule.code : rule.downCode;
    const int steps = std::abs(delta);
    // Example: a level going from 2 to 9 with code 0x10 sends 0xD0, 0xD0, 0x50. Going from 9 down
    // to 5 with down code 0x14 sends 0xD4, 0x54.
    for (int k = 0; k < steps / 3; ++k) out.push_back(command(3, code));
    if (steps % 3 != 0) out.push_back(command(static_cast<unsigned>(steps % 3), code));
}

void apply(const Rule& rule, const RadioBytes& n, const RadioBytes& o, RadioBytes& changed,
           std::vector<std::uint8_t>& out) {
    auto& d = changed[static_cast<std::size_t>(rule.byte)];
    if ((d & rule.mask) == 0) return;
    if (rule.value)
        out.push_back(command(rule.value(n), rule.code));
    else
        appendSteps(rule, n, o, out);
    // The whole mask is cleared after the row fires, including bits its value does not encode.
    // Later rows over the same bits then stay silent: for type 2 subtype 0, the byte 1 row with
    // mask 0x3F takes the bits of the later 0x06 row.
    d = static_cast<std::uint8_t>(d & ~rule.mask);
}

}  // namespace

DeviceSettingCommands SettingCommandsFor(const RadioBytes& newBytes, const RadioBytes& oldBytes, int type,
                                         int subtype) {
    // type is kept to 5 bits and subtype to 3, so the subtype test shifts by 0 to 7 only.
    type &= 0x1F;
    subtype &= 0x07;
    // changed holds the bits that differ between the old and new bytes; rows clear what they
    // carry.
    RadioBytes changed{};
    for (std::size_t k = 0; k < changed.size(); ++k)
        changed[k] = static_cast<std::uint8_t>(newBytes[k] ^ oldBytes[k]);
    DeviceSettingCommands result;
    for (const Rule& rule : kRules) {
        if (applies(rule, type, subtype)) apply(rule, newBytes, oldBytes, changed, result.commands);
    }
    // The control period row is applied last, after every table row.
    apply(kControlPeriodRule, newBytes, oldBytes, changed, result.commands);
    // Any changed bit that no row claimed marks the result uncarried; identical bytes give no
    // commands and false.
    result.uncarried = (changed[0] | changed[1] | changed[2]) != 0;
    return result;
}

}  // namespace vessari

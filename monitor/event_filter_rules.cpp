// Filter masks and range texts.
#include "monitor/event_filter_rules.h"

#include <charconv>
#include <cstring>

namespace vessari {
namespace {

// Tests bit n of a 64-bit mask; each caller passes at most six bits of a byte (0..63), so the
// shift stays inside the mask.
bool maskBit(std::uint64_t mask, int n) {
    return (mask >> n & 1u) != 0;
}

// "%d" at the start of `item` (leading blanks and a sign are not in the allowed symbols anyway).
bool readNumber(std::string_view& item, long long& value, bool& tooLarge) {
    const char* first = item.data();
    const char* last = item.data() + item.size();
    int v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    // Only an item that does not start with a number fails, such as an empty one from "1,,2". A
    // leading '-' is read as a sign, so "-5" gives -5, which the caller rejects as out of bounds.
    if (ec == std::errc::invalid_argument) return false;
    tooLarge = ec == std::errc::result_out_of_range;
    // The digits that overflowed an int are skipped and `value` is left unset; the caller reports
    // out of bounds from `tooLarge` before it reads the value.
    if (tooLarge) {
        // Skip the digits that did not fit.
        const char* p = first;
        while (p < last && *p >= '0' && *p <= '9') ++p;
        item.remove_prefix(static_cast<std::size_t>(p - first));
        return true;
    }
    value = v;
    item.remove_prefix(static_cast<std::size_t>(end - first));
    return true;
}

}  // namespace

// AddressMask[0] holds bits 0..7, so filling from byte 7 down puts each byte in its place:
// AddressMask[0] = 0x01 with the rest zero gives 1, which passes address 0 only.
std::uint64_t addressMask(const ProgramSettings& s) {
    std::uint64_t mask = 0;
    for (int i = 7; i >= 0; --i) mask = mask << 8 | s.AddressMask[i];
    return mask;
}

// Inverse of addressMask: byte i takes bits 8i..8i+7.
void setAddressMask(ProgramSettings& s, std::uint64_t mask) {
    for (int i = 0; i < 8; ++i) s.AddressMask[i] = static_cast<std::uint8_t>(mask >> (8 * i));
}

bool PassesFilter(const LogEvent& line, const ProgramSettings& s) {
    // All four masks must pass. The group and expander are the high nibbles of bytes 0 and 4, the
    // address is the low six bits of byte 1, and the parameter is the low nibble of byte 2, so 16
    // becomes 0.
    return maskBit(s.EventGroupMask, line[0] >> 4) && maskBit(s.ExpanderMask, line[4] >> 4) &&
           maskBit(addressMask(s), line[1] & 0x3F) && maskBit(s.PartitionMask, line[2] & 0x0F);
}

RangeParse CheckRangeSymbols(std::string_view text) {
    RangeParse r;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= '0' && c <= '9') || c == ',' || c == '-') continue;
        r.error = RangeParse::Error::Symbol;
        // The whole character: a lead byte of UTF-8 says how many bytes it has.
        const auto lead = static_cast<unsigned char>(c);
        // The lead byte gives the character's length, so "é" (lead 0xC3) is reported with both of
        // its bytes; substr stops at the text's end if the character is cut short.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        r.symbol = std::string(text.substr(i, length));
        return r;
    }
    return r;
}

RangeParse ParseRangeText(std::string_view text, int highest) {
    RangeParse r;
    std::size_t start = 0;
    // `<=` lets an empty text, or the empty item after a trailing comma, go through one pass,
    // where readNumber fails with NoNumber.
    while (start <= text.size()) {
        // With no further comma, find gives npos, and the clamp makes the item run to the text's
        // end.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string_view item = text.substr(start, comma - start);
        start = comma + 1;
        long long a = 0;
        long long b = 0;
        bool tooLarge = false;
        if (!readNumber(item, a, tooLarge)) {
            r.error = RangeParse::Error::NoNumber;
            return r;
        }
        bool twoNumbers = false;
        bool tooLargeB = false;
        // A '-' needs at least one character after it to start a second number; "5-" keeps only 5.
        if (!tooLarge && item.size() > 1 && item[0] == '-') {
            item.remove_prefix(1);
            twoNumbers = readNumber(item, b, tooLargeB);
        }
        if (tooLarge || tooLargeB || a < 0 || a > highest || (twoNumbers && (b < 0 || b > highest))) {
            r.error = RangeParse::Error::OutOfBounds;
            return r;
        }
        if (!twoNumbers) b = a;
        // "5-7" sets bits 5, 6 and 7 (0xE0), and a single number sets just its own bit; with a > b
        // the loop never runs.
        for (long long v = a; v <= b; ++v) r.mask |= std::uint64_t{1} << v;
        if (comma >= text.size()) break;
    }
    return r;
}

}  // namespace vessari

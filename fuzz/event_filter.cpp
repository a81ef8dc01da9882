// The range texts of the event filter ("1,3,5-12") as its OK checks them. A text that parses gives the
// mask of its pieces together, and a mask written as such a text parses back to itself.
#include <string>

#include "fuzz/fuzz_support.h"
#include "monitor/event_filter_rules.h"

using namespace vessari;

namespace {

// Writes a mask as comma-separated runs: a lone bit as its number, two or more adjacent bits as
// "a-b". Bits above `highest` are never visited. Example: bits 0, 2, 3, 4, 5 with highest 15 give
// "0,2-5". After a run, `a` jumps to its end and the loop's step moves past it.
std::string rangeText(std::uint64_t mask, int highest) {
    std::string text;
    for (int a = 0; a <= highest; ++a) {
        if (!((mask >> a) & 1u)) continue;
        int b = a;
        while (b < highest && ((mask >> (b + 1)) & 1u)) ++b;
        if (!text.empty()) text += ',';
        text += std::to_string(a);
        if (b > a) text += '-' + std::to_string(b);
        a = b;
    }
    return text;
}

}  // namespace

std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    return {bytesOf("0,2-5"), bytesOf("1,3,5-12,16"), bytesOf("0-63"),
            bytesOf("12-3"),  bytesOf("7,x"),         bytesOf("99999999999")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Text with a symbol the range syntax refuses is dropped before parsing.
    if (CheckRangeSymbols(text).error != RangeParse::Error::None) return 0;
    // The same text is parsed against three highest numbers; for 63 the bit check is skipped,
    // since shifting a 64-bit mask by 64 is undefined.
    for (int highest : {15, 16, 63}) {
        const RangeParse parsed = ParseRangeText(text, highest);
        if (parsed.error != RangeParse::Error::None) continue;
        fuzz::require(highest == 63 || parsed.mask >> (highest + 1) == 0, "no bit above the highest number");
        std::uint64_t pieces = 0;
        // Splits the text at every comma, including empty pieces before a leading or after a
        // trailing comma; `from` may reach the text's end, so a trailing comma yields an empty
        // last piece. Pieces that fail to parse add nothing.
        for (std::size_t from = 0; from <= text.size();) {
            const std::size_t comma = std::min(text.find(',', from), text.size());
            const RangeParse one = ParseRangeText(text.substr(from, comma - from), highest);
            if (one.error == RangeParse::Error::None) pieces |= one.mask;
            from = comma + 1;
        }
        fuzz::require(pieces == parsed.mask, "a text's mask is its pieces' masks together");
        const RangeParse again = ParseRangeText(rangeText(parsed.mask, highest), highest);
        // An empty mask is exempt, because rangeText writes it as an empty text.
        fuzz::require(
            parsed.mask == 0 || (again.error == RangeParse::Error::None && again.mask == parsed.mask),
            "a mask written as a range text parses back to itself");
    }
    return 0;
}

// The list filter's masks and the range texts of the event filter.
#include <gtest/gtest.h>

#include "monitor/event_filter_rules.h"

namespace vessari {
namespace {

// Partition p is checked against bit p mod 16. With mask 0x0003, partition 1 passes on bit 1,
// partition 2 fails on bit 2, and partition 16 passes on bit 0.
TEST(PassesFilter, EachMaskDecides) {
    ProgramSettings s{};
    ResetProgramSettings(s);
    s.PartitionMask = 0x0003;
    const LogEvent partition1{0x10, 0x85, 1, 1, 0x00, 0, 0, 0};
    const LogEvent partition2{0x10, 0x85, 2, 1, 0x00, 0, 0, 0};
    const LogEvent partition16{0x10, 0x85, 16, 1, 0x00, 0, 0, 0};
    EXPECT_TRUE(PassesFilter(partition1, s));
    EXPECT_FALSE(PassesFilter(partition2, s));
    EXPECT_TRUE(PassesFilter(partition16, s));  // bit 0
    // Clearing only bit 0 of the expander mask rejects the event, so its expander is checked at
    // bit 0; the mask is then restored to isolate the next check.
    s.ExpanderMask = 0xFFFE;
    EXPECT_FALSE(PassesFilter(partition1, s));
    s.ExpanderMask = 0xFFFF;
    // Clearing only bit 5 of the address mask rejects the event, so its 0x85 address byte is
    // checked at bit 5.
    setAddressMask(s, ~(std::uint64_t{1} << 5));
    EXPECT_FALSE(PassesFilter(partition1, s));
    setAddressMask(s, ~std::uint64_t{0});
    // Clearing only bit 1 of the group mask rejects the event, so code 0x10 belongs to group bit
    // 1.
    s.EventGroupMask = static_cast<std::uint16_t>(~0x0002u);
    EXPECT_FALSE(PassesFilter(partition1, s));
}

TEST(RangeText, MasksAndErrors) {
    using E = RangeParse::Error;
    struct Case {
        const char* text;
        int highest;
        E error;
        std::uint64_t mask;
    };
    // "5-12" sets bits 5 through 12 (0x1FE0), and adding 1 and 3 gives 0x1FEA. A reversed range
    // sets nothing, and "5-" sets only bit 5. A number above highest is OutOfBounds, while bits
    // parsed before an error are kept, as in "1,,2" keeping 0x2.
    const Case cases[] = {
        {"1,3,5-12", 15, E::None, 0x1FEA},
        {"5-3", 15, E::None, 0},
        {"7", 15, E::None, 0x80},
        {"5-", 15, E::None, 0x20},
        {"16", 15, E::OutOfBounds, 0},
        {"1,99999999999", 15, E::OutOfBounds, 0x2},
        {"40-63", 63, E::None, 0xFFFFFF0000000000ull},
        {"0-64", 63, E::OutOfBounds, 0},
        {"", 15, E::NoNumber, 0},
        {"1,,2", 15, E::NoNumber, 0x2},
        {"-3", 15, E::OutOfBounds, 0},
    };
    for (const auto& c : cases) {
        const RangeParse r = ParseRangeText(c.text, c.highest);
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_EQ(r.mask, c.mask) << c.text;
    }
    const RangeParse symbol = CheckRangeSymbols("1,3a");
    EXPECT_EQ(symbol.error, E::Symbol);
    EXPECT_EQ(symbol.symbol, "a");
    // A multi-byte UTF-8 character is reported whole as the offending symbol, not as a single byte
    // of it.
    for (const char* text : {"1,Ж", "1,€", "1,😀"}) {
        const RangeParse whole = CheckRangeSymbols(text);
        EXPECT_EQ(whole.error, E::Symbol) << text;
        EXPECT_EQ(whole.symbol, std::string(text).substr(2)) << text;
    }
    EXPECT_EQ(CheckRangeSymbols("1,3-5").error, E::None);
}

}  // namespace
}  // namespace vessari

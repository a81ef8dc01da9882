// Wavrek's setting values: the switch bits, the period's range, the code digits, the port argument.
#include <gtest/gtest.h>

#include "utilities/analyzer/analyzer_settings.h"
#include "utilities/analyzer/channel_colours.h"

namespace vessari {
namespace {

// Unpacking 0xC1 and 0x10 ticks only channels 1 and 13 and sets both switches; packing gives the
// same bytes back.
TEST(AnalyzerSettingsTest, ChanelBitsTickChannelsAndSwitches) {
    AnalyzerSwitches s;
    unpackChanel1(0xC1, s);
    unpackChanel2(0x10, s);
    for (int n = 1; n <= 13; ++n)
        EXPECT_EQ(s.channels[static_cast<std::size_t>(n - 1)], n == 1 || n == 13) << n;
    EXPECT_TRUE(s.defaultCode);
    EXPECT_TRUE(s.polling);
    EXPECT_EQ(packChanel1(s), 0xC1u);
    EXPECT_EQ(packChanel2(s), 0x10u);
    // The second byte's bits are not in channel order: channel 13 takes 0x10, between channel 9's
    // 0x04 and channel 10's 0x20.
    const std::vector<std::pair<int, std::uint32_t>> chanel2 = {{7, 0x01},  {8, 0x02},  {9, 0x04}, {10, 0x20},
                                                                {11, 0x40}, {12, 0x80}, {13, 0x10}};
    for (const auto& [n, bit] : chanel2) {
        AnalyzerSwitches one;
        one.channels[static_cast<std::size_t>(n - 1)] = true;
        EXPECT_EQ(packChanel2(one), bit) << n;
    }
    // Bit 0x08 belongs to no channel, so it is lost on the way through and packs back to 0.
    AnalyzerSwitches unused;
    unpackChanel2(0x08, unused);
    EXPECT_EQ(packChanel2(unused), 0u);
}

TEST(AnalyzerSettingsTest, ScaleCodeDigitsAndColours) {
    EXPECT_EQ(clampScale(1), 2);
    EXPECT_EQ(clampScale(7), 7);
    EXPECT_EQ(clampScale(11), 10);
    // The low byte's digits come first: 0x3412 gives 12 then 34.
    EXPECT_EQ(codeDigits(0x3412), "1234");
    EXPECT_EQ(codeDigits(0x2547), "4725");
    // Indexes are channel numbers less one, so index 5 is channel 6.
    const Rgb orange = rgbOfColour(kChannelColours[5]);
    EXPECT_EQ(orange.red, 255);
    EXPECT_EQ(orange.green, 128);
    EXPECT_EQ(orange.blue, 0);
    EXPECT_EQ(rgbOfColour(kChannelColours[3]).blue, 255);  // channel 4 is blue
}

TEST(AnalyzerSettingsTest, PortArgument) {
    using Args = std::vector<std::string>;
    // A dash marks the port in any argument; only a COM prefix is upper-cased, and a bare dash or
    // an undashed name gives none.
    const std::vector<std::pair<Args, std::optional<std::string>>> cases = {
        {{"-COM3"}, "COM3"},      {{"-com5"}, "COM5"}, {{"-Com12"}, "COM12"},    {{"-ttyUSB0"}, "ttyUSB0"},
        {{"x", "-COM9"}, "COM9"}, {{}, std::nullopt},  {{"COM3"}, std::nullopt}, {{"-"}, std::nullopt},
    };
    for (const auto& [args, port] : cases)
        EXPECT_EQ(portFromArguments(args), port) << (args.empty() ? "" : args[0]);
}

}  // namespace
}  // namespace vessari

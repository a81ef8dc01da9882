// Framing the voice device's requests out of the bytes of its line.
#include <gtest/gtest.h>

#include "sim/voice_request_decoder.h"

namespace vessari::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(VoiceRequestDecoder, FramesEachKindAndSkipsGarbage) {
    VoiceRequestDecoder decoder;
    Bytes block(263, 0x11);
    block[0] = 0xD7;
    block[1] = 0x03;
    block[2] = 0x8A;
    Bytes line = {0x00, 0x42, 0xE5, 0x01, 0xE4, 0x7D, 0x00, 0x12, 0x6F, 0xD7, 0x04, 0x03, 0, 0, 0, 8, 0xD8};
    line.insert(line.end(), block.begin(), block.end());
    // in pieces, as a line delivers them
    auto first = decoder.feed(std::span(line).first(12));
    auto rest = decoder.feed(std::span(line).subspan(12));
    first.insert(first.end(), rest.begin(), rest.end());
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].kind, VoiceRequest::Kind::Short);
    EXPECT_EQ(first[0].raw, (Bytes{0xE5, 0x01, 0xE4}));
    EXPECT_EQ(first[1].kind, VoiceRequest::Kind::Version);
    EXPECT_EQ(first[2].raw, (Bytes{0xD7, 0x04, 0x03, 0, 0, 0, 8, 0xD8}));
    EXPECT_TRUE(first[2].checksumOk);
    EXPECT_EQ(first[3].raw.size(), 263u);  // its length byte says 3, its command says 256 bytes
    EXPECT_FALSE(first[3].checksumOk);
}

}  // namespace
}  // namespace vessari::sim

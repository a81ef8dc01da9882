// Request frames out of raw bytes, with resynchronisation on garbage, and answer frames.
#include <gtest/gtest.h>

#include <vector>

#include "sim/request_decoder.h"
#include "sim/request_frame.h"
#include "tests/sim/session_frames.h"

namespace vessari::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

using test::kPollFrame;

// Each case gives parseRequest one buffer and checks the kind and the bytes consumed. Every
// checksum here is the XOR of the bytes before it: for the poll, DA^03^00^00^00^01 = D8. The wrong
// one, D9, differs only in that byte.
TEST(ParseRequest, CasesAtTheFrontOfTheBuffer) {
    struct Case {
        const char* name;
        Bytes bytes;
        ParseKind kind;
        std::size_t consumed;
        Bytes data;
    };
    const Case cases[] = {
        {"empty", {}, ParseKind::NeedMore, 0, {}},
        {"poll", kPollFrame, ParseKind::Frame, 7, {0x00, 0x00, 0x00, 0x01}},
        {"poll and more",
         {0xDA, 0x03, 0x00, 0x00, 0x00, 0x01, 0xD8, 0xDA},
         ParseKind::Frame,
         7,
         {0x00, 0x00, 0x00, 0x01}},
        {"end session", {0xDA, 0x00, 0x06, 0xDC}, ParseKind::Frame, 4, {0x06}},
        {"keypad header", {0xE5, 0x00, 0x01, 0xE4}, ParseKind::Frame, 4, {0x01}},
        {"header only", {0xDA}, ParseKind::NeedMore, 0, {}},
        {"cut short", {0xDA, 0x03, 0x00, 0x00, 0x00, 0x01}, ParseKind::NeedMore, 0, {}},
        {"wrong checksum",
         {0xDA, 0x03, 0x00, 0x00, 0x00, 0x01, 0xD9},
         ParseKind::BadChecksum,
         7,
         {0x00, 0x00, 0x00, 0x01}},
        {"garbage up to a header", {0x00, 0x11, 0xAD, 0xDA, 0x03}, ParseKind::Garbage, 3, {}},
        {"garbage only", {0x01, 0x02, 0x03}, ParseKind::Garbage, 3, {}},
    };
    for (const auto& c : cases) {
        const ParseResult r = parseRequest(c.bytes);
        EXPECT_EQ(r.kind, c.kind) << c.name;
        EXPECT_EQ(r.consumed, c.consumed) << c.name;
        // Only a frame or a bad-checksum frame carries data and raw bytes. Raw must equal the
        // consumed prefix, so a bad checksum still consumes the whole seven-byte frame.
        if (c.kind == ParseKind::Frame || c.kind == ParseKind::BadChecksum) {
            EXPECT_EQ(r.frame.data, c.data) << c.name;
            EXPECT_EQ(r.frame.raw, Bytes(c.bytes.begin(), c.bytes.begin() + static_cast<long>(c.consumed)))
                << c.name;
        }
    }
}

// The answer header is the request header with its nibbles swapped (DA to AD, E5 to 5E). The
// length byte is the data count less one, and the last byte is the XOR of the rest: AD^01^80^18 =
// 34.
TEST(EncodeAnswer, SwappedHeaderLengthStatusDataChecksum) {
    EXPECT_EQ(encodeAnswer(0xDA, Bytes{0x80, 0x18}), (Bytes{0xAD, 0x01, 0x80, 0x18, 0x34}));
    EXPECT_EQ(encodeAnswer(0xDA, Bytes{0x40}), (Bytes{0xAD, 0x00, 0x40, 0xED}));
    EXPECT_EQ(encodeAnswer(0xE5, Bytes{0x80}), (Bytes{0x5E, 0x00, 0x80, 0xDE}));
}

// The 0x55 is dropped while DA 03 00 waits as a partial frame. The second chunk completes the
// poll, skips FF 00, yields DA 00 06 DC and leaves the last DA pending.
TEST(RequestDecoder, FramesSplitAcrossChunksAndGarbageBetween) {
    RequestDecoder decoder;
    EXPECT_TRUE(decoder.feed(Bytes{0x55, 0xDA, 0x03, 0x00}).empty());
    EXPECT_TRUE(decoder.hasPartial());
    const auto frames = decoder.feed(Bytes{0x00, 0x00, 0x01, 0xD8, 0xFF, 0x00, 0xDA, 0x00, 0x06, 0xDC, 0xDA});
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].frame.raw, kPollFrame);
    EXPECT_TRUE(frames[0].checksumOk);
    EXPECT_EQ(frames[1].frame.data, Bytes{0x06});
    EXPECT_TRUE(decoder.hasPartial());
}

TEST(RequestDecoder, ResetDropsAFrameNeverFinished) {
    RequestDecoder decoder;
    EXPECT_TRUE(decoder.feed(Bytes{0xDA, 0x40, 0x01}).empty());  // claims 65 data bytes
    // After reset the poll in the next chunk is found whole, with nothing left pending.
    decoder.reset();
    const auto frames = decoder.feed(kPollFrame);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].frame.raw, kPollFrame);
    EXPECT_FALSE(decoder.hasPartial());
}

TEST(RequestDecoder, WrongChecksumIsReportedNotDropped) {
    RequestDecoder decoder;
    // The first frame's checksum 00 is wrong, since DA^00^06 is DC. It still comes out, flagged,
    // and the identical frame after it reads as correct.
    const auto frames = decoder.feed(Bytes{0xDA, 0x00, 0x06, 0x00, 0xDA, 0x00, 0x06, 0xDC});
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_FALSE(frames[0].checksumOk);
    EXPECT_TRUE(frames[1].checksumOk);
}

}  // namespace
}  // namespace vessari::sim

// The system file container against its documented header and zlib's own functions.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/files/sts_archive.h"
#include "core/model/model_defaults.h"

namespace vessari {
namespace {

// Builds a new model with NewSystemModel from a fixed seed of 77 and returns its object bytes,
// sizeof(SystemModel) of them, padding included. The last test compares a loaded payload with the
// bytes of a second call, so these tests rely on two calls giving equal images.
std::vector<std::uint8_t> newModelBytes() {
    auto m = std::make_unique<SystemModel>();
    MonitorState monitor;
    CRandomSequence rnd(77);
    NewSystemModel(*m, rnd, 0xBAD8, monitor);
    const auto* b = reinterpret_cast<const std::uint8_t*>(m.get());
    return {b, b + sizeof(SystemModel)};
}

// Checks four things: the first 8 bytes are fixed, bytes 8 to 11 hold the Adler-32 of everything
// after byte 12, the stream inflates back to the model, and the stream equals what zlib's compress
// produces.
TEST(StsArchive, StoredNewSystemHasTheDocumentedHeaderAndInflatesToTheModel) {
    const auto model = newModelBytes();
    const auto file = StsArchive::Store(model, BuildStsKey());
    // Twelve header bytes come before the stream, so a file of 12 bytes or fewer has no stream to
    // check.
    ASSERT_GT(file.size(), 12u);
    // "sts", mode 1, length 492,120 = 0x00078258 little-endian.
    const std::uint8_t header[8] = {'s', 't', 's', 0x01, 0x58, 0x82, 0x07, 0x00};
    EXPECT_EQ(std::memcmp(file.data(), header, 8), 0);
    // The checksum starts from adler32's initial value and covers only the stream after the
    // 12-byte header, never the header itself.
    const uLong checksum =
        adler32(adler32(0L, Z_NULL, 0), file.data() + 12, static_cast<uInt>(file.size() - 12));
    // Bytes 8 to 11 are read low byte first. The top byte is widened to uLong before the 24-bit
    // shift so that it cannot reach int's sign bit.
    EXPECT_EQ(file[8] | file[9] << 8 | file[10] << 16 | static_cast<uLong>(file[11]) << 24, checksum);

    // The buffer is 16 bytes larger than the model, so a stream a little too long shows up as a
    // wrong length instead of only a failed call.
    std::vector<std::uint8_t> inflated(sizeof(SystemModel) + 16);
    uLongf length = inflated.size();
    ASSERT_EQ(uncompress(inflated.data(), &length, file.data() + 12, static_cast<uLong>(file.size() - 12)),
              Z_OK);
    ASSERT_EQ(length, sizeof(SystemModel));
    EXPECT_EQ(std::memcmp(inflated.data(), model.data(), length), 0);
    // The stream is zlib's compress at the default level, byte for byte.
    std::vector<std::uint8_t> expected(compressBound(static_cast<uLong>(model.size())));
    uLongf expectedLength = expected.size();
    ASSERT_EQ(compress(expected.data(), &expectedLength, model.data(), static_cast<uLong>(model.size())),
              Z_OK);
    ASSERT_EQ(file.size() - 12, expectedLength);
    EXPECT_EQ(std::memcmp(file.data() + 12, expected.data(), expectedLength), 0);
}

// Load handles both kinds of image. A stored container comes back with container set, and the
// model's bytes given with no container come back unchanged with container clear. An empty key is
// used in both cases.
TEST(StsArchive, LoadRoundTripsAndTakesRawImagesAsThePayload) {
    const auto model = newModelBytes();
    const auto loaded = StsArchive::Load(StsArchive::Store(model, ""), "");
    EXPECT_EQ(loaded.error, StsError::None);
    EXPECT_TRUE(loaded.container);
    EXPECT_EQ(loaded.payload, model);

    const auto raw = StsArchive::Load(model, "");
    EXPECT_EQ(raw.error, StsError::None);
    EXPECT_FALSE(raw.container);
    EXPECT_EQ(raw.payload, model);
}

// Each damaged image must give its own error and an empty payload. Partial data is never handed
// back.
TEST(StsArchive, DamagedContainers) {
    const auto good = StsArchive::Store(newModelBytes(), "");
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        StsError error;
    };
    auto flipped = good;
    // One bit is flipped inside the stream while the header stays intact, so the stream no longer
    // agrees with the stored checksum.
    flipped[100] ^= 0x01;
    auto tooLong = good;
    // Only the length word changes, so the stream and its checksum are still valid and
    // LengthTooLarge can come only from the length check.
    tooLong[4] = 0x01, tooLong[5] = 0x00, tooLong[6] = 0x10, tooLong[7] = 0x00;  // 1,048,577
    auto scrambled = flipped;
    // Mode 3 is set on an image whose checksum already fails, and this is expected as
    // ChecksumMode3 rather than plain Damaged.
    scrambled[3] = 3;
    // A stream whose checksum matches but that is not zlib data.
    std::vector<std::uint8_t> garbage = {'s', 't', 's', 1, 0x58, 0x82, 0x07, 0x00, 0, 0, 0, 0, 1, 2, 3, 4, 5};
    // The real Adler-32 of the five bytes after the header goes little-endian into bytes 8 to 11.
    // The checksum then passes, and only inflating can reject the image.
    const uLong a = adler32(adler32(0L, Z_NULL, 0), garbage.data() + 12, 5);
    for (int i = 0; i < 4; ++i)
        garbage[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(a >> (8 * i));
    const Case cases[] = {
        {"short header", {'s', 't', 's', 1, 0x10}, StsError::Damaged},
        {"flipped stream byte", flipped, StsError::Damaged},
        {"length above the limit", tooLong, StsError::LengthTooLarge},
        {"scrambled mode", scrambled, StsError::ChecksumMode3},
        {"not a zlib stream", garbage, StsError::Damaged},
    };
    for (const auto& c : cases) {
        const auto loaded = StsArchive::Load(c.image, "");
        EXPECT_EQ(loaded.error, c.error) << c.name;
        EXPECT_TRUE(loaded.payload.empty()) << c.name;
    }
}

// A container of "ABCDEF" in one stored deflate block, its header announcing `length` bytes.
std::vector<std::uint8_t> abcdefContainer(std::uint8_t length) {
    // Only byte 4 varies: it is the low byte of the announced length, and bytes 5 to 7 stay zero,
    // so the length runs from 0 to 255.
    return {'s',  't',  's',  0x01, length, 0x00, 0x00, 0x00, 0x28, 0x05, 0x0F, 0x2D, 0x78, 0x01, 0x01,
            0x06, 0x00, 0xF9, 0xFF, 0x41,   0x42, 0x43, 0x44, 0x45, 0x46, 0x05, 0x7E, 0x01, 0x96};
}

// The same stream cut off after "AB", with the checksum of what is left.
std::vector<std::uint8_t> cutContainer(std::uint8_t length) {
    // As above, only byte 4 of the announced length varies. The stream itself ends early.
    return {'s',  't',  's',  0x01, length, 0x00, 0x00, 0x00, 0xFC, 0x02, 0x19,
            0x0C, 0x78, 0x01, 0x01, 0x06,   0x00, 0xF9, 0xFF, 0x41, 0x42};
}

// The announced length caps the payload. Announcing 4 gives ABCD, while announcing 9 over a 6-byte
// stream gives only ABCDEF. A stream cut after AB passes with length 2 and is Damaged with length
// 6. An image not starting with sts is taken whole, whatever bytes 4 to 7 hold.
TEST(StsArchive, HeaderLengthBoundsThePayloadAndRawImagesAreNeverContainers) {
    std::vector<std::uint8_t> rawWithBigWord(40, 0x30);
    // The first bytes are 0x30, not 's','t','s'. Read as a container, bytes 4 to 7 would announce
    // 0xFFFFFFFF; the image must instead come back whole, with no LengthTooLarge.
    rawWithBigWord[4] = rawWithBigWord[5] = rawWithBigWord[6] = rawWithBigWord[7] = 0xFF;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        StsError error;
        bool container;
        std::string payload;
    };
    const Case cases[] = {
        {"length as the stream", abcdefContainer(6), StsError::None, true, "ABCDEF"},
        {"length below the stream", abcdefContainer(4), StsError::None, true, "ABCD"},
        {"length zero", abcdefContainer(0), StsError::None, true, ""},
        {"length above the stream", abcdefContainer(9), StsError::None, true, "ABCDEF"},
        {"cut stream, length within it", cutContainer(2), StsError::None, true, "AB"},
        {"cut stream, length beyond it", cutContainer(6), StsError::Damaged, true, ""},
        {"raw image with a large word where a length would be", rawWithBigWord, StsError::None, false,
         std::string(rawWithBigWord.begin(), rawWithBigWord.end())},
        {"empty image", {}, StsError::None, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto loaded = StsArchive::Load(c.image, "");
        EXPECT_EQ(loaded.error, c.error);
        EXPECT_EQ(loaded.container, c.container);
        // Payloads are compared as strings so a failure prints readable text.
        EXPECT_EQ(std::string(loaded.payload.begin(), loaded.payload.end()), c.payload);
    }
}

// The combined key is the XOR of all its characters, applied to each byte: 0x0F^0x30 = 0x3F, so
// 0x00 becomes 0x3F, 0xFF becomes 0xC0 and 0x5A becomes 0x65. An empty key leaves the bytes alone
// and returns false.
TEST(StsArchive, KeyIsEmptyAndScramblingIsAnXorWithEveryKeyCharacter) {
    EXPECT_EQ(BuildStsKey(), "");
    std::vector<std::uint8_t> bytes = {0x00, 0xFF, 0x5A};
    EXPECT_FALSE(StsArchive::XorWithKey(bytes, ""));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x00, 0xFF, 0x5A}));
    EXPECT_TRUE(StsArchive::XorWithKey(bytes, "\x0F\x30"));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x3F, 0xC0, 0x65}));
    // A non-empty key makes Store write mode 3 in byte 3. Loading with the same key gives back the
    // model's bytes.
    const auto stored = StsArchive::Store(newModelBytes(), "\x0F\x30");
    EXPECT_EQ(stored[3], 3);
    EXPECT_EQ(StsArchive::Load(stored, "\x0F\x30").payload, newModelBytes());
}

}  // namespace
}  // namespace vessari

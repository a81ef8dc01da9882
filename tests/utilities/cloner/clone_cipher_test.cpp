// The clone cipher, its block chaining, the image checksum, the key setting and the blank template.
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "utilities/cloner/blank_template.h"
#include "utilities/cloner/clone_cipher.h"
#include "utilities/cloner/clone_crc16.h"
#include "utilities/cloner/clone_image.h"
#include "utilities/cloner/clone_key.h"

namespace vessari {
namespace {

using Block = std::array<std::uint8_t, kCloneBlockSize>;

// Byte i is seed + 37·i, cut to 8 bits, so positions and seeds give different bytes: seed 1 gives
// 0x01, 0x26, 0x4B, and byte 7 wraps to 260 − 256 = 0x04.
Block patternBlock(std::uint8_t seed) {
    Block b;
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(seed + 37 * i);
    return b;
}

TEST(CloneCipher, FirstSubBlockIsTheWordCipherOfThePublishedSixteenBitVector) {
    // 16-bit words, 16 rounds, 8 key bytes, with the usual start table: key 00..07, 00 01 02 03 -> 23 A8 D7
    // 2E.
    std::vector<std::uint16_t> table(2 * 16 + 2);
    // The 34-word start table begins at 0xB7E1, and each next word is 0x9E37 more, wrapping at 16
    // bits: the second word is 0xB7E1 + 0x9E37 = 0x15618, which is stored as 0x5618.
    std::uint16_t w = 0xB7E1;
    for (auto& t : table) {
        t = w;
        w = static_cast<std::uint16_t>(w + 0x9E37);
    }
    std::vector<std::uint16_t> S(table.size());
    // The four key words hold the key bytes 00..07 in pairs, low byte first, so 0x0100 stands for
    // 00 then 01.
    CloneKeySetup(S, table, {0x0100, 0x0302, 0x0504, 0x0706});
    // Only the first sub-block carries the vector's plain text 00 01 02 03; the other bytes stay
    // zero. Sub-block 0 does not depend on later ones (see the chaining test below), so they do
    // not affect the bytes checked here.
    Block block{};
    block[1] = 0x01;
    block[2] = 0x02;
    block[3] = 0x03;
    CloneEncrypt(block, S);
    // The cipher's 16-bit words come out low byte first, which gives the bytes 23 A8 D7 2E.
    EXPECT_EQ(block[0], 0x23);
    EXPECT_EQ(block[1], 0xA8);
    EXPECT_EQ(block[2], 0xD7);
    EXPECT_EQ(block[3], 0x2E);
}

TEST(CloneCipher, DecipheringGivesEveryBlockBack) {
    const auto S = CloneKeySetup(defaultCloneKey());
    // There are sixteen passes, changed = 0, 4, ..., 60, one per 4-byte sub-block. Each pass flips
    // the first byte of a different sub-block and uses its own seed.
    for (std::size_t changed = 0; changed < kCloneBlockSize; changed += 4) {
        Block plain = patternBlock(static_cast<std::uint8_t>(changed));
        plain[changed] ^= 0x5A;
        Block block = plain;
        CloneEncrypt(block, S);
        // The block must change before it is deciphered; otherwise an encrypt that did nothing
        // would pass the round trip.
        EXPECT_NE(block, plain);
        CloneDecrypt(block, S);
        EXPECT_EQ(block, plain) << "sub-block " << changed / 4;
    }
}

TEST(CloneCipher, OnePlainByteChangesItsSubBlockAndEveryLaterOne) {
    const auto S = CloneKeySetup(defaultCloneKey());
    // k picks the sub-block whose byte 2 gets its lowest bit flipped.
    for (std::size_t k = 0; k < 16; ++k) {
        Block a = patternBlock(1);
        Block b = a;
        b[4 * k + 2] ^= 0x01;
        CloneEncrypt(a, S);
        CloneEncrypt(b, S);
        for (std::size_t s = 0; s < 16; ++s) {
            const bool same = std::equal(a.begin() + 4 * s, a.begin() + 4 * s + 4, b.begin() + 4 * s);
            // The flip must reach its own sub-block and every later one, but no earlier one. For
            // example, k = 3 flips byte 14, so sub-blocks 0..2 stay equal and 3..15 differ.
            EXPECT_EQ(same, s < k) << "changed " << k << ", sub-block " << s;
        }
    }
}

TEST(CloneCipher, AnotherKeyGivesAnotherCipherText) {
    CloneKey other = defaultCloneKey();
    // Flipping only the lowest bit of the last key word must already change the cipher text of the
    // same plain block.
    other.key[3] ^= 0x0001;
    Block a = patternBlock(9);
    Block b = a;
    CloneEncrypt(a, CloneKeySetup(defaultCloneKey()));
    CloneEncrypt(b, CloneKeySetup(other));
    EXPECT_NE(a, b);
}

TEST(CloneImage, BlocksChainUpwardsAndComeBackFromTheTopDown) {
    const CloneKey& key = defaultCloneKey();
    CloneImage image;
    std::vector<Block> plain;
    // This stores 128 blocks in rising order, from 0x6000 to 0x7FC0. Each seed is the address over
    // 64, cut to 8 bits, so 0x6000 gives 0x180, which becomes 0x80.
    for (std::uint32_t a = 0x6000; a < 0x8000; a += 64) {
        plain.push_back(patternBlock(static_cast<std::uint8_t>(a >> 6)));
        image.storeBlock(a, plain.back(), key);
    }
    // a runs from 0x7FFF down to 0x6000 inclusive, and only multiples of 64 are checked. Blocks
    // therefore come back top first, and 0x7FC0 maps to plain[127].
    for (std::uint32_t a = 0x8000; a-- > 0x6000;) {
        if (a % 64) continue;
        EXPECT_EQ(image.plainBlock(a, key), plain[(a - 0x6000) / 64]) << std::hex << a;
    }
}

TEST(CloneImage, OnePlainByteOfABlockChangesEveryLaterBlock) {
    const CloneKey& key = defaultCloneKey();
    CloneImage a;
    CloneImage b;
    for (std::uint32_t addr = 0x6000; addr < 0x7000; addr += 64) {
        Block p = patternBlock(static_cast<std::uint8_t>(addr >> 6));
        a.storeBlock(addr, p, key);
        // 0x6400 is block 16 ((0x6400 − 0x6000) / 64), so blocks 0..15 of both images must match
        // and every block from 16 up must differ.
        if (addr == 0x6400) p[63] ^= 0x80;  // the last byte: only the chaining carries it on
        b.storeBlock(addr, p, key);
    }
    for (std::size_t block = 0; block < 64; ++block) {
        // bytes() is indexed from 0x6000, so block n starts at byte 64·n.
        const auto o = static_cast<std::ptrdiff_t>(block * 64);
        const bool same =
            std::equal(a.bytes().begin() + o, a.bytes().begin() + o + 64, b.bytes().begin() + o);
        EXPECT_EQ(same, block < 16) << "block " << block;
    }
}

TEST(CloneImage, RefusesAddressesOutsideTheImage) {
    CloneImage image;
    const Block p{};
    // 0x5FC0 lies below the first block and 0x8000 lies past the last, 0x7FC0. The read at 0x6010
    // fails because that address is not on a 64-byte boundary.
    EXPECT_THROW(image.storeBlock(0x5FC0, p, defaultCloneKey()), std::out_of_range);
    EXPECT_THROW(image.storeBlock(0x8000, p, defaultCloneKey()), std::out_of_range);
    EXPECT_THROW(image.plainBlock(0x6010, defaultCloneKey()), std::out_of_range);
}

// The image stage 1 makes of `memory` (indexed from 0x6000) up to `top`, enciphered with `key`.
CloneImage imageOf(const CloneMemory& memory, const CloneKey& key, std::uint32_t top = 0x8000) {
    CloneImage image;
    for (std::uint32_t a = 0x6000; a < top; a += 64) {
        Block plain;
        std::copy_n(memory.begin() + (a - 0x6000), 64, plain.begin());
        // The 56 blocks from 0x6800 up to 0x75C0 go into the image as 0xFF, whatever memory holds
        // there.
        if (a >= 0x6800 && a < 0x7600) plain.fill(0xFF);
        image.storeBlock(a, plain, key);
    }
    return image;
}

// Expanders hold their identity blocks in many forms, and stage 1 stores whatever they hold: the check
// of a loaded image looks only at what stage 1 itself puts in.
TEST(CloneImage, HoldsSettingsWhateverItsIdentityBlockAndShowsTheTopItWasReadTo) {
    const std::array<std::uint8_t, 8> identities[] = {
        {0x12, 0x34, 0x21, 0x00, 0x33, 0x00, 0x01, 0x03},  // programmed, first expander type
        {0x12, 0x34, 0x31, 0x00, 0xEE, 0x00, 0x01, 0x0F},  // router, channel 14
        {0x12, 0xAB, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08},  // a system code on a cleared expander
        {0x12, 0x34, 0x21, 0x00, 0x05, 0x00, 0x01, 0x0F},  // byte 4 a plain channel code
        {0x12, 0x34, 0x21, 0x00, 0x33, 0x00, 0x01, 0x0C},  // byte 7 bits 0 and 1 clear
        {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C},  // cleared by cloning
        {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08},  // cleared by the clearing
        {0xFF, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x04},
    };
    for (const auto& identity : identities) {
        CloneMemory memory = BuildBlankTemplate();
        std::copy(identity.begin(), identity.end(), memory.begin());
        // The tops are 0x78C0 (99 blocks), 0x7AC0 (107 blocks) and 0x8000 (all 128). Blocks from
        // the top up are never stored, and storedTop must report exactly that top.
        for (const std::uint32_t top : {0x78C0u, 0x7AC0u, 0x8000u}) {
            const CloneImage image = imageOf(memory, defaultCloneKey(), top);
            EXPECT_TRUE(image.holdsSettings(defaultCloneKey()))
                << std::hex << int(identity[4]) << " " << int(identity[7]) << " top " << top;
            EXPECT_EQ(image.storedTop(), top);
        }
    }
}

TEST(CloneImage, AnImageWithAnEmptyBlockBelowAStoredOneHasNoTop) {
    const CloneImage whole = imageOf(BuildBlankTemplate(), defaultCloneKey(), 0x7AC0);
    CloneMemory bytes = whole.bytes();
    // Offset 0x1000 is the block at 0x7000, below the top 0x7AC0. Zeroing it leaves a gap under
    // stored blocks, so no top can be given.
    std::fill_n(bytes.begin() + 0x1000, 64, 0x00);
    CloneImage gap;
    gap.assign(bytes);
    EXPECT_EQ(gap.storedTop(), std::nullopt);

    bytes = whole.bytes();
    bytes[0x1FFF] = 0x01;  // the last block, beyond the top
    CloneImage stray;
    stray.assign(bytes);
    EXPECT_EQ(stray.storedTop(), std::nullopt);

    // An image with no block stored reports the start address, 0x6000.
    EXPECT_EQ(CloneImage().storedTop(), 0x6000u);
}

TEST(CloneImage, AnImageOfAnotherKeyOrWithDataWhereNothingIsCopiedHoldsNoSettings) {
    CloneMemory memory = BuildBlankTemplate();
    memory[4] = 0x55;
    memory[7] = 0x0F;
    CloneKey other = defaultCloneKey();
    other.key[3] ^= 1;
    // An image is recognised only under the key it was enciphered with; the same image read with
    // the default key fails.
    EXPECT_TRUE(imageOf(memory, other).holdsSettings(other));
    EXPECT_FALSE(imageOf(memory, other).holdsSettings(defaultCloneKey()));

    CloneImage image = imageOf(memory, defaultCloneKey());
    // 0x75C0 is the last block that imageOf fills with 0xFF. Putting 0xFE in its last byte places
    // data where nothing is copied, and that alone makes the check fail.
    Block block = image.plainBlock(0x75C0, defaultCloneKey());
    block[63] = 0xFE;
    image.storeBlock(0x75C0, block, defaultCloneKey());
    EXPECT_FALSE(image.holdsSettings(defaultCloneKey()));
}

TEST(CloneCrc16, IsTheXmodemChecksum) {
    const std::string check = "123456789";
    // "123456789" is the standard check input for this checksum, and 0x31C3 is its known result.
    EXPECT_EQ(CloneCrc16({reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}), 0x31C3);
    // Empty input leaves the start value 0 unchanged.
    EXPECT_EQ(CloneCrc16({}), 0x0000);
}

TEST(CloneKeySetting, DefaultTextRoundTripsAndBadTextIsRefused) {
    const std::string text = formatCloneKey(defaultCloneKey());
    // The key text is 120 hex digits, two per byte, so 60 bytes.
    ASSERT_EQ(text.size(), 120u);
    // The start table's first word 0xB7E1 is stored low byte first.
    EXPECT_EQ(text.substr(0, 4), "E1B7");
    EXPECT_EQ(parseCloneKey(text), defaultCloneKey());

    std::string lower = text;
    // Parsing must accept lower-case digits as well as the upper case that formatCloneKey writes.
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(parseCloneKey(lower), defaultCloneKey());

    EXPECT_FALSE(parseCloneKey(""));
    // The text is refused when it is one digit short, has one digit too many, or has a non-hex
    // character at position 57.
    EXPECT_FALSE(parseCloneKey(text.substr(1)));
    EXPECT_FALSE(parseCloneKey(text + "0"));
    std::string bad = text;
    bad[57] = 'G';
    EXPECT_FALSE(parseCloneKey(bad));
}

TEST(BlankTemplate, HoldsTheClearedMemory) {
    const CloneMemory m = BuildBlankTemplate();
    // at() turns a device address into an offset from 0x6000.
    const auto at = [&](std::uint32_t a) { return m[a - 0x6000]; };
    struct Case {
        std::uint32_t address;
        std::uint8_t value;
    };
    const Case cases[] = {
        {0x6000, 0xFF}, {0x6001, 0x00}, {0x6007, 0x0C}, {0x6008, 0xFF}, {0x600F, 0x00},
        {0x61F8, 0xFF}, {0x61FF, 0x00}, {0x6200, 0xFF}, {0x65FF, 0xFF}, {0x6600, 0x00},
        {0x67A3, 0x00}, {0x67A4, 0x28}, {0x67A5, 0x0A}, {0x67A6, 0x00}, {0x67FF, 0x00},
        {0x6800, 0xFF}, {0x7B00, 0xFF}, {0x7B01, 0x00}, {0x7FFF, 0x00},
    };
    for (const auto& c : cases) EXPECT_EQ(at(c.address), c.value) << std::hex << c.address;
    int ffInDeviceArea = 0;
    // The range 0x6000..0x61FF holds 512 bytes, and exactly 64 of them must be 0xFF, counting
    // those at 0x6000, 0x6008 and 0x61F8 that the cases above check.
    for (std::uint32_t a = 0x6000; a < 0x6200; ++a) ffInDeviceArea += at(a) == 0xFF;
    EXPECT_EQ(ffInDeviceArea, 64);
}

}  // namespace
}  // namespace vessari

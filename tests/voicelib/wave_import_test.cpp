// Recordings of other rates and sample sizes become the library's 16 kHz 8-bit audio.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/voicelib/voice_bytes.h"
#include "voicelib/wave_import.h"

namespace vessari {
namespace {

using test::Bytes;

// A PCM WAVE file with a LIST chunk before its data, as recorders write them.
Bytes pcmWave(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, const Bytes& data) {
    Bytes b;
    test::putTag(b, "RIFF");
    // The RIFF size counts everything after itself: 4 for "WAVE", 24 for the fmt chunk (8 header +
    // 16 body), 14 for the LIST chunk (8 header + 5 bytes + 1 pad) and 8 for the data header, plus
    // the samples.
    test::put32(b, static_cast<std::uint32_t>(4 + 24 + 14 + 8 + data.size()));
    test::putTag(b, "WAVE");
    test::putTag(b, "fmt ");
    test::put32(b, 16);
    test::put16(b, 1);
    test::put16(b, channels);
    test::put32(b, rate);
    // Byte rate is rate × channels × bytes per sample, e.g. 32000 × 2 × 16 / 8 = 128000.
    test::put32(b, rate * channels * bits / 8);
    test::put16(b, static_cast<std::uint16_t>(channels * bits / 8));
    test::put16(b, bits);
    test::putTag(b, "LIST");
    // The declared size is 5 while six bytes follow, so the reader must skip the pad byte to find
    // "data".
    test::put32(b, 5);
    b.insert(b.end(), {'a', 'b', 'c', 'd', 'e', 0});  // odd size, padded
    test::putTag(b, "data");
    test::put32(b, static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST(WaveImport, SixteenBitStereoAt32kHzBecomesEightBitMonoAt16kHz) {
    Bytes data;
    for (int i = 0; i < 3200; ++i) {
        // Frames alternate between the two 16-bit extremes, with the same value on both channels.
        const std::int16_t left = i % 2 ? 32767 : -32768, right = left;
        test::put16(data, static_cast<std::uint16_t>(left));
        test::put16(data, static_cast<std::uint16_t>(right));
    }
    const auto recording = voice::readPcmWave(pcmWave(32000, 2, 16, data));
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->rate, 32000u);
    ASSERT_EQ(recording->samples.size(), 3200u);
    const auto audio = voice::toLibraryAudio(*recording);
    // 3200 frames at 32 kHz, halved to 16 kHz, give 1600 bytes.
    ASSERT_EQ(audio.size(), 1600u);
    EXPECT_EQ(audio[0], 1);  // every second sample: the negative peaks
    EXPECT_EQ(audio[1599], 1);
}

TEST(WaveImport, SilenceStaysSilenceAndOtherFilesAreRefused) {
    // One second of 8-bit midpoint samples (0x80) resamples to 16000 bytes that stay at 0x80.
    const auto recording = voice::readPcmWave(pcmWave(22050, 1, 8, Bytes(22050, 0x80)));
    ASSERT_TRUE(recording);
    const auto audio = voice::toLibraryAudio(*recording);
    EXPECT_EQ(audio.size(), 16000u);
    EXPECT_TRUE(std::all_of(audio.begin(), audio.end(), [](auto b) { return b == 0x80; }));
    EXPECT_FALSE(voice::readPcmWave(pcmWave(22050, 1, 24, Bytes(30, 0))));
    // Forty 'R' bytes lack the RIFF/WAVE tags and are refused.
    EXPECT_FALSE(voice::readPcmWave(Bytes(40, 'R')));
}

}  // namespace
}  // namespace vessari

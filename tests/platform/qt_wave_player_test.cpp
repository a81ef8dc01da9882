// Sounds from memory last their length, also without an audio output to hear them.
#include <gtest/gtest.h>

#include "platform/qt/qt_wave_player.h"
#include "platform/virtual_clock.h"
#include "tests/voicelib/voice_bytes.h"

namespace vessari {
namespace {

TEST(QtWavePlayer, ASilentSoundLastsItsLength) {
    VirtualClock clock;
    // Silent plays to no audio device, yet isPlaying still follows the virtual clock.
    QtWavePlayer player(clock, QtWavePlayer::Output::Silent);
    EXPECT_FALSE(player.isPlaying());
    const auto wave = test::concat(test::riffHeader("WAVE", 16000), test::Bytes(16000, 0x80));
    ASSERT_TRUE(player.playWave(wave));
    // The sound lasts one second of the virtual clock: it still plays after 999 ms and has ended
    // once the 1000th passes.
    clock.advance(999);
    EXPECT_TRUE(player.isPlaying());
    clock.advance(1);
    EXPECT_FALSE(player.isPlaying());

    ASSERT_TRUE(player.playWave(wave));
    // stop ends a sound at once, long before its second is up.
    player.stop();
    EXPECT_FALSE(player.isPlaying());
}

TEST(QtWavePlayer, RefusesWhatIsNoPcmWave) {
    VirtualClock clock;
    QtWavePlayer player(clock, QtWavePlayer::Output::Silent);
    // A RIFF form other than WAVE and twenty zero bytes are both refused, and neither leaves a
    // sound playing.
    EXPECT_FALSE(player.playWave(test::concat(test::riffHeader("MESS", 100), test::Bytes(100, 0x80))));
    EXPECT_FALSE(player.playWave(test::Bytes(20, 0)));
    EXPECT_FALSE(player.isPlaying());
}

}  // namespace
}  // namespace vessari

// The sound module's entry point: the programs load it on their first sound.
#include "platform/qt/sound_module/qt_sound_player.h"

extern "C" __attribute__((visibility("default"))) vessari::SoundPlayer* vessari_new_sound_player() {
    return new vessari::QtSoundPlayer;
}

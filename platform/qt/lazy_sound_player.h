// A sound player that loads the sound module on its first sound: the audio libraries stay out of the
// program's start-up.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/sound_player.h"

namespace vessari {

// The module's file name and the factory it exports.
inline constexpr const char* kSoundModuleName = "libvessari_sound.so";
inline constexpr const char* kSoundModuleFactory = "vessari_new_sound_player";

// Used on the GUI thread, like the player it loads.
class LazySoundPlayer final : public SoundPlayer {
public:
    // The module is looked for in `moduleDir` only (never on the library search path).
    explicit LazySoundPlayer(std::filesystem::path moduleDir);
    ~LazySoundPlayer() override;

    void play(const std::string& path) override;

    // False once loading failed; the failure is reported once on standard error.
    bool available();

private:
    void load();

    std::filesystem::path m_moduleDir;
    std::unique_ptr<SoundPlayer> m_player;
    bool m_tried = false;
};

}  // namespace vessari

// The alarm and fault sounds of new events.
#pragma once

#include <filesystem>

#include "platform/sound_player.h"

namespace vessari {

// Kind 1 plays "%salarm.wav", kind 2 "%sfault.wav" (program directory, else beside the executable);
// other kinds nothing.
void PlayEventSound(SoundPlayer& player, const std::filesystem::path& programDir,
                    const std::filesystem::path& executableDir, int kind);

}  // namespace vessari

// Choosing the sound file of an event.
#include "monitor/event_sound.h"

#include "monitor/monitor_page_link.h"

namespace vessari {

void PlayEventSound(SoundPlayer& player, const std::filesystem::path& programDir,
                    const std::filesystem::path& executableDir, int kind) {
    const char* name = kind == kSoundAlarm ? "alarm.wav" : kind == kSoundFault ? "fault.wav" : nullptr;
    if (!name) return;
    std::error_code ec;
    std::filesystem::path path = programDir / name;
    // The error code keeps the check from throwing. When the file is not in the program directory,
    // the path beside the executable is played whether or not it exists.
    if (!std::filesystem::is_regular_file(path, ec) && !executableDir.empty()) path = executableDir / name;
    player.play(path.string());
}

}  // namespace vessari

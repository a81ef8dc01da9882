// Loading the sound module on first use.
#include "platform/qt/lazy_sound_player.h"

#include <cstdio>

#include "platform/qt/qt_module.h"

namespace vessari {

// The constructor only stores the directory; nothing is loaded until the first play() or
// available().
LazySoundPlayer::LazySoundPlayer(std::filesystem::path moduleDir) : m_moduleDir(std::move(moduleDir)) {}

LazySoundPlayer::~LazySoundPlayer() = default;

// After a failed load every later play() does nothing, because available() tries to load only
// once.
void LazySoundPlayer::play(const std::string& path) {
    if (available()) m_player->play(path);
}

bool LazySoundPlayer::available() {
    if (!m_tried) {
        // The flag is set before load(), so a failing load is never retried and its message
        // reaches standard error only once.
        m_tried = true;
        load();
    }
    return m_player != nullptr;
}

void LazySoundPlayer::load() {
    std::string error;
    using Factory = SoundPlayer* (*)();
    auto factory = reinterpret_cast<Factory>(
        ResolveModuleSymbol(m_moduleDir, kSoundModuleName, kSoundModuleFactory, error));
    if (!factory) {
        std::fprintf(stderr, "Sounds are off: %s\n", error.c_str());
        return;
    }
    // The player now owns what the factory returns; a null result leaves available() false.
    m_player.reset(factory());
}

}  // namespace vessari

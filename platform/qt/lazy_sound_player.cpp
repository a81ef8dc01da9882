// Loading the sound module on first use.
#include "platform/qt/lazy_sound_player.h"

#include <QLibrary>

#include <cstdio>

namespace vessari {

LazySoundPlayer::LazySoundPlayer(std::filesystem::path moduleDir) : m_moduleDir(std::move(moduleDir)) {}

LazySoundPlayer::~LazySoundPlayer() {
    // The player's code lives in the module: destroy it before the library may go.
    m_player.reset();
}

void LazySoundPlayer::play(const std::string& path) {
    if (available()) m_player->play(path);
}

bool LazySoundPlayer::available() {
    if (!m_tried) {
        m_tried = true;
        if (!load()) m_library.reset();
    }
    return m_player != nullptr;
}

bool LazySoundPlayer::load() {
    if (!m_moduleDir.is_absolute()) {
        // A relative name would be looked up on the library path or from the working directory.
        std::fprintf(stderr, "Sounds are off: no program directory to load %s from\n", kSoundModuleName);
        return false;
    }
    const auto file = m_moduleDir / kSoundModuleName;
    m_library = std::make_unique<QLibrary>(QString::fromStdString(file.string()));
    using Factory = SoundPlayer* (*)();
    auto factory =
        m_library->load() ? reinterpret_cast<Factory>(m_library->resolve(kSoundModuleFactory)) : nullptr;
    if (!factory) {
        std::fprintf(stderr, "Sounds are off: %s\n", m_library->errorString().toLocal8Bit().constData());
        return false;
    }
    m_player.reset(factory());
    return m_player != nullptr;
}

}  // namespace vessari

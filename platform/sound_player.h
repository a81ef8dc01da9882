// Plays sound files of the programs.
#pragma once

#include <string>

namespace vessari {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts the file and returns at once; a missing or unreadable file plays nothing (no default sound).
    virtual void play(const std::string& path) = 0;
};

}  // namespace vessari

// Sound files played with Qt Multimedia.
#pragma once

#include <QObject>

#include <map>
#include <string>

#include "platform/sound_player.h"

class QSoundEffect;

namespace vessari {

// Used on the GUI thread. Each file is loaded once and kept for the next time.
class QtSoundPlayer final : public QObject, public SoundPlayer {
public:
    explicit QtSoundPlayer(QObject* parent = nullptr) : QObject(parent) {}
    void play(const std::string& path) override;

private:
    std::map<std::string, QSoundEffect*> m_effects;
};

}  // namespace vessari

// QSoundEffect playback.
#include "platform/qt/sound_module/qt_sound_player.h"

#include <QSoundEffect>
#include <QUrl>

#include <filesystem>

namespace vessari {

// Paths that are not regular files are ignored without any error.
void QtSoundPlayer::play(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    // An entry for a new path starts as null. Each path then gets one effect that is created once
    // and reused, and this player owns it as its QObject parent.
    QSoundEffect*& effect = m_effects[path];
    if (!effect) {
        effect = new QSoundEffect(this);
        effect->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    }
    effect->play();
}

}  // namespace vessari

// What the parts of CalvineRLib's window share: texts, messages, playback, dialogs and folders.
#pragma once

#include <filesystem>

#include "platform/desktop.h"
#include "platform/message_service.h"
#include "voicelib/ui/file_dialogs.h"
#include "voicelib/ui/playback.h"
#include "voicelib/voice_texts.h"

namespace vessari::voice {

struct VoiceContext {
    const VoiceTexts& texts;
    MessageService& messages;
    Playback& playback;
    FileDialogs& dialogs;
    Desktop& desktop;
    std::filesystem::path programDir;
    std::filesystem::path libraryRoot;
    // 0 to 4 on the construction page, 10 to 13 on the programming page.
    int hintStep = 0;

    QString text(int id) const { return QString::fromStdString(texts(id)); }
};

}  // namespace vessari::voice

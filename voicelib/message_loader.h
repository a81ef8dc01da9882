// Loading device-ready audio from a message, WAVE or bank file.
#pragma once

#include <filesystem>
#include <string>

#include "platform/message_service.h"
#include "voicelib/message_file.h"
#include "voicelib/voice_texts.h"

namespace vessari::voice {

// Fills `buffer` with the audio of `file` (for a bank: of its place named `name`), unscrambled, padded
// with silence to the device's length; the length, or -1 when the file is missing, cannot be opened or
// has the wrong format (the last reported with its message; the buffer then stays as it was).
long LoadMessageAudio(const std::filesystem::path& file, const std::string& name, AudioBuffer& buffer,
                      MessageService& messages, const VoiceTexts& texts);

// The audio of a bank file's place (0 to 2), found by its place whatever its name; the same results
// as LoadMessageAudio.
long LoadBankPlaceAudio(const std::filesystem::path& file, std::size_t place, AudioBuffer& buffer,
                        MessageService& messages, const VoiceTexts& texts);

// True for a name ending ".bnk" in any case.
bool isBankFile(const std::filesystem::path& file);

}  // namespace vessari::voice

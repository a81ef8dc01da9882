// Putting phrase files together: the saved message file, the playable buffer, and the conversions
// of library phrases and device messages into message files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "voicelib/message_file.h"

namespace vessari::voice {

// Each phrase leaves out its last bytes (the click of its recording's end).
constexpr std::size_t kPhraseTail = 100;

// The phrases that are accepted "MESS" files, in order, each whole (header and scrambled audio).
std::vector<std::vector<std::uint8_t>> readMessPhrases(const std::vector<std::filesystem::path>& files);

// The message file of the phrases with `pauseTenths` tenths of a second between them: the first
// phrase's header with the new lengths, then every phrase's audio, still scrambled, with scrambled
// silence for the pauses. None when there is no phrase.
std::optional<std::vector<std::uint8_t>> composeMessageFile(
    const std::vector<std::vector<std::uint8_t>>& phrases, int pauseTenths);

// The same message ready to play: unscrambled, real silence, a WAVE header.
std::optional<AudioBuffer> composePlayable(const std::vector<std::vector<std::uint8_t>>& phrases,
                                           int pauseTenths);

// A library phrase recorded as "WAVE" becomes "MESS" in place, its audio scrambled (left as it is when
// the data tag reads "DAT2"). False when the file is no accepted WAVE file or could not be rewritten.
bool convertPhraseFile(const std::filesystem::path& file);

// A message read from the device (unscrambled audio) as the bytes of a message file.
std::vector<std::uint8_t> deviceMessageFile(std::span<const std::uint8_t> audio);

}  // namespace vessari::voice

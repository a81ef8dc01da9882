// Mirrant's requests to an expander and the rules by which it accepts their answers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/model/access_code.h"
#include "utilities/cloner/clone_cipher.h"

namespace vessari::clone_frames {

using Frame = std::vector<std::uint8_t>;
using Block = std::array<std::uint8_t, kCloneBlockSize>;

Frame login(const AccessCode& code);
Frame readIdentity();
Frame readBlock(std::uint32_t address);
// `count` bytes (1 to 64) of settings memory from `address`.
Frame readBytes(std::uint32_t address, std::uint8_t count);
Frame writeBlock(std::uint32_t address, std::span<const std::uint8_t, kCloneBlockSize> data);
Frame codeChange(const AccessCode& oldCode, const AccessCode& newCode);
Frame endSession();
Frame restart();

enum class StatusAnswer { Accepted, WrongCode, NotAccepted };

// Answers of the login, the block write and the code change: 4 bytes or more, the first three XOR to
// the fourth, status 0x80 (0x40 is a wrong access code).
StatusAnswer statusAnswer(std::span<const std::uint8_t> answer);
// 5 bytes or more, status 0x80, the first four XOR to the fifth.
std::optional<std::uint8_t> identityAnswer(std::span<const std::uint8_t> answer);
// 68 bytes or more, status 0x81, all 68 XOR to 0.
std::optional<Block> blockAnswer(std::span<const std::uint8_t> answer);
// The answer to readBytes(..., count): status 0x8x, N saying exactly `count` bytes, the checksum right. An
// answer of another length is another request's.
std::optional<Frame> bytesAnswer(std::span<const std::uint8_t> answer, std::uint8_t count);
// Taken from the last 0xAD received, as a restarting expander may send other bytes first.
bool restartAnswer(std::span<const std::uint8_t> answer);

// Bytes no answer to a request whose answer carries `count` bytes after its status can be, by the link's
// rule of an answer's form (ExpanderAnswerInForm): another header, a count that is neither `count` nor 0, or
// for a read an accepted status alone (a refusal or a busy status alone any request may get). What came cut
// short, or nothing, is not such an answer.
bool outOfForm(std::span<const std::uint8_t> answer, std::uint8_t count);

}  // namespace vessari::clone_frames

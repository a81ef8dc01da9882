// Frame checksum and framing of the expander link.
#include "core/link/link_protocol.h"

namespace vessari {

std::uint8_t XorChecksum(const std::uint8_t* bytes, std::size_t count) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < count; ++i) x ^= bytes[i];
    return x;
}

std::optional<std::uint8_t> ExpanderAnswerDataN(std::span<const std::uint8_t> request) {
    // Header, n - 1, the command and its arguments: a memory read's count is the fourth data byte.
    if (request.size() < 3) return std::nullopt;
    const bool keypad = request[0] == LINK_HDR_KEYPAD;
    if (request[0] != LINK_HDR_EXPANDER && !keypad) return std::nullopt;
    const std::uint8_t command = request[2];
    if (command == EXP_CMD_READ_RAM || command == EXP_CMD_READ_ROM) {
        if (request[1] != 3 || request.size() < 6 || request[5] == 0 || request[5] > kMaxAnswerN)
            return std::nullopt;
        return request[5];
    }
    // A keypad is spoken to with the memory commands alone, answered as an expander answers them.
    if (command <= (keypad ? EXP_CMD_WRITE_ROM : EXP_CMD_LOG_EVENT)) return 0;
    return std::nullopt;
}

namespace {

bool answerInForm(std::uint8_t answerHeader, std::optional<std::uint8_t> dataN,
                  std::span<const std::uint8_t> answer) {
    if (answer.empty()) return true;
    if (answer[0] != answerHeader) return false;
    if (!dataN || answer.size() < 2 || answer[1] == *dataN) return true;
    // The status alone, or (to a read) the status and the bytes asked for: any other N is not this request's
    // answer, though it may be another's.
    if (answer[1] != 0) return false;
    // A read's status alone says why no bytes came; a sound one is the answer to a write.
    return *dataN == 0 || answer.size() < 3 || StatusNibble(answer[2]) != EXP_ST_OK;
}

}  // namespace

bool ExpanderAnswerInForm(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer) {
    if (request.empty()) return false;
    return answerInForm(SwapNibbles(request[0]), ExpanderAnswerDataN(request), answer);
}

bool ExpanderAnswerInForm(std::uint8_t dataN, std::span<const std::uint8_t> answer) {
    return answerInForm(SwapNibbles(LINK_HDR_EXPANDER), dataN, answer);
}

AnswerFraming ExpanderAnswerFraming() {
    using Verdict = AnswerFraming::Verdict;
    AnswerFraming framing;
    framing.lateLimitMs = kExpanderLateLimitMs;
    framing.measure = [](std::span<const std::uint8_t> request, std::span<const std::uint8_t> start) {
        if (!ExpanderAnswerInForm(request, start)) return Verdict::Broken;
        if (start.size() < 2) return Verdict::More;
        if (start[1] > kMaxAnswerN) return Verdict::Broken;
        const std::size_t length = start[1] + 4u;
        if (start.size() < length) return Verdict::More;
        if (start.size() > length) return Verdict::Broken;
        // A frame whose checksum fails may be the answer garbled, or noise that frames as one.
        return start[length - 1] == XorChecksum(start.data(), length - 1) ? Verdict::Whole : Verdict::Garbled;
    };
    return framing;
}

}  // namespace vessari

// Frame checksum and framing of the expander link.
#include "core/link/link_protocol.h"

namespace vessari {

std::uint8_t XorChecksum(const std::uint8_t* bytes, std::size_t count) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < count; ++i) x ^= bytes[i];
    return x;
}

AnswerFraming ExpanderAnswerFraming() {
    using Verdict = AnswerFraming::Verdict;
    AnswerFraming framing;
    framing.lateLimitMs = kExpanderLateLimitMs;
    framing.measure = [](std::span<const std::uint8_t> request, std::span<const std::uint8_t> start) {
        if (request.empty() || start[0] != SwapNibbles(request[0])) return Verdict::Broken;
        if (start.size() < 2) return Verdict::More;
        if (start[1] > kMaxAnswerN) return Verdict::Broken;
        const std::size_t length = start[1] + 4u;
        if (start.size() < length) return Verdict::More;
        // A whole frame is the answer owed, whatever its checksum: the reader refuses it, the count holds.
        return start.size() == length ? Verdict::Whole : Verdict::Broken;
    };
    return framing;
}

}  // namespace vessari

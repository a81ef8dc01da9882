// The expander's and the keypad's answer frames as the engine's link checks them. A frame as the
// expander builds it is taken whole; any other input is taken only when it is such a frame.
#include "core/link/ccom_port.h"
#include "fuzz/fuzz_support.h"

using namespace vessari;

namespace {

fuzz::Bytes answer(std::uint8_t header, std::uint8_t status, std::span<const std::uint8_t> data) {
    fuzz::Bytes out{SwapNibbles(header), static_cast<std::uint8_t>(data.size()), status};
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(XorChecksum(out.data(), out.size()));
    return out;
}

}  // namespace

std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    const Bytes block(64, 0x5A);
    return {answer(LINK_HDR_EXPANDER, EXP_ST_OK, {}), answer(LINK_HDR_EXPANDER, EXP_ST_OK | 2, block),
            answer(LINK_HDR_KEYPAD, EXP_ST_BUSY, Bytes{1, 2, 3}), answer(LINK_HDR_EXPANDER, 0x28, {})};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> frame(data, size);
    for (std::uint8_t header : {LINK_HDR_EXPANDER, LINK_HDR_KEYPAD}) {
        const int result = CheckLinkAnswer(frame, header);
        if (result != kTransactOk || size <= 3) continue;
        const std::size_t n = data[1];
        fuzz::require(n <= kMaxAnswerN && size >= n + 4, "an accepted answer is whole");
        // What came after the frame is not part of it; the frame alone is the same answer.
        const auto whole = answer(header, data[2], frame.subspan(3, n));
        fuzz::require(std::equal(whole.begin(), whole.end(), data), "an accepted answer is a frame as built");
    }
    return 0;
}

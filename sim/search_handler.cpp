// A search heard by the expander on the line.
#include "sim/search_handler.h"

#include "core/programming/settings_memory.h"

namespace vessari::sim {
namespace {

constexpr std::uint16_t kRamFoundIdentifier = 0x0034;
constexpr std::uint16_t kRamFoundSubtype = 0x061F;

// The registration byte has bit 7 set, bit 5 set for a short-range device and the type in bits
// 0-4; type 5 long range gives 0x85. The identifier goes byte by byte from 0x0034 on, and the
// subtype goes into bits 5-7 of its own byte.
void showAnswer(ExpanderState& s, const OfferedDevice& device) {
    s.memory.setRam(kRamRegistrationArea,
                    static_cast<std::uint8_t>(0x80 | (device.longRange ? 0 : 0x20) | (device.type & 0x1F)));
    for (std::size_t k = 0; k < device.identifier.size(); ++k)
        s.memory.setRam(kRamFoundIdentifier + static_cast<std::uint32_t>(k), device.identifier[k]);
    s.memory.setRam(kRamFoundSubtype, static_cast<std::uint8_t>((device.subtype & 7) << 5));
}

}  // namespace

std::vector<std::uint8_t> SearchHandler::handle(std::span<const std::uint8_t> /*data*/,
                                                HandlerContext& context) {
    // Every command that reaches this handler is answered with the denied status.
    return {context.state.status(EXP_ST_DENIED)};
}

void SearchHandler::tick(HandlerContext& context) {
    ExpanderState& s = context.state;
    // Leaving search mode drops a pending answer, so a search that ended before its delay shows
    // nothing.
    if (!s.searchMode) s.searchAnswerAt.reset();
    if (!s.searchAnswerAt || *s.searchAnswerAt > context.clock.now()) return;
    // The time is cleared before the answer is shown, so each accepted search start shows the
    // offered device at most once.
    s.searchAnswerAt.reset();
    if (s.offeredDevice) showAnswer(s, *s.offeredDevice);
}

void SearchHandler::observe(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer,
                            HandlerContext& context) {
    // Only a one-byte search start that was answered OK arms the delay. A later start re-arms it
    // from the current time.
    if (request.size() != 1 || request[0] != EXP_CMD_SEARCH_START) return;
    if (answer.empty() || StatusNibble(answer[0]) != EXP_ST_OK) return;
    context.state.searchAnswerAt = context.clock.now() + kSearchAnswerMs;
}

}  // namespace vessari::sim

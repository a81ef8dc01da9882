// Reads and writes of RAM and settings memory.
#pragma once

#include <optional>

#include "sim/command_handler.h"

namespace vessari::sim {

struct RamWrite {
    std::uint32_t address = 0;
    std::size_t count = 0;
};

// The RAM range a request wrote, when it was a RAM write the expander accepted.
std::optional<RamWrite> acceptedRamWrite(std::span<const std::uint8_t> request,
                                         std::span<const std::uint8_t> answer);

class MemoryHandler final : public CommandHandler {
public:
    bool handles(std::uint8_t command) const override;
    std::vector<std::uint8_t> handle(std::span<const std::uint8_t> data, HandlerContext& context) override;
};

}  // namespace vessari::sim

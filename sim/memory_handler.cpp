// Memory commands of the simulated expander; addresses high byte first.
#include "sim/memory_handler.h"

namespace vessari::sim {
namespace {

std::uint32_t addressOf(std::span<const std::uint8_t> data) {
    return static_cast<std::uint32_t>(data[1] << 8 | data[2]);
}

}  // namespace

std::optional<RamWrite> acceptedRamWrite(std::span<const std::uint8_t> request,
                                         std::span<const std::uint8_t> answer) {
    if (request.size() < 4 || request[0] != EXP_CMD_WRITE_RAM) return std::nullopt;
    if (answer.empty() || StatusNibble(answer[0]) != EXP_ST_OK) return std::nullopt;
    return RamWrite{addressOf(request), request.size() - 3};
}

bool MemoryHandler::handles(std::uint8_t command) const {
    return command <= EXP_CMD_WRITE_ROM;
}

std::vector<std::uint8_t> MemoryHandler::handle(std::span<const std::uint8_t> data, HandlerContext& context) {
    ExpanderMemory& memory = context.state.memory;
    std::vector<std::uint8_t> answer{context.state.status(EXP_ST_OK)};
    const std::vector<std::uint8_t> denied{context.state.status(EXP_ST_DENIED)};
    const std::uint8_t command = data[0];
    // Guess: requests outside the memory, of a wrong size or count are refused as wrong parameters.
    if (command == EXP_CMD_READ_RAM || command == EXP_CMD_READ_ROM) {
        if (data.size() != 4 || data[3] < 1 || data[3] > kMaxTransferBytes) return denied;
        const bool ok = command == EXP_CMD_READ_RAM ? memory.readRam(addressOf(data), data[3], answer)
                                                    : memory.readRom(addressOf(data), data[3], answer);
        if (!ok) return denied;
        // Guess: a settings-memory read of a whole 64-byte block answers with bit 0 of the status set
        // (0x81 in mode 0), the status the cloning utility takes from a block read.
        if (command == EXP_CMD_READ_ROM && data[3] == kMaxTransferBytes) answer[0] |= 0x01;
        return answer;
    }
    if (data.size() < 4) return denied;
    const auto bytes = data.subspan(3);
    if (command == EXP_CMD_WRITE_RAM) return memory.writeRam(addressOf(data), bytes) ? answer : denied;
    if (bytes.size() > kMaxTransferBytes) return denied;
    return memory.writeRom(addressOf(data), bytes) ? answer : denied;
}

}  // namespace vessari::sim

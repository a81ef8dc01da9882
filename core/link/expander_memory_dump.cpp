// The memory dump: poll, login, every settings-memory block and every RAM block, two files.
#include "core/link/expander_memory_dump.h"

#include <array>
#include <cstdio>
#include <fstream>

#include "core/link/expander_session.h"
#include "core/model/access_code.h"

namespace vessari {
namespace {

// Pause between the open, the poll and the login, so that each step gets its own gap on the line.
constexpr std::uint32_t kDumpStepPauseMs = 80;
// Replaces the poll's default pause between attempts for the dump only.
constexpr std::uint32_t kDumpPollPauseMs = 200;
// Short pause after each 64-byte read before the next request goes out.
constexpr std::uint32_t kDumpBlockPauseMs = 1;
constexpr std::size_t kBytesPerLine = 16;

using Block = std::array<std::uint8_t, kMaxTransferBytes>;

// Writes one text line per 16 bytes, so a 64-byte block gives four lines. For example, a block at
// 0x6040 gives lines starting "6040: ", "6050: ", "6060: " and "6070: ". The 8-byte buffer holds
// "%04x: " (six characters and its terminator), and every address here fits four hex digits.
void writeLines(std::ofstream& text, std::uint32_t address, const Block& block) {
    char buffer[8];
    for (std::size_t line = 0; line < block.size(); line += kBytesPerLine) {
        std::snprintf(buffer, sizeof buffer, "%04x: ", static_cast<unsigned>(address + line));
        text << buffer;
        for (std::size_t k = 0; k < kBytesPerLine; ++k) {
            std::snprintf(buffer, sizeof buffer, "%02x ", block[line + k]);
            text << buffer;
        }
        text << '\n';
    }
}

// Reads [first, end) block by block into the text file and, when given, the raw file.
bool dumpArea(CComPort& port, bool rom, std::uint32_t first, std::uint32_t end, std::ofstream& text,
              std::ofstream* raw) {
    // Both areas end on a multiple of 64, so no block is partial: the settings memory takes 0x2000
    // / 64 = 128 reads and RAM takes 0x0FC0 / 64 = 63 reads.
    for (std::uint32_t address = first; address < end; address += kMaxTransferBytes) {
        Block block{};
        // The narrowing cast loses nothing, since the highest address read is below kRomEnd =
        // 0x8000.
        const auto at = static_cast<std::uint16_t>(address);
        const int result = rom ? ReadRom(port, at, block) : ReadRam(port, at, block);
        // Stops at the first failed read; the blocks already written stay in the files.
        if (result != kLinkOk) return false;
        port.clock().sleep(kDumpBlockPauseMs);
        writeLines(text, address, block);
        // Only the settings-memory pass passes a raw stream, so the binary file holds ROM bytes
        // alone.
        if (raw != nullptr) raw->write(reinterpret_cast<const char*>(block.data()), block.size());
    }
    return true;
}

int login(CComPort& port) {
    AccessCodeBytes code;
    std::copy(kDefaultAccessCode.begin(), kDefaultAccessCode.end(), std::begin(code));
    return LoginWithCode(port, code);
}

}  // namespace

int DumpExpanderMemory(CComPort& port, const std::filesystem::path& directory) {
    if (port.Open() != kOpenOk) return 1;
    port.clock().sleep(kDumpStepPauseMs);
    PollOptions poll;
    poll.pauseMs = kDumpPollPauseMs;
    // PollExpander has already shown the message and closed the port, so this path returns without
    // closing it again.
    if (!PollExpander(port, poll)) return 2;
    port.clock().sleep(kDumpStepPauseMs);
    if (login(port) != kLinkOk) {
        port.Close();
        return 1;
    }
    std::ofstream text(directory / kDumpTextFile, std::ios::trunc);
    std::ofstream raw(directory / kDumpRawFile, std::ios::binary | std::ios::trunc);
    text << "ROM:\n";
    bool ok = dumpArea(port, true, kRomStart, kRomEnd, text, &raw);
    // The raw file is finished once the settings memory is read, because the RAM pass writes text
    // only.
    raw.close();
    if (ok) {
        text << "\n\n RAM:\n";
        ok = dumpArea(port, false, 0, kRamEnd, text, nullptr);
    }
    port.Close();
    return ok ? 0 : 2;
}

}  // namespace vessari

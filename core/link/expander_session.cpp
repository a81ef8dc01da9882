// Session steps built on the link's transactions and exchanges.
#include "core/link/expander_session.h"

#include <array>
#include <cstring>
#include <vector>

namespace vessari {
namespace {

// A poll answer shows the expander is there: refused for want of a login, or the byte read.
bool isPresent(int received, std::uint8_t status) {
    // One byte received is the status alone: a refusal for want of a login still shows the
    // expander is there. Two bytes are the status and the byte read.
    if (received == 1) return StatusNibble(status) == EXP_ST_DENIED;
    if (received == 2) return StatusNibble(status) == EXP_ST_OK;
    return false;
}

// The number of bytes expected is always the answer buffer's size, so callers size their buffers
// to the exact answer.
int exchange(CComPort& port, std::span<const std::uint8_t> request, std::span<std::uint8_t> answer) {
    return port.ExchangeDefault(kExchangeTries, request, answer, static_cast<int>(answer.size()),
                                kExchangeDelayMs);
}

int statusCommand(CComPort& port, std::uint8_t command) {
    const std::array<std::uint8_t, 1> request{command};
    std::array<std::uint8_t, 1> answer{};
    return exchange(port, request, answer);
}

int readMemory(CComPort& port, std::uint8_t command, std::uint16_t address, std::span<std::uint8_t> out) {
    // The request is the command, the address high and low bytes, then the count; the count is cut
    // to 8 bits. For example, reading 1 byte at 0x004C sends {0x00, 0x00, 0x4C, 0x01}.
    const std::array<std::uint8_t, 4> request{command, static_cast<std::uint8_t>(address >> 8),
                                              static_cast<std::uint8_t>(address & 0xFF),
                                              static_cast<std::uint8_t>(out.size())};
    // One byte more than asked for, because the status byte comes first and the data starts at
    // offset 1.
    std::vector<std::uint8_t> answer(out.size() + 1);
    const int result = exchange(port, request, answer);
    // `out` is left untouched unless the exchange succeeds.
    if (result == kLinkOk) std::copy_n(answer.begin() + 1, out.size(), out.begin());
    return result;
}

int writeMemory(CComPort& port, std::uint8_t command, std::uint16_t address,
                std::span<const std::uint8_t> bytes) {
    // A write carries the command, the address high and low bytes, then the data; its answer is
    // the status byte alone.
    std::vector<std::uint8_t> request{command, static_cast<std::uint8_t>(address >> 8),
                                      static_cast<std::uint8_t>(address & 0xFF)};
    request.insert(request.end(), bytes.begin(), bytes.end());
    std::array<std::uint8_t, 1> answer{};
    return exchange(port, request, answer);
}

int login(CComPort& port, const AccessCodeBytes& code, const AccessCodeBytes* newCode) {
    // The login request is the command and the code, with the new code appended after it when one
    // is given.
    std::vector<std::uint8_t> request{EXP_CMD_LOGIN};
    request.insert(request.end(), std::begin(code), std::end(code));
    if (newCode) request.insert(request.end(), std::begin(*newCode), std::end(*newCode));
    std::array<std::uint8_t, 1> answer{};
    const int result = exchange(port, request, answer);
    // The refusal is recorded on the port so that LoginPauseRemaining can measure the expander's
    // pause from it.
    if (result == kLinkDenied) port.NoteLoginRefused();
    return result;
}

}  // namespace

bool PollExpander(CComPort& port, const PollOptions& options) {
    // Reads 1 byte of RAM at 0x0000, which is why a present expander answers with 1 or 2 bytes.
    static constexpr std::array<std::uint8_t, 4> kPoll{EXP_CMD_READ_RAM, 0x00, 0x00, 0x01};
    // Every attempt costs 1 and a silent one costs 10 more. Five silent attempts use up the budget
    // (50, 39, 28, 17, 6, then -5), while attempts that are answered without the expected status
    // allow fifty.
    int budget = kPollBudget;
    // Every poll asks the same: an answer to an earlier one shows the expander is there just as well.
    for (auto attempt = SerialPort::Try::First;; attempt = SerialPort::Try::Again) {
        std::array<std::uint8_t, 2> answer{};
        int received = 0;
        const int result = port.TransactDefault(kPoll, answer, 2, received, attempt);
        if (result == kTransactOk && isPresent(received, answer[0])) return true;
        if (result == kTransactNoAnswer) budget -= kPollSilentCost;
        if (options.pause) {
            options.pause(options.pauseMs);
        } else {
            port.clock().sleep(options.pauseMs);
        }
        budget -= 1;
        // A callback returning false zeroes the budget, so the loop ends at the check below.
        if (options.betweenAttempts && !options.betweenAttempts(budget)) budget = 0;
        if (budget <= 0) break;
    }
    // The port is closed here, so a caller that gets false must not close it again.
    port.messages().show(options.failureText, "Link error", MsgIcon::Error);
    port.Close();
    return false;
}

int LoginWithCode(CComPort& port, const AccessCodeBytes& code) {
    return login(port, code, nullptr);
}

int LoginChangingCode(CComPort& port, const AccessCodeBytes& code, const AccessCodeBytes& newCode) {
    return login(port, code, &newCode);
}

std::uint32_t LoginPauseRemaining(CComPort& port) {
    const auto refused = port.LastLoginRefusal();
    if (!refused) return 0;
    // For example, a refusal at 1000 ms read at 4000 ms gives 3000 ms elapsed, so 8000 - 3000 =
    // 5000 ms remain.
    const std::uint64_t elapsed = port.clock().now() - *refused;
    return elapsed >= kLoginPauseMs ? 0 : static_cast<std::uint32_t>(kLoginPauseMs - elapsed);
}

int LoginWithCodes(CComPort& port, AccessCodeBytes& code, AccessCodeBytes& newCode,
                   std::uint32_t& stateWord) {
    // Without the pending bit, this is a plain login and neither code is changed.
    if (!ExpanderStateBits::CodeChangePending::test(stateWord)) return LoginWithCode(port, code);
    const int result = LoginChangingCode(port, code, newCode);
    if (result == kLinkOk) {
        std::memcpy(code, newCode, sizeof code);
        // The bit is cleared only on success, so a failed change stays pending for the next login.
        ExpanderStateBits::CodeChangePending::assign(stateWord, 0);
    }
    return result;
}

int LoginExpander(CComPort& port, ExpanderRecord& expander) {
    return LoginWithCodes(port, expander.AccessCode, expander.NewAccessCode, expander.ExpanderState);
}

int LoginRouter(CComPort& port, RouterRecord& router) {
    // LoginWithCodes tests the bit through ExpanderStateBits, so the router's flag has to sit at
    // the same position.
    static_assert(RouterFlagsBits::CodeChangePending::kMask == ExpanderStateBits::CodeChangePending::kMask);
    return LoginWithCodes(port, router.AccessCode, router.NewAccessCode, router.RouterFlags);
}

int ReadConnection(CComPort& port, ConnectionInfo& info) {
    std::array<std::uint8_t, 1> byte{};
    // If the second read fails, `identity` has already been filled from the first.
    if (const int r = ReadRam(port, kRamIdentity, byte); r != kLinkOk) return r;
    info.identity = byte[0];
    if (const int r = ReadRam(port, kRamSubtype, byte); r != kLinkOk) return r;
    info.subtype = byte[0];
    return kLinkOk;
}

int ReadRam(CComPort& port, std::uint16_t address, std::span<std::uint8_t> out) {
    return readMemory(port, EXP_CMD_READ_RAM, address, out);
}

int ReadRom(CComPort& port, std::uint16_t address, std::span<std::uint8_t> out) {
    return readMemory(port, EXP_CMD_READ_ROM, address, out);
}

int WriteRam(CComPort& port, std::uint16_t address, std::span<const std::uint8_t> bytes) {
    return writeMemory(port, EXP_CMD_WRITE_RAM, address, bytes);
}

int WriteRom(CComPort& port, std::uint16_t address, std::span<const std::uint8_t> bytes) {
    return writeMemory(port, EXP_CMD_WRITE_ROM, address, bytes);
}

int SearchStart(CComPort& port) {
    return statusCommand(port, EXP_CMD_SEARCH_START);
}
int SearchEnd(CComPort& port) {
    return statusCommand(port, EXP_CMD_SEARCH_END);
}
int EndSession(CComPort& port) {
    return statusCommand(port, EXP_CMD_END_SESSION);
}
int RestartExpander(CComPort& port) {
    return statusCommand(port, EXP_CMD_RESTART);
}

int WriteLogEvent(CComPort& port, std::span<const std::uint8_t> eventBytes) {
    std::vector<std::uint8_t> request{EXP_CMD_LOG_EVENT};
    request.insert(request.end(), eventBytes.begin(), eventBytes.end());
    std::array<std::uint8_t, 1> answer{};
    return exchange(port, request, answer);
}

const char* ExpanderKindName(std::uint8_t identity) {
    // Only the high nibble selects the name. For example, 0x35 gives 3, which is "''TMEF-240''",
    // and 4 gives the same name.
    switch (identity >> 4) {
        case 1:
            return "''TMEK''";
        case 2:
            return "''NKV-TL''";
        case 3:
        case 4:
            return "''TMEF-240''";
        case 5:
            return "''TMEK 2 antennae''";
        case 6:
            return "''NKV-TL 2 antennae''";
        default:
            return "Unknown.";
    }
}

const char* ExpanderSubtypeName(std::uint8_t subtype) {
    // For example, 0x1F has the high nibble 1 and names "''TMEK-I''".
    switch (subtype >> 4) {
        case 0:
            return "''TMEK''";
        case 1:
            return "''TMEK-I''";
        case 2:
            return "''TMEK-M''";
        default:
            return "Unknown.";
    }
}

}  // namespace vessari

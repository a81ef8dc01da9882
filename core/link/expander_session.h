// Session steps with an expander: poll, login, connection read-out, memory reads and writes, end.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/link/ccom_port.h"
#include "core/model/system_model.h"

namespace vessari {

constexpr int kPollBudget = 50;
constexpr int kPollSilentCost = 10;  // an attempt without any answer costs this on top of the usual 1
constexpr std::uint32_t kPollPauseMs = 250;

struct PollOptions {
    // Called after each pause between attempts with the budget left; returning false cancels
    // (the budget drops to 0).
    std::function<bool(int budget)> betweenAttempts;
    std::string failureText = "No response from expander!";
    std::uint32_t pauseMs = kPollPauseMs;  // between attempts
    // How the pause is waited; the port's clock when empty.
    std::function<void(std::uint32_t ms)> pause;
};

// Polls until the expander answers. When it gives up it shows the failure text ("Link error") and
// closes the port.
bool PollExpander(CComPort& port, const PollOptions& options = {});

// Logs in with `code` alone. Returns the exchange result; a refused code is noted on the port, since the
// expander starts its login pause there.
int LoginWithCode(CComPort& port, const AccessCodeBytes& code);
// Logs in with `code` and has the expander take `newCode` from now on; the caller records it on success.
int LoginChangingCode(CComPort& port, const AccessCodeBytes& code, const AccessCodeBytes& newCode);
// What remains of the login pause of the expander on this port, measured from its last refusal; 0 when
// it is over or there was none.
std::uint32_t LoginPauseRemaining(CComPort& port);

// Logs in with the node's access code, sending the pending new code with it; a successful change
// makes the new code the node's code and clears the pending bit. Returns the exchange result.
// Only for a node known to be the one on the line: another expander would take the new code.
int LoginWithCodes(CComPort& port, AccessCodeBytes& code, AccessCodeBytes& newCode, std::uint32_t& stateWord);
int LoginExpander(CComPort& port, ExpanderRecord& expander);
int LoginRouter(CComPort& port, RouterRecord& router);

struct ConnectionInfo {
    std::uint8_t identity = 0;  // RAM 0x004C: kind in the high nibble, firmware version in the low
    std::uint8_t subtype = 0;   // RAM 0x0200
};

// After the login: the identity byte (its answer also sets the device mode) and the subtype byte.
// Returns 0 or the result of the read that failed.
int ReadConnection(CComPort& port, ConnectionInfo& info);

// Memory reads of out.size() bytes (1..64) and writes; `out` gets the data bytes without the status.
int ReadRam(CComPort& port, std::uint16_t address, std::span<std::uint8_t> out);
int ReadRom(CComPort& port, std::uint16_t address, std::span<std::uint8_t> out);
int WriteRam(CComPort& port, std::uint16_t address, std::span<const std::uint8_t> bytes);
int WriteRom(CComPort& port, std::uint16_t address, std::span<const std::uint8_t> bytes);

// Commands answered by the status alone.
int SearchStart(CComPort& port);
int SearchEnd(CComPort& port);
int EndSession(CComPort& port);
int RestartExpander(CComPort& port);
// The first 4 bytes of a log event, or 5 for firmware above version 2.
int WriteLogEvent(CComPort& port, std::span<const std::uint8_t> eventBytes);

// Kind and subtype names as the messages show them.
const char* ExpanderKindName(std::uint8_t identity);
const char* ExpanderSubtypeName(std::uint8_t subtype);

}  // namespace vessari

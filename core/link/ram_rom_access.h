// Reading or writing up to 16 bytes of the connected expander's RAM or settings memory, one session each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/link/ccom_port.h"
#include "core/model/system_model.h"

namespace vessari {

constexpr int kRamRomWrite = 0;
constexpr int kRamRomRead = 1;
constexpr int kRamRomRam = 0;
constexpr int kRamRomSettings = 1;
constexpr std::size_t kRamRomMaxBytes = 16;

// What the user typed and chose; kept by the opener between openings.
struct RamRomInputs {
    std::string data;
    std::string address = "0";
    std::string quantity = "16";
    int operation = kRamRomRead;
    int memory = kRamRomRam;
};

// Execute's results.
constexpr int kRamRomDone = 0;
constexpr int kRamRomEmptyField = 1;
constexpr int kRamRomNoConnection = 2;
constexpr int kRamRomExchangeFailed = 3;
constexpr int kRamRomEndFailed = 4;

// The text in lower case with everything but 0-9 and a-f removed.
std::string HexFilter(std::string_view text);
// The quantity a data text gives: its hexadecimal digits / 2, at most 16, as "%d".
std::string QuantityForData(std::string_view data);
// "Record" or "Reading" followed by "RAM" or "ROM".
std::string RamRomCaption(int operation, int memory);

// The tool's exchanges. Every execution is a whole session: open, poll, login with the CN's code, one read or
// write, end of session, close.
class RamRomAccess {
public:
    RamRomAccess(CComPort& port, const SystemModel& model) : m_port(port), m_model(model) {}

    // One execution on the inputs; a read replaces the data text with the bytes read.
    int Execute(RamRomInputs& inputs);
    // 0; 1 the port did not open or the login failed; 2 no answer to the poll. The port is closed on failure.
    int Login();
    // 0, or 2 when the expander did not take the end of session; the port is closed either way.
    int Logout();

    // An execution is running (a tick arriving meanwhile, from a message box's loop, is skipped).
    bool IsRunning() const { return m_running; }
    // A tick of the one-second repeat: runs an execution unless one is running. Returns false when the
    // repetition must stop (the execution failed).
    bool RepeatTick(RamRomInputs& inputs);

private:
    struct Request {
        std::uint16_t address = 0;
        std::vector<std::uint8_t> bytes;  // written, or read
    };

    // 0 with the request, or 1 after the message about the field.
    int readInputs(const RamRomInputs& inputs, Request& request);
    int transfer(const RamRomInputs& inputs, Request& request);
    void pause();

    CComPort& m_port;
    const SystemModel& m_model;
    bool m_running = false;
};

}  // namespace vessari

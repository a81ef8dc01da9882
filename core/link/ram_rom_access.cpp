// The RAM/ROM tool's input rules and its one-session exchanges.
#include "core/link/ram_rom_access.h"

#include <algorithm>
#include <cstdio>

#include "core/link/expander_session.h"

namespace vessari {
namespace {

// Pause before the poll, before the login and before the end of session.
constexpr std::uint32_t kStepPauseMs = 120;
constexpr const char* kInputCaption = "Error";

int hexValue(char c) {
    // Expects lower-case hex digits only, as HexFilter leaves them; 'a' gives 10.
    return c <= '9' ? c - '0' : c - 'a' + 10;
}

// The filtered address text read as hexadecimal; only its low 16 bits count.
std::uint16_t parseAddress(std::string_view filtered) {
    std::uint32_t value = 0;
    // Masking after every digit keeps the last four digits, so "12345" reads as 0x2345.
    for (const char c : filtered) value = ((value << 4) | static_cast<std::uint32_t>(hexValue(c))) & 0xFFFF;
    return static_cast<std::uint16_t>(value);
}

// The leading decimal digits of the filtered quantity text; 0 when there are none.
std::size_t parseQuantity(std::string_view filtered) {
    std::size_t value = 0;
    for (const char c : filtered) {
        if (c < '0' || c > '9') break;
        // The cap of 1000 keeps a long run of digits from overflowing. HexFilter keeps a-f, so
        // "1a" stops at 'a' and gives 1.
        value = std::min<std::size_t>(value * 10 + static_cast<std::size_t>(c - '0'), 1000);
    }
    return value;
}

std::vector<std::uint8_t> parseData(std::string_view filtered) {
    std::vector<std::uint8_t> bytes;
    // Reads pairs of digits and drops an odd trailing digit, with at most 16 bytes. For example,
    // "abc" gives {0xab}.
    for (std::size_t i = 0; i + 1 < filtered.size() && bytes.size() < kRamRomMaxBytes; i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(hexValue(filtered[i]) << 4 | hexValue(filtered[i + 1])));
    }
    return bytes;
}

std::string dataText(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char digits[4];
    for (const std::uint8_t b : bytes) {
        // Each byte adds two hex digits and a space; the 4-byte buffer also holds the terminator.
        std::snprintf(digits, sizeof digits, "%02x ", b);
        text += digits;
    }
    return text;
}

}  // namespace

std::string HexFilter(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Upper-case hex letters are lowered first, so that both cases survive the filter.
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) out += c;
    }
    return out;
}

std::string QuantityForData(std::string_view data) {
    // For example, "ab cd e" keeps five digits, and 5 / 2 gives "2".
    return std::to_string(std::min(HexFilter(data).size() / 2, kRamRomMaxBytes));
}

std::string RamRomCaption(int operation, int memory) {
    return std::string(operation == kRamRomWrite ? "Record" : "Reading") +
           (memory == kRamRomRam ? "RAM" : "ROM");
}

int RamRomAccess::readInputs(const RamRomInputs& inputs, Request& request) {
    // A text that gives no address, no quantity or no byte is refused like an empty one.
    const std::string address = HexFilter(inputs.address);
    const char* refusal = nullptr;
    if (address.empty()) {
        refusal = "Address field - empty line!";
    } else if (inputs.operation == kRamRomWrite) {
        request.bytes = parseData(HexFilter(inputs.data));
        if (request.bytes.empty()) refusal = "Data field - empty line!";
    } else {
        const std::size_t quantity = parseQuantity(HexFilter(inputs.quantity));
        if (quantity == 0) refusal = "Quantity data field - empty line!";
        // For a read, the zeroed buffer fixes how many bytes are asked for, at most 16, and
        // transfer fills it.
        request.bytes.assign(std::min(quantity, kRamRomMaxBytes), 0);
    }
    if (refusal != nullptr) {
        m_port.messages().show(refusal, kInputCaption, MsgIcon::Error);
        return kRamRomEmptyField;
    }
    // The address is parsed only after every field has passed.
    request.address = parseAddress(address);
    return kRamRomDone;
}

int RamRomAccess::Execute(RamRomInputs& inputs) {
    m_running = true;
    Request request;
    int result = readInputs(inputs, request);
    // Each step runs only while the earlier ones succeeded; both of Login's failures become
    // kRamRomNoConnection.
    if (result == kRamRomDone && Login() != 0) result = kRamRomNoConnection;
    if (result == kRamRomDone) result = transfer(inputs, request);
    if (result == kRamRomDone && Logout() != 0) result = kRamRomEndFailed;
    // The data text is replaced only when the whole session, including its end, succeeded.
    if (result == kRamRomDone && inputs.operation == kRamRomRead) inputs.data = dataText(request.bytes);
    m_running = false;
    return result;
}

int RamRomAccess::transfer(const RamRomInputs& inputs, Request& request) {
    const bool ram = inputs.memory == kRamRomRam;
    int result;
    if (inputs.operation == kRamRomWrite) {
        result = ram ? WriteRam(m_port, request.address, request.bytes)
                     : WriteRom(m_port, request.address, request.bytes);
    } else {
        result = ram ? ReadRam(m_port, request.address, request.bytes)
                     : ReadRom(m_port, request.address, request.bytes);
    }
    if (result == kLinkOk) return kRamRomDone;
    // A failed exchange closes the port without an end of session, since Logout is skipped once
    // the result is no longer done.
    m_port.Close();
    return kRamRomExchangeFailed;
}

int RamRomAccess::Login() {
    if (m_port.Open() != kOpenOk) return 1;
    pause();
    if (!PollExpander(m_port)) return 2;
    pause();
    // The CN's code alone: which node answers is not known here, so a pending change stays pending.
    if (LoginWithCode(m_port, m_model.Expanders[0].AccessCode) != kLinkOk) {
        m_port.Close();
        return 1;
    }
    return 0;
}

int RamRomAccess::Logout() {
    pause();
    const int result = EndSession(m_port);
    m_port.Close();
    return result == kLinkOk ? 0 : 2;
}

bool RamRomAccess::RepeatTick(RamRomInputs& inputs) {
    // A tick that arrives during an execution counts as success, so the repetition goes on.
    if (m_running) return true;
    return Execute(inputs) == kRamRomDone;
}

void RamRomAccess::pause() {
    m_port.clock().sleep(kStepPauseMs);
}

}  // namespace vessari

// The expander's and the keypad's answers as the engine's link takes them: the frame check alone, and
// CComPort itself reading whatever a device puts on a pseudo-terminal, then falls silent or hangs up.
// An answer is taken only when a whole frame with its checksum came, and then exactly its bytes.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "core/link/ccom_port.h"
#include "fuzz/fuzz_support.h"
#include "platform/code_page.h"
#include "platform/virtual_clock.h"

using namespace vessari;

namespace {

constexpr std::uint8_t kSentinel = 0xEE;

fuzz::Bytes answer(std::uint8_t header, std::uint8_t status, std::span<const std::uint8_t> data) {
    fuzz::Bytes out{SwapNibbles(header), static_cast<std::uint8_t>(data.size()), status};
    for (std::uint8_t b : data) out.push_back(b);
    out.push_back(XorChecksum(out.data(), out.size()));
    return out;
}

// The length of the whole frame at the start of `line`, or 0 when none is there.
std::size_t wholeFrame(std::span<const std::uint8_t> line, std::uint8_t header) {
    if (line.size() < 3 || line[0] != SwapNibbles(header) || line[1] > kMaxAnswerN) return 0;
    const std::size_t length = line[1] + 4u;
    if (line.size() < length || XorChecksum(line.data(), length - 1) != line[length - 1]) return 0;
    // One request owes one answer: a frame in one piece cannot be two spliced, whatever its data repeat.
    return length;
}

// The device's end of a pseudo-terminal, worked from the clock's settle hook: once the request is in, the
// scripted bytes go out; when asked, the line then goes down as soon as the PC has taken them (a hang-up
// drops what is still queued).
class ScriptedLine {
public:
    ScriptedLine(VirtualClock& clock, std::span<const std::uint8_t> answer, bool hangUp)
        : m_clock(clock), m_answer(answer.begin(), answer.end()), m_hangUp(hangUp) {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        std::array<char, 128> name{};
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 ||
            ::ptsname_r(m_master, name.data(), name.size()) != 0)
            return;
        m_path = name.data();
        m_slaveHold = ::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        for (int fd : {m_master, m_slaveHold}) {
            termios t{};
            if (::tcgetattr(fd, &t) == 0) {
                ::cfmakeraw(&t);
                ::tcsetattr(fd, TCSANOW, &t);
            }
        }
        m_hook = m_clock.addSettleHook([this] { settle(); });
    }
    ~ScriptedLine() {
        m_clock.removeSettleHook(m_hook);
        goDown();
    }
    ScriptedLine(const ScriptedLine&) = delete;
    ScriptedLine& operator=(const ScriptedLine&) = delete;

    bool ok() const { return m_slaveHold >= 0; }
    const std::string& path() const { return m_path; }

private:
    void settle() {
        if (m_state == State::Gone) return;
        if (m_state == State::Waiting) {
            if (!requestArrived()) return;
            std::size_t done = 0;
            while (done < m_answer.size()) {
                const ssize_t n = ::write(m_master, m_answer.data() + done, m_answer.size() - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            m_clock.addLineBytes(m_path, VirtualClock::LineDirection::ToPort, done);
            m_state = State::Answered;
            return;  // the port waits for the bytes to arrive, then takes them
        }
        if (m_hangUp && queuedAtPc() == 0) goDown();
    }

    // The PC's whole request has come to this end.
    bool requestArrived() {
        const auto sent = m_clock.lineBytes(m_path, VirtualClock::LineDirection::ToDevice);
        if (sent == 0) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        std::array<std::uint8_t, 512> buffer{};
        while (m_heard < sent && std::chrono::steady_clock::now() < deadline) {
            const ssize_t n = ::read(m_master, buffer.data(), buffer.size());
            if (n > 0) m_heard += static_cast<std::uint64_t>(n);
        }
        return m_heard >= sent;
    }

    std::size_t queuedAtPc() const {
        int queued = 0;
        return ::ioctl(m_slaveHold, FIONREAD, &queued) == 0 && queued > 0 ? static_cast<std::size_t>(queued)
                                                                          : 0;
    }

    void goDown() {
        for (int* fd : {&m_slaveHold, &m_master}) {
            if (*fd >= 0) ::close(*fd);
            *fd = -1;
        }
        m_state = State::Gone;
    }

    enum class State { Waiting, Answered, Gone };
    VirtualClock& m_clock;
    fuzz::Bytes m_answer;
    bool m_hangUp = false;
    int m_master = -1;
    int m_slaveHold = -1;
    int m_hook = 0;
    std::string m_path;
    std::uint64_t m_heard = 0;
    State m_state = State::Waiting;
};

void checkFrame(std::span<const std::uint8_t> line) {
    for (std::uint8_t header : {LINK_HDR_EXPANDER, LINK_HDR_KEYPAD}) {
        const std::size_t whole = wholeFrame(line, header);
        const int result = CheckLinkAnswer(line, header);
        fuzz::require((result == kTransactOk) == (whole > 0), "a frame is taken exactly when it is whole");
        if (result != kTransactOk) continue;
        // What came after the frame is not part of it; the frame alone is the same answer.
        const auto rebuilt = answer(header, line[2], line.subspan(3, line[1]));
        fuzz::require(std::equal(rebuilt.begin(), rebuilt.end(), line.begin()),
                      "an accepted answer is a frame as built");
    }
}

// Byte 0: bit 0 the line goes down after the bytes, bit 1 the keypad's header; byte 1: how many answer
// bytes the caller expects. The rest is what the device puts on the line.
void checkLink(std::span<const std::uint8_t> input) {
    if (input.size() < 2) return;
    const bool hangUp = (input[0] & 1) != 0;
    const std::uint8_t header = (input[0] & 2) != 0 ? LINK_HDR_KEYPAD : LINK_HDR_EXPANDER;
    const int expected = 1 + input[1] % (kMaxAnswerN + 1);
    const auto line = input.subspan(2);

    VirtualClock clock;
    ScriptedLine device(clock, line, hangUp);
    if (!device.ok()) return;
    fuzz::QuietMessages messages;
    ProgramSettings settings{};
    ResetProgramSettings(settings);
    setFieldText(settings.PortPath, sizeof settings.PortPath, device.path());
    MonitorState monitor;
    {
        CComPort port(clock, messages, settings, monitor);
        fuzz::require(port.Open() == kOpenOk, "the port opens");
        fuzz::Bytes out(kMaxAnswerN + 2, kSentinel);
        int received = -1;
        const std::uint8_t request[] = {EXP_CMD_READ_RAM, 0x00, 0x00,
                                        static_cast<std::uint8_t>(expected - 1)};
        const int result = port.Transact(request, out, expected, received, header);

        const std::size_t whole = wholeFrame(line, header);
        if (result == kTransactOk) {
            fuzz::require(whole > 0, "an answer is taken only when a whole frame came");
            const std::size_t count = line[1] + 1u;
            fuzz::require(received == static_cast<int>(count), "received counts the status and data bytes");
            const std::size_t copied = std::min(count, static_cast<std::size_t>(expected));
            fuzz::require(std::equal(out.begin(), out.begin() + copied, line.begin() + 2),
                          "the output holds the frame's own bytes");
            fuzz::require(std::all_of(out.begin() + copied, out.end(), [](auto b) { return b == kSentinel; }),
                          "nothing past the frame's bytes is written");
        } else {
            fuzz::require(received == -1, "a failed read counts nothing");
            fuzz::require(std::all_of(out.begin(), out.end(), [](auto b) { return b == kSentinel; }),
                          "a failed read delivers nothing");
            fuzz::require(!(whole > 0 && !hangUp), "a whole frame on a line that stays up is taken");
        }
        if (hangUp) {
            // The line goes down once the PC has taken what came; after a bad header the rest is only
            // dropped by the next request. That request is the latest at which the loss is seen.
            fuzz::Bytes next(kMaxAnswerN + 2, kSentinel);
            int nextReceived = -1;
            if (port.IsOpen()) {
                fuzz::require(port.Transact(request, next, expected, nextReceived, header) != kTransactOk,
                              "a request on a lost line fails");
            }
            fuzz::require(nextReceived == -1 &&
                              std::all_of(next.begin(), next.end(), [](auto b) { return b == kSentinel; }),
                          "a lost line delivers nothing");
            fuzz::require(!port.IsOpen(), "a lost line leaves the port closed");
        }
    }
}

}  // namespace

std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    const Bytes block(64, 0x5A);
    auto withControl = [](std::uint8_t control, std::uint8_t expected, Bytes line) {
        line.insert(line.begin(), {control, expected});
        return line;
    };
    const auto whole = answer(LINK_HDR_EXPANDER, EXP_ST_OK | 2, block);
    const auto statusOnly = answer(LINK_HDR_EXPANDER, EXP_ST_OK, {});
    return {withControl(0, 0, statusOnly),
            withControl(0, 64, whole),
            withControl(2, 3, answer(LINK_HDR_KEYPAD, EXP_ST_BUSY, Bytes{1, 2, 3})),
            withControl(0, 0, answer(LINK_HDR_EXPANDER, 0x28, {})),
            withControl(0, 64, Bytes(whole.begin(), whole.begin() + 3)),   // cut after the status byte
            withControl(1, 64, Bytes(whole.begin(), whole.begin() + 40)),  // cut, then the line goes down
            withControl(1, 0, statusOnly),
            {},
            {0x00},
            {0x00, 0x00, 0xAD}};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    checkFrame(input);
    checkLink(input);
    return 0;
}

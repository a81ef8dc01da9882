// Serial port over termios: exclusive open, raw 8N1, and time-outs on the real or the virtual clock.
#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "platform/virtual_clock.h"

namespace vessari {
namespace {

using SteadyClock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

std::optional<speed_t> speedCode(std::uint32_t baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            return std::nullopt;
    }
}

bool configureLine(int fd, const termios& reported, const SerialPort::LineSettings& settings) {
    const auto speed = speedCode(settings.baud);
    if (!speed) {
        errno = EINVAL;
        return false;
    }
    termios t = reported;
    ::cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    if (settings.rtsCts) t.c_cflag |= CRTSCTS;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::cfsetispeed(&t, *speed) != 0 || ::cfsetospeed(&t, *speed) != 0) return false;
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

// Modem lines: DTR off; RTS follows the flow-control choice. A pseudo-terminal refuses these
// calls, which is harmless.
void setModemLines(int fd, bool rtsOn) {
    int dtr = TIOCM_DTR;
    (void)::ioctl(fd, TIOCMBIC, &dtr);
    int rts = TIOCM_RTS;
    (void)::ioctl(fd, rtsOn ? TIOCMBIS : TIOCMBIC, &rts);
}

// Under a virtual clock every byte a peer sends is counted and none is dropped here uncounted, so its bytes
// are waited for until they are here, however long a busy machine takes to hand them over: giving up early
// would make a late answer of a slow machine a lost one. This only keeps a broken peer from hanging a test.
constexpr auto kPeerWaitGuard = std::chrono::seconds(60);

constexpr short kHangUpEvents = POLLHUP | POLLERR | POLLNVAL;

// The other end is gone: an unplugged adapter hangs its tty up, a pty loses its master.
bool hungUp(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & kHangUpEvents) != 0;
}

int remainingMs(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<Millis>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

std::string serialDevicePath(const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    if (name.size() > 3 && name.compare(0, 3, "COM") == 0) {
        const std::string digits = name.substr(3);
        if (digits.find_first_not_of("0123456789") == std::string::npos && digits.size() <= 3) {
            const int n = std::stoi(digits);
            if (n >= 1) return "/dev/ttyS" + std::to_string(n - 1);
        }
    }
    return "/dev/" + name;
}

SerialPort::SerialPort(Clock& clock, SerialDevices& devices)
    : m_clock(clock), m_virtualClock(dynamic_cast<VirtualClock*>(&clock)), m_devices(devices) {}

SerialPort::~SerialPort() {
    std::lock_guard lock(m_mutex);
    closeLocked();
}

SerialPort::OpenResult SerialPort::failOpen(OpenResult result, const std::string& path, int error) {
    m_failure = {error, {}};
    if (error == EACCES || error == EPERM) m_failure.deviceGroup = m_devices.groupOf(path);
    return result;
}

SerialPort::OpenResult SerialPort::open(const std::string& path, const LineSettings& settings) {
    std::lock_guard lock(m_mutex);
    closeLocked();
    m_failure = {};
    m_lineLost = false;
    const int fd = m_devices.open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failOpen(OpenResult::OpenFailed, path, errno);
    const auto fail = [&](OpenResult result, int error) {
        ::close(fd);
        return failOpen(result, path, error);
    };
    // TIOCEXCL keeps other users out of the device; the lock also holds against the superuser and
    // against a second open from this process. Either refusal means another program has the device.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(OpenResult::OpenFailed, errno == EWOULDBLOCK ? EBUSY : errno);
    if (::ioctl(fd, TIOCEXCL) != 0) return fail(OpenResult::OpenFailed, errno);
    termios reported{};
    if (::tcgetattr(fd, &reported) != 0) return fail(OpenResult::GetStateFailed, errno);
    if (!configureLine(fd, reported, settings)) return fail(OpenResult::SetStateFailed, errno);
    setModemLines(fd, settings.rtsCts || settings.rtsOn);
    // Reopening its own line under a virtual clock, the port lets what the peer sent while it was closed
    // arrive and drops it counted, so that the next wait for the peer's bytes is exact. Nothing is flushed
    // towards the peer: on that clock a written byte is on the line at once.
    const bool sameLine =
        m_virtualClock && path == m_path && m_virtualClock->lineGeneration(path) == m_lineGeneration;
    m_fd = fd;
    m_path = path;
    if (m_virtualClock) m_lineGeneration = m_virtualClock->lineGeneration(path);
    bool dropped = false;
    if (sameLine) {
        awaitArrival();
        dropped = dropInputLocked();
    } else {
        int queued = 0;
        dropped = ::ioctl(fd, FIONREAD, &queued) == 0 && queued > 0;
        ::tcflush(fd, TCIOFLUSH);
        if (m_virtualClock) m_taken = m_virtualClock->lineBytes(m_path, VirtualClock::LineDirection::ToPort);
    }
    // Answers owed by this device may still come; what came while the port was closed went unseen.
    if (path == m_ledgerPath) {
        if (dropped || m_ledger.owed() > 0) m_ledger.lostSight(m_clock.now());
    } else {
        m_ledger.reset();
        m_ledgerPath = path;
    }
    m_baud = settings.baud;
    return OpenResult::Ok;
}

void SerialPort::close() {
    std::lock_guard lock(m_mutex);
    closeLocked();
}

void SerialPort::closeLocked() {
    if (m_fd < 0) return;
    purgeLocked();
    (void)::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
}

bool SerialPort::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_fd >= 0;
}

bool SerialPort::lineLost() const {
    std::lock_guard lock(m_mutex);
    return m_lineLost;
}

void SerialPort::setTimeouts(const Timeouts& timeouts) {
    std::lock_guard lock(m_mutex);
    m_timeouts = timeouts;
}

void SerialPort::setAnswerFraming(AnswerFraming framing) {
    std::lock_guard lock(m_mutex);
    m_ledger.setFraming(std::move(framing));
}

void SerialPort::refuseAnswer() {
    std::lock_guard lock(m_mutex);
    m_ledger.refused();
}

void SerialPort::setReadAhead(bool on) {
    std::lock_guard lock(m_mutex);
    m_readAhead = on;
}

bool SerialPort::hasQueuedBytes() {
    std::lock_guard lock(m_mutex);
    if (m_fd < 0) return false;
    awaitPeer();
    if (m_aheadEnd > m_aheadBegin) return true;
    int out = 0;
    if (::ioctl(m_fd, TIOCOUTQ, &out) != 0) out = 0;
    return inputQueued() > 0 || out > 0;
}

void SerialPort::purge() {
    std::lock_guard lock(m_mutex);
    purgeLocked();
}

void SerialPort::discardLeftovers() {
    std::lock_guard lock(m_mutex);
    if (m_fd < 0) return;
    awaitPeer();  // what a peer on the virtual clock has answered so far goes too
    purgeLocked();
}

void SerialPort::purgeLocked() {
    m_aheadBegin = m_aheadEnd = 0;
    if (m_fd < 0) return;
    if (m_virtualClock) {
        // On the virtual clock a written byte is on the line at once, and a flush of bytes on their way
        // would lose them uncounted (a pty drops them or not, as the threads ran): what the peer has sent
        // is let arrive and read away, through the ledger when it counts.
        awaitArrival();
        if (m_ledger.counting()) {
            drainInputLocked();
        } else {
            (void)dropInputLocked();
        }
        return;
    }
    if (m_ledger.counting()) {
        // Dropped input still counts: it may hold answers owed.
        drainInputLocked();
        // A device that answered the last request took all of it: no output is left, and a call is spared
        // on every exchange of a polling link.
        if (!m_ledger.lastRequestAnswered()) ::tcflush(m_fd, TCOFLUSH);
        return;
    }
    ::tcflush(m_fd, TCIOFLUSH);
}

bool SerialPort::dropInputLocked() {
    bool any = false;
    while (true) {
        std::array<std::uint8_t, 256> sink;
        const ssize_t n = ::read(m_fd, sink.data(), sink.size());
        if (n > 0) {
            any = true;
            if (m_virtualClock) m_taken += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return any;
    }
}

void SerialPort::drainInputLocked() {
    while (true) {
        m_aheadBegin = m_aheadEnd = 0;
        std::array<std::uint8_t, 256> sink;  // what is read is dropped: no need to clear it first
        std::size_t kept = 0;
        const ssize_t n = readLine(sink, kept);
        if (n > 0 || (n < 0 && errno == EINTR)) continue;
        break;
    }
    m_aheadBegin = m_aheadEnd = 0;
}

std::size_t SerialPort::inputQueued() const {
    int in = 0;
    if (::ioctl(m_fd, FIONREAD, &in) != 0) return 0;
    return in > 0 ? static_cast<std::size_t>(in) : 0;
}

void SerialPort::awaitPeer() {
    if (!m_virtualClock || m_fd < 0) return;
    m_virtualClock->settle();
    awaitArrival();
}

void SerialPort::awaitArrival() {
    if (!m_virtualClock || m_fd < 0) return;
    const auto deadline = SteadyClock::now() + kPeerWaitGuard;
    while (true) {
        const std::uint64_t sent = m_virtualClock->lineBytes(m_path, VirtualClock::LineDirection::ToPort);
        const std::uint64_t here = m_taken + inputQueued();
        if (here >= sent) return;
        // Nothing more can arrive once the line is gone (also while this waits: an unplug drops what was
        // still on its way), and bytes that never came (a flush on the way) are not waited for again.
        if (hungUp(m_fd) || SteadyClock::now() >= deadline) {
            m_taken += sent - here;
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

std::size_t SerialPort::write(std::span<const std::uint8_t> bytes, Try attempt,
                              const std::function<bool()>& keepWaiting) {
    std::unique_lock lock(m_mutex);
    // Only a try of the same request may take an earlier try's answer.
    if (attempt == Try::First || !std::ranges::equal(bytes, m_lastRequest)) m_ledger.beginExchange();
    m_lastRequest.assign(bytes.begin(), bytes.end());
    while (m_fd >= 0 && !settleStepLocked()) {
        if (!keepWaiting) continue;
        lock.unlock();
        const bool go = keepWaiting();
        lock.lock();
        if (!go) return 0;
    }
    return writeLocked(bytes);
}

bool SerialPort::settleStepLocked() {
    if (m_ledger.settled() || m_ledger.mayGoOut(m_clock.now())) return true;
    // Nothing more can come on a line that is gone, and the request will not go out on it either.
    if (m_lineLost) {
        m_ledger.reset();
        return true;
    }
    // Answers owed may still come until a limit after the last request and the last byte (counted as they
    // come, they may settle the debt before); a line that never falls quiet is given up at last.
    const auto due = [this] {
        return std::min(m_ledger.lastAnswerDue(), m_ledger.queueDue() + kQuietLimitMs);
    };
    const std::uint64_t now = m_clock.now();
    if (now < due()) {
        takeForLocked(static_cast<std::uint32_t>(std::min<std::uint64_t>(kWaitSliceMs, due() - now)));
        return m_ledger.mayGoOut(m_clock.now());
    }
    // No answer owed can begin any more; what came meanwhile is counted, and may move the limit on.
    awaitPeer();
    drainInputLocked();
    if (m_clock.now() < due()) return false;
    m_ledger.reset();
    return true;
}

void SerialPort::takeForLocked(std::uint32_t ms) {
    if (ms == 0) ms = 1;
    Timeouts wait = m_timeouts;
    wait.readInterval = 1;  // soon after bytes came, the ledger has a look at them
    wait.readPerByte = 0;
    wait.readConstant = ms;
    const Timeouts saved = std::exchange(m_timeouts, wait);
    std::array<std::uint8_t, 256> sink{};
    (void)readLocked(sink);
    m_timeouts = saved;
}

std::size_t SerialPort::writeLocked(std::span<const std::uint8_t> bytes) {
    if (m_fd < 0) return 0;
    const auto deadline =
        SteadyClock::now() + Millis(m_timeouts.writePerByte * bytes.size() + m_timeouts.writeConstant);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            m_lineLost = true;  // EIO: the other end is gone
            break;
        }
        const int wait = remainingMs(deadline);
        if (wait == 0) break;
        pollfd p{m_fd, POLLOUT, 0};
        if (::poll(&p, 1, wait) < 0 && errno != EINTR) break;
        if (p.revents & kHangUpEvents) {
            m_lineLost = true;
            break;
        }
    }
    if (done > 0) m_answerDue = true;
    if (m_virtualClock && done > 0) {
        m_virtualClock->addLineTime(done, m_baud);
        m_virtualClock->addLineBytes(m_path, VirtualClock::LineDirection::ToDevice, done);
    }
    // Even a request cut short may be answered.
    if (done > 0) m_ledger.sent(bytes, m_clock.now());
    return done;
}

std::size_t SerialPort::read(std::span<std::uint8_t> bytes) {
    std::lock_guard lock(m_mutex);
    return readLocked(bytes);
}

std::size_t SerialPort::readLocked(std::span<std::uint8_t> bytes) {
    if (m_fd < 0 || bytes.empty()) return 0;
    const bool answerDue = std::exchange(m_answerDue, false);
    // Kept bytes were on the line before this read began: they come first, as the line would give them.
    const std::size_t kept = takeAhead(bytes);
    if (kept == bytes.size()) return kept;
    if (m_virtualClock) return readVirtual(bytes, kept);
    return readReal(bytes, kept, answerDue && kept == 0);
}

std::size_t SerialPort::takeAhead(std::span<std::uint8_t> bytes) {
    const std::size_t n = std::min(bytes.size(), m_aheadEnd - m_aheadBegin);
    std::copy_n(m_ahead.begin() + static_cast<std::ptrdiff_t>(m_aheadBegin), n, bytes.begin());
    m_aheadBegin += n;
    if (m_aheadBegin == m_aheadEnd) m_aheadBegin = m_aheadEnd = 0;
    return n;
}

ssize_t SerialPort::readLine(std::span<std::uint8_t> direct, std::size_t& kept) {
    kept = 0;
    const std::span<std::uint8_t> into = m_readAhead ? std::span<std::uint8_t>(m_ahead) : direct;
    const ssize_t n = ::read(m_fd, into.data(), into.size());
    if (n == 0 || (n < 0 && errno == EAGAIN)) {
        const int error = errno;
        m_ledger.looked(m_clock.now());
        errno = error;
    }
    if (n <= 0) return n;
    if (m_virtualClock) m_taken += static_cast<std::size_t>(n);
    // Answers that pay another exchange's debt never reach the reader.
    kept = m_ledger.arrived(into.first(static_cast<std::size_t>(n)), m_clock.now());
    if (m_readAhead) {
        m_aheadBegin = 0;
        m_aheadEnd = kept;
    }
    return n;
}

std::size_t SerialPort::readReal(std::span<std::uint8_t> bytes, std::size_t done, bool waitFirst) {
    const auto start = SteadyClock::now();
    const auto total = start + Millis(m_timeouts.readPerByte * bytes.size() + m_timeouts.readConstant);
    std::optional<SteadyClock::time_point> interval;  // starts with the first byte received
    if (done > 0 && m_timeouts.readInterval > 0) interval = start + Millis(m_timeouts.readInterval);
    bool hangUp = false;
    while (done < bytes.size()) {
        // The answer to a request just sent is not on the line yet: waiting for it first spares a read
        // that would find nothing.
        if (std::exchange(waitFirst, false)) {
            pollfd p{m_fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, remainingMs(total));
            if (ready == 0) break;  // a silent line
            if (ready > 0 && (p.revents & kHangUpEvents) != 0) hangUp = true;
        }
        std::size_t kept = 0;
        const ssize_t n = readLine(bytes.subspan(done), kept);
        if (n > 0) {
            if (kept == 0) continue;
            done += m_readAhead ? takeAhead(bytes.subspan(done)) : kept;
            if (m_timeouts.readInterval > 0) interval = SteadyClock::now() + Millis(m_timeouts.readInterval);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EIO, or nothing more after a hang-up (a hung-up tty reads as an endless end of file).
        if ((n < 0 && errno != EAGAIN) || hangUp) {
            m_lineLost = true;
            break;
        }
        int wait = remainingMs(total);
        if (interval) wait = std::min(wait, remainingMs(*interval));
        if (wait == 0) break;
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0 && (p.revents & kHangUpEvents) != 0) {
            hangUp = true;  // take what is still queued, then stop
        } else if (ready > 0 && (p.revents & POLLIN) == 0) {
            break;
        }
    }
    if (m_lineLost && done < bytes.size()) {
        // A dead line answers as a silent one does: after the read's time-out, so no caller spins on it.
        int wait = remainingMs(total);
        if (interval) wait = std::min(wait, remainingMs(*interval));
        std::this_thread::sleep_for(Millis(wait));
    }
    return done;
}

// Once the peer has settled and all it wrote is here, no byte can come before time moves on: a read
// that is still short waits out its time-out on the virtual clock alone.
std::size_t SerialPort::readVirtual(std::span<std::uint8_t> bytes, std::size_t done) {
    awaitPeer();
    const std::uint64_t start = m_virtualClock->now();
    const std::uint64_t total = start + m_timeouts.readPerByte * bytes.size() + m_timeouts.readConstant;
    std::optional<std::uint64_t> interval;  // starts with the first byte received
    if (done > 0 && m_timeouts.readInterval > 0) interval = start + m_timeouts.readInterval;
    bool settledAgain = false;
    while (done < bytes.size()) {
        std::size_t kept = 0;
        const ssize_t n = readLine(bytes.subspan(done), kept);
        if (n > 0) {
            m_virtualClock->addLineTime(static_cast<std::size_t>(n), m_baud);
            if (kept == 0) continue;
            done += m_readAhead ? takeAhead(bytes.subspan(done)) : kept;
            if (m_timeouts.readInterval > 0) interval = m_virtualClock->now() + m_timeouts.readInterval;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EIO, or an end of file on a hung-up line: the time-out still passes, as on a silent line.
        if ((n < 0 && errno != EAGAIN) || hungUp(m_fd)) {
            m_lineLost = true;
            break;
        }
        // What the peers do within the time-out (a line going down after the bytes taken) happens first.
        if (!std::exchange(settledAgain, true)) {
            awaitPeer();
            continue;
        }
        // Then time moves to the next moment a peer acts within the time-out (an answer that comes late).
        const std::uint64_t end = interval ? std::min(total, *interval) : total;
        const auto wake = m_virtualClock->nextWakeUp(end);
        if (!wake) break;
        const std::uint64_t now = m_virtualClock->now();
        if (*wake > now) m_virtualClock->advance(*wake - now);
        awaitPeer();
    }
    if (done < bytes.size()) {
        const std::uint64_t end = interval ? std::min(total, *interval) : total;
        const std::uint64_t now = m_virtualClock->now();
        if (end > now) m_virtualClock->advance(end - now);
    }
    return done;
}

}  // namespace vessari

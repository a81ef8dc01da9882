// Pseudo-terminal pair and the thread that answers on its master side.
#include "sim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace vessari::sim {
namespace {

// After this much quiet following some bytes the peer hears that the line is idle.
constexpr auto kIdleGap = std::chrono::milliseconds(20);
constexpr int kWriteStallMs = 100;
// Without a virtual clock nothing counts the bytes on the line: settling trusts a quiet moment and gives up
// after this.
constexpr auto kSettleLimit = std::chrono::milliseconds(1000);
// With one, every byte is counted, so settling waits until what was sent has been answered however long a
// busy machine keeps this thread from running: giving up earlier would turn a slow answer into a lost one.
// This only keeps a broken line from hanging a test.
constexpr auto kSettleGuard = std::chrono::seconds(60);
// The kernel hands bytes from one side of a pty to the other a moment later; settling waits for
// this much quiet before it trusts an empty queue.
constexpr auto kSettleQuiet = std::chrono::microseconds(2000);
// A line that is to go down once the PC has taken the last bytes goes down after this at the latest (with a
// virtual clock, after the guard: the PC takes them when it next looks, however late that is in real time).
constexpr auto kHangUpLimit = std::chrono::milliseconds(1000);
constexpr auto kHangUpPoll = std::chrono::microseconds(500);

void makeRaw(int fd) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return;
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
}

}  // namespace

PtyServer::PtyServer(PtyPeer& peer, VirtualClock* ledger) : m_peer(peer), m_ledger(ledger) {
    if (!openPair()) return;
    // A pty number can come round again on the same clock; only bytes from now on are ours.
    if (m_ledger) {
        m_ledger->newLine(m_path);
        m_received = m_ledger->lineBytes(m_path, VirtualClock::LineDirection::ToDevice);
    }
    m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
}

PtyServer::~PtyServer() {
    stop();
    if (!m_hungUp) {
        for (int fd : {m_slaveHold, m_master}) {
            if (fd >= 0) ::close(fd);
        }
    }
    if (m_wake >= 0) ::close(m_wake);
}

void PtyServer::stop() {
    if (!m_thread.joinable()) return;
    m_thread.request_stop();
    wakeServer();
    m_thread.join();
}

void PtyServer::wakeServer() {
    const std::uint64_t one = 1;
    (void)::write(m_wake, &one, sizeof one);
}

void PtyServer::hangUp() {
    if (!ok()) return;
    stop();
    std::lock_guard lock(m_lineMutex);
    closeLine();
}

void PtyServer::closeLine() {
    if (m_hungUp) return;
    // The descriptors keep their numbers (other threads may still ask ok()); the flag says they are gone.
    m_hungUp = true;
    for (int fd : {m_slaveHold, m_master}) {
        if (fd >= 0) ::close(fd);
    }
}

bool PtyServer::openPair() {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) return false;
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    std::array<char, 128> name{};
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 ||
        ::ptsname_r(m_master, name.data(), name.size()) != 0) {
        ::close(m_master);
        m_master = -1;
        return false;
    }
    m_path = name.data();
    m_slaveHold = ::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_slaveHold < 0 || m_wake < 0) {
        for (int* fd : {&m_slaveHold, &m_wake, &m_master}) {
            if (*fd >= 0) ::close(*fd);
            *fd = -1;
        }
        return false;
    }
    makeRaw(m_slaveHold);
    makeRaw(m_master);
    return true;
}

void PtyServer::run(std::stop_token stop) {
    struct Ended {
        std::atomic<bool>& flag;
        ~Ended() { flag = true; }
    } ended{m_runEnded};
    std::array<std::uint8_t, 512> buffer{};
    bool heardSinceIdle = false;
    auto lastHeard = SteadyClock::now();
    while (!stop.stop_requested()) {
        std::array<pollfd, 2> fds{pollfd{m_master, POLLIN, 0}, pollfd{m_wake, POLLIN, 0}};
        // To the microsecond, so that a paced answer leaves when its line time is up.
        const auto timeout = pollTimeout();
        const timespec wait{static_cast<time_t>(timeout.count() / 1'000'000),
                            static_cast<long>(timeout.count() % 1'000'000 * 1000)};
        const int ready = ::ppoll(fds.data(), fds.size(), &wait, nullptr);
        if (stop.stop_requested()) break;
        if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
            std::uint64_t woken = 0;
            (void)::read(m_wake, &woken, sizeof woken);
        }
        if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
            m_busy = true;
            ssize_t n = 0;
            {
                std::lock_guard lock(m_lineMutex);
                if (m_hungUp) return;
                n = ::read(m_master, buffer.data(), buffer.size());
            }
            if (n > 0) {
                heardSinceIdle = true;
                lastHeard = SteadyClock::now();
                receive(buffer.data(), static_cast<std::size_t>(n));
                // Counted once the answers are queued: settling that sees the bytes heard sees them too.
                m_received += static_cast<std::uint64_t>(n);
            }
            writeDue();
            advanceHangUp();
            m_busy = false;
            if (m_hungUp) return;
            continue;
        }
        writeDue();
        advanceHangUp();
        if (m_hungUp) return;
        // No input this time round (a wake-up from settling is not traffic).
        if (heardSinceIdle && SteadyClock::now() - lastHeard >= kIdleGap) {
            m_peer.lineIdle();
            heardSinceIdle = false;
        }
    }
}

void PtyServer::receive(const std::uint8_t* bytes, std::size_t count) {
    const auto now = SteadyClock::now();
    std::lock_guard lock(m_queueMutex);
    for (auto& out : m_peer.receive(std::span(bytes, count))) {
        // Without a virtual clock a late answer is held back in real time, as a slow one.
        const std::uint32_t realDelay = out.delayMs + (m_ledger ? 0 : out.lateMs);
        auto due = now + std::chrono::milliseconds(realDelay) + std::chrono::microseconds(out.lineUs);
        // A device that works on one request at a time gets to this one once the answer before it is out.
        if (!m_ledger && out.lateFromTurn && !m_queue.empty())
            due = std::max(due, m_queue.back().due + std::chrono::milliseconds(realDelay));
        // A late answer's moment is set when the PC next settles, once the request's line time is on the
        // clock, so that it does not depend on which thread ran first.
        m_queue.push_back({std::move(out.bytes), due, realDelay > 0, out.hangUpAfter,
                           m_ledger ? out.lateMs : 0u, std::nullopt, out.lateFromTurn, std::nullopt, false,
                           m_ledger ? m_ledger->now() : 0u});
    }
}

// Answers go out in order; one held back keeps those behind it waiting.
void PtyServer::writeDue() {
    while (true) {
        std::vector<std::uint8_t> bytes;
        bool hangUp = false;
        {
            std::lock_guard lock(m_queueMutex);
            if (m_queue.empty() || m_queue.front().due > SteadyClock::now() || lateOnClock(m_queue.front()) ||
                awaitsDrain(m_queue.front()))
                return;
            bytes = std::move(m_queue.front().bytes);
            hangUp = m_queue.front().hangUpAfter;
        }
        writeAll(bytes);
        {
            std::lock_guard lock(m_queueMutex);
            // On the virtual clock an answer went out when it was due, however late this thread got to it (a
            // sleep of the PC's jumps over it): those queued behind it run from then.
            if (m_ledger) {
                const Pending& out = m_queue.front();
                m_lastOutAt = std::max(m_lastOutAt, out.virtualDue.value_or(out.receivedAt));
            }
            m_queue.pop_front();
        }
        if (hangUp) {
            // A hang-up drops what the PC has not read yet: the line goes down once it has taken the bytes.
            m_hangUpBytes = bytes.size();
            m_hangUpSince = SteadyClock::now();
            m_hangUp = HangUp::Due;
            return;
        }
    }
}

std::size_t PtyServer::queuedAtPc() const {
    int queued = 0;
    if (::ioctl(m_slaveHold, FIONREAD, &queued) != 0) return 0;
    return queued > 0 ? static_cast<std::size_t>(queued) : 0;
}

bool PtyServer::advanceHangUp() {
    std::lock_guard lock(m_lineMutex);
    const HangUp state = m_hangUp.load();
    if (m_hungUp || state == HangUp::None) return true;
    const std::size_t queued = queuedAtPc();
    if (state == HangUp::Due && queued >= m_hangUpBytes) {
        m_hangUp = HangUp::Delivered;
        return true;  // the PC may take them now
    }
    const SteadyClock::duration limit = m_ledger ? SteadyClock::duration(kSettleGuard) : kHangUpLimit;
    if ((state == HangUp::Delivered && queued == 0) || SteadyClock::now() - m_hangUpSince >= limit) {
        closeLine();
        return true;
    }
    return state == HangUp::Delivered;
}

std::chrono::microseconds PtyServer::pollTimeout() {
    using std::chrono::microseconds;
    if (m_hangUp != HangUp::None) return kHangUpPoll;
    std::lock_guard lock(m_queueMutex);
    // Settling or draining wakes the server.
    if (m_queue.empty() || lateOnClock(m_queue.front()) || awaitsDrain(m_queue.front())) return kIdleGap;
    const auto left = std::chrono::duration_cast<microseconds>(m_queue.front().due - SteadyClock::now());
    return std::clamp<microseconds>(left, microseconds(0), kIdleGap);
}

void PtyServer::writeAll(const std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock(m_lineMutex);
    if (m_hungUp) return;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) break;
        // Nobody reads the line: the answer is lost rather than the server stuck.
        pollfd p{m_master, POLLOUT, 0};
        if (::poll(&p, 1, kWriteStallMs) <= 0) break;
    }
    if (m_ledger && done > 0) m_ledger->addLineBytes(m_path, VirtualClock::LineDirection::ToPort, done);
}

std::size_t PtyServer::pendingInput() const {
    int pending = 0;
    if (::ioctl(m_master, FIONREAD, &pending) != 0) return 0;
    return pending > 0 ? static_cast<std::size_t>(pending) : 0;
}

// Everything the PC has written has been read and answered. Without a ledger an empty input queue
// that stays empty for a moment has to do.
bool PtyServer::answeredAll() {
    // Nothing will be answered any more, once the server's thread has let go of the line: until its poll
    // ends, the PC's side does not see the hang-up.
    if (m_hungUp) return m_runEnded.load();
    if (m_busy) return false;
    // A line about to go down has not settled: until the bytes before it are there, and once they are taken.
    if (!advanceHangUp()) return false;
    if (m_hungUp) {
        wakeServer();
        return false;
    }
    if (!m_ledger) return pendingInput() == 0;
    return m_received >= m_ledger->lineBytes(m_path, VirtualClock::LineDirection::ToDevice);
}

template <class Done>
void PtyServer::waitUntil(Done done) {
    // A line that went down has settled once the server's thread has let go of it (answeredAll).
    if (m_master < 0 || (m_hungUp && m_runEnded)) return;
    const auto deadline =
        SteadyClock::now() + (m_ledger ? SteadyClock::duration(kSettleGuard) : kSettleLimit);
    const auto quietNeeded = m_ledger ? SteadyClock::duration::zero() : kSettleQuiet;
    auto quietSince = SteadyClock::now();
    bool quiet = false;
    while (SteadyClock::now() < deadline) {
        if (answeredAll() && done()) {
            if (!quiet) quietSince = SteadyClock::now();
            quiet = true;
            if (SteadyClock::now() - quietSince >= quietNeeded) return;
        } else {
            quiet = false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // Bytes that never came (flushed on the way): stop waiting for them from now on.
    if (m_ledger) {
        const auto sent = m_ledger->lineBytes(m_path, VirtualClock::LineDirection::ToDevice);
        auto seen = m_received.load();
        while (seen < sent && !m_received.compare_exchange_weak(seen, sent)) {
        }
    }
}

bool PtyServer::lateOnClock(const Pending& p) const {
    return p.lateMs > 0 && (!p.virtualDue || m_ledger->now() < *p.virtualDue);
}

void PtyServer::setLateMoments() {
    const std::uint64_t now = m_ledger->now();
    for (Pending& p : m_queue) {
        if (p.lateMs == 0 || p.virtualDue) continue;
        if (p.fromTurn) {
            if (!p.heardAt) p.heardAt = now;
            // The device gets to it once the answer before it is out.
            if (&p != &m_queue.front()) continue;
            p.virtualDue = std::max(*p.heardAt, m_lastOutAt) + p.lateMs;
        } else {
            p.virtualDue = now + p.lateMs;
        }
        m_ledger->addWakeUp(*p.virtualDue);
    }
}

bool PtyServer::awaitsDrain(const Pending& p) const {
    return m_ledger && p.heldBack && !p.released;
}

bool PtyServer::held(const Pending& p) const {
    return p.heldBack || lateOnClock(p);
}

void PtyServer::settle() {
    bool due = false;
    {
        std::lock_guard lock(m_queueMutex);
        due = !m_queue.empty() && m_queue.front().virtualDue && !lateOnClock(m_queue.front());
    }
    // A late answer whose moment has come goes out now, not at the server's next look.
    if (due && m_master >= 0 && !m_hungUp) wakeServer();
    waitUntil([this] {
        std::lock_guard lock(m_queueMutex);
        setLateMoments();  // every request is answered now
        return m_queue.empty() || held(m_queue.front());
    });
}

void PtyServer::drain() {
    waitUntil([this] {
        std::lock_guard lock(m_queueMutex);
        setLateMoments();
        bool released = false;
        for (Pending& p : m_queue) {
            if (!awaitsDrain(p)) continue;
            p.released = released = true;
            p.due = std::min(p.due, SteadyClock::now());
        }
        if (released) wakeServer();
        return m_queue.empty() || lateOnClock(m_queue.front());
    });
}

}  // namespace vessari::sim

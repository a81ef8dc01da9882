// Pseudo-terminal pair and the thread that answers on its master side.
#include "sim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace vessari::sim {
namespace {

using SteadyClock = std::chrono::steady_clock;

// After this much quiet following some bytes the peer hears that the line is idle.
constexpr int kIdleGapMs = 20;
constexpr int kWriteStallMs = 100;
// The kernel hands bytes from one side of a pty to the other a moment later; settling waits for
// this much quiet before it trusts an empty queue.
constexpr auto kSettleQuiet = std::chrono::microseconds(2000);

void makeRaw(int fd) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return;
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
}

}  // namespace

PtyServer::PtyServer(PtyPeer& peer) : m_peer(peer) {
    if (!openPair()) return;
    m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
}

PtyServer::~PtyServer() {
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_delayCv.notify_all();
        const std::uint64_t one = 1;
        (void)::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    for (int fd : {m_slaveHold, m_master, m_wake}) {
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
    std::array<std::uint8_t, 512> buffer{};
    bool heardSinceIdle = false;
    while (!stop.stop_requested()) {
        std::array<pollfd, 2> fds{pollfd{m_master, POLLIN, 0}, pollfd{m_wake, POLLIN, 0}};
        const int ready = ::poll(fds.data(), fds.size(), kIdleGapMs);
        if (stop.stop_requested()) break;
        if (ready == 0) {
            if (heardSinceIdle) m_peer.lineIdle();
            heardSinceIdle = false;
            continue;
        }
        if (ready < 0 || (fds[0].revents & POLLIN) == 0) continue;
        m_busy = true;
        const ssize_t n = ::read(m_master, buffer.data(), buffer.size());
        if (n > 0) {
            heardSinceIdle = true;
            serveChunk(buffer.data(), static_cast<std::size_t>(n), stop);
        }
        m_busy = false;
    }
}

void PtyServer::serveChunk(const std::uint8_t* bytes, std::size_t count, std::stop_token& stop) {
    for (const auto& out : m_peer.receive(std::span(bytes, count))) {
        if (out.delayMs > 0) {
            std::unique_lock lock(m_delayMutex);
            m_delayCv.wait_for(lock, std::chrono::milliseconds(out.delayMs),
                               [&] { return stop.stop_requested(); });
            if (stop.stop_requested()) return;
        }
        writeAll(out.bytes);
    }
}

void PtyServer::writeAll(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return;
        // Nobody reads the line: the answer is lost rather than the server stuck.
        pollfd p{m_master, POLLOUT, 0};
        if (::poll(&p, 1, kWriteStallMs) <= 0) return;
    }
}

std::size_t PtyServer::pendingInput() const {
    int pending = 0;
    if (::ioctl(m_master, FIONREAD, &pending) != 0) return 0;
    return pending > 0 ? static_cast<std::size_t>(pending) : 0;
}

void PtyServer::settle(std::chrono::milliseconds limit) {
    if (!ok()) return;
    const auto deadline = SteadyClock::now() + limit;
    auto quietSince = SteadyClock::now();
    bool quiet = false;
    while (SteadyClock::now() < deadline) {
        if (!m_busy && pendingInput() == 0) {
            if (!quiet) quietSince = SteadyClock::now();
            quiet = true;
            if (SteadyClock::now() - quietSince >= kSettleQuiet) return;
        } else {
            quiet = false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace vessari::sim

// Serves a simulated device on a pseudo-terminal from its own thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/virtual_clock.h"
#include "sim/pty_peer.h"

namespace vessari::sim {

class PtyServer {
public:
    // With a virtual clock the server keeps the clock's byte ledger of its line, so that settling
    // knows exactly what is still on the way.
    explicit PtyServer(PtyPeer& peer, VirtualClock* ledger = nullptr);
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    bool ok() const { return m_master >= 0 && !m_hungUp; }
    // The path the PC opens (/dev/pts/N).
    const std::string& path() const { return m_path; }

    // Waits until the peer has answered every byte sent to it so far, except answers it holds back on
    // purpose (a slow answer and whatever queues behind it). With a virtual clock the bytes are counted and
    // the wait lasts as long as the machine needs (bounded only against a hang); without one, at most 1 s.
    void settle();
    // Waits in the same way until every answer is out, the held-back ones too (not one that is late on the
    // virtual clock: that one goes out when the clock gets there). With a virtual clock a slow answer goes
    // out only then: its real-time delay would otherwise race the PC's reads, which take no real time.
    void drain();
    // The cable is pulled: the server stops and its side of the line closes, so the PC's end hangs up
    // and the path goes away. Safe while another thread settles.
    void hangUp();

private:
    using SteadyClock = std::chrono::steady_clock;
    struct Pending {
        std::vector<std::uint8_t> bytes;
        SteadyClock::time_point due;
        bool heldBack = false;
        bool hangUpAfter = false;
        std::uint32_t lateMs = 0;                 // late on the virtual clock by this much after the request
        std::optional<std::uint64_t> virtualDue;  // then: not before this time of the virtual clock
        bool fromTurn = false;                    // lateMs runs from when the answer before it went out
        std::optional<std::uint64_t> heardAt;     // then: when its request came, on the virtual clock
        bool released = false;                    // held back, and let go by draining
        std::uint64_t receivedAt = 0;             // when its request came, on the virtual clock
    };
    // Gives the late answers received since the last settling their moment; under m_queueMutex.
    void setLateMoments();
    // Held back on purpose: not due yet, or late on the virtual clock.
    bool held(const Pending& p) const;
    bool lateOnClock(const Pending& p) const;
    // Held back on purpose on a line with a virtual clock: out only once drained.
    bool awaitsDrain(const Pending& p) const;

    bool openPair();
    void stop();
    void wakeServer();
    // Closes this side of the line, under m_lineMutex; the server's thread then ends.
    void closeLine();
    // An answer that ends with the line going down: once its bytes have reached the PC's side and the PC
    // has taken them (or after a limit), the line goes down. Run by the server's thread and by settling;
    // false while the bytes are still on their way or the line is about to go down.
    bool advanceHangUp();
    std::size_t queuedAtPc() const;
    void run(std::stop_token stop);
    void receive(const std::uint8_t* bytes, std::size_t count);
    void writeDue();
    std::chrono::microseconds pollTimeout();
    void writeAll(const std::vector<std::uint8_t>& bytes);
    std::size_t pendingInput() const;
    bool answeredAll();
    template <class Done>
    void waitUntil(Done done);

    PtyPeer& m_peer;
    VirtualClock* m_ledger = nullptr;
    int m_master = -1;
    int m_slaveHold = -1;  // keeps the line alive while no PC has it open
    int m_wake = -1;
    std::string m_path;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_hungUp{false};
    std::atomic<bool> m_runEnded{false};
    std::mutex m_lineMutex;  // the descriptors are used or closed under it once a line can go down
    enum class HangUp { None, Due, Delivered };
    std::atomic<HangUp> m_hangUp{HangUp::None};
    std::size_t m_hangUpBytes = 0;             // the server's thread only
    SteadyClock::time_point m_hangUpSince;     // the server's thread only
    std::atomic<std::uint64_t> m_received{0};  // bytes read from the line, plus any it lost
    mutable std::mutex m_queueMutex;
    std::deque<Pending> m_queue;    // answers in line order
    std::uint64_t m_lastOutAt = 0;  // when the last answer went out, on the virtual clock
    std::jthread m_thread;
};

}  // namespace vessari::sim

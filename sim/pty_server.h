// Serves a simulated device on a pseudo-terminal from its own thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "sim/pty_peer.h"

namespace vessari::sim {

class PtyServer {
public:
    explicit PtyServer(PtyPeer& peer);
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    bool ok() const { return m_master >= 0; }
    // The path the PC opens (/dev/pts/N).
    const std::string& path() const { return m_path; }

    // Waits (real time, at most `limit`) until the peer has answered every byte sent to it so far.
    void settle(std::chrono::milliseconds limit = std::chrono::milliseconds(1000));

private:
    bool openPair();
    void run(std::stop_token stop);
    void serveChunk(const std::uint8_t* bytes, std::size_t count, std::stop_token& stop);
    void writeAll(const std::vector<std::uint8_t>& bytes);
    std::size_t pendingInput() const;

    PtyPeer& m_peer;
    int m_master = -1;
    int m_slaveHold = -1;  // keeps the line alive while no PC has it open
    int m_wake = -1;
    std::string m_path;
    std::atomic<bool> m_busy{false};
    std::mutex m_delayMutex;
    std::condition_variable m_delayCv;
    std::jthread m_thread;
};

}  // namespace vessari::sim

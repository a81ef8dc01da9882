// A simulated expander served on a pseudo-terminal, for tests and the vessari-sim program.
#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/virtual_clock.h"
#include "sim/expander_sim.h"
#include "sim/pty_server.h"

namespace vessari::sim {

class SimulatedExpander {
public:
    // With a virtual clock, every virtual sleep first lets the expander answer what it has received.
    explicit SimulatedExpander(Clock& clock);
    ~SimulatedExpander();
    SimulatedExpander(const SimulatedExpander&) = delete;
    SimulatedExpander& operator=(const SimulatedExpander&) = delete;

    bool ok() const { return m_server.ok(); }
    const std::string& portPath() const { return m_server.path(); }
    ExpanderSim& device() { return m_device; }
    void settle() { m_server.settle(); }
    // The adapter is unplugged: the PC's open port hangs up and the device path goes away.
    void unplug() { m_server.hangUp(); }
    // Also waits for the answers held back on purpose (a slow answer).
    void drain() { m_server.drain(); }

private:
    ExpanderSim m_device;
    VirtualClock* m_virtualClock = nullptr;
    PtyServer m_server;
    int m_settleHook = 0;
};

}  // namespace vessari::sim

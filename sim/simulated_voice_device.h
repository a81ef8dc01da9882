// A simulated voice device served on a pseudo-terminal, for tests and the vessari-sim program.
#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/virtual_clock.h"
#include "sim/pty_server.h"
#include "sim/voice_device_sim.h"

namespace vessari::sim {

class SimulatedVoiceDevice {
public:
    // With a virtual clock, every virtual sleep first lets the device answer what it has received.
    explicit SimulatedVoiceDevice(Clock& clock);
    ~SimulatedVoiceDevice();
    SimulatedVoiceDevice(const SimulatedVoiceDevice&) = delete;
    SimulatedVoiceDevice& operator=(const SimulatedVoiceDevice&) = delete;

    bool ok() const { return m_server.ok(); }
    const std::string& portPath() const { return m_server.path(); }
    VoiceDeviceSim& device() { return m_device; }
    void settle() { m_server.settle(); }
    // The adapter is unplugged: the PC's open port hangs up and the device path goes away.
    void unplug() { m_server.hangUp(); }

private:
    VoiceDeviceSim m_device;
    VirtualClock* m_virtualClock = nullptr;
    PtyServer m_server;
    int m_settleHook = 0;
};

}  // namespace vessari::sim

// In-process simulated voice device.
#include "sim/simulated_voice_device.h"

namespace vessari::sim {

// Members initialise in their declaration order, so m_device and m_virtualClock are ready before
// m_server is built from them.
SimulatedVoiceDevice::SimulatedVoiceDevice(Clock& clock)
    : m_device(clock),
      m_virtualClock(dynamic_cast<VirtualClock*>(&clock)),
      m_server(m_device, m_virtualClock) {
    if (m_virtualClock) m_settleHook = m_virtualClock->addSettleHook([this] { m_server.settle(); });
}

SimulatedVoiceDevice::~SimulatedVoiceDevice() {
    // Removes the settle hook, whose lambda captures this, so the clock never calls into a
    // destroyed server.
    if (m_virtualClock) m_virtualClock->removeSettleHook(m_settleHook);
}

}  // namespace vessari::sim

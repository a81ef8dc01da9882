// What the simulated expander does on its own in vessari-sim's demonstration mode: an event now and
// then, and partition and analog values that move.
#pragma once

#include "sim/expander_sim.h"

namespace vessari::sim {

constexpr std::uint32_t kDemoPeriodMs = 3000;

// The code of the system the demonstration belongs to: --demo gives it to the expander unless a
// --system-file names another, and the build's demonstration system file holds it, so the two meet at once.
constexpr std::uint16_t kDemoSystemCode = 0x5A3C;

// Step `step` (0, 1, 2, ...) of the demonstration: logs one event and moves the state bytes.
void RunDemoStep(ExpanderSim& device, int step);

}  // namespace vessari::sim

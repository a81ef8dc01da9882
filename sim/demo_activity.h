// What the simulated expander does on its own in vessari-sim's demonstration mode: an event now and
// then, and partition and analog values that move.
#pragma once

#include "sim/expander_sim.h"

namespace vessari::sim {

constexpr std::uint32_t kDemoPeriodMs = 3000;

// Step `step` (0, 1, 2, ...) of the demonstration: logs one event and moves the state bytes.
void RunDemoStep(ExpanderSim& device, int step);

}  // namespace vessari::sim

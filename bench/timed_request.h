// One programming request timed against the simulator's paced line: wall time against the line time plus the
// waits the operation makes.
#pragma once

#include <chrono>
#include <cstdio>

#include "bench/wait_counting_clock.h"
#include "core/programming/cprogram_dialog.h"
#include "sim/expander_sim.h"

namespace vessari::bench {

// Runs the request and prints its line; true when it succeeded.
inline bool TimeRequest(const char* name, CProgramDialog& request, const WaitCountingClock& clock,
                        const sim::ExpanderSim& line) {
    const std::uint64_t sleptBefore = clock.slept();
    const std::uint64_t lineBefore = line.pacedLineMicros();
    const auto start = std::chrono::steady_clock::now();
    request.OnTimer();
    const bool ok = request.m_nResult == kRunOk;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double waits = static_cast<double>(clock.slept() - sleptBefore) / 1000.0;
    const double lineTime = static_cast<double>(line.pacedLineMicros() - lineBefore) / 1e6;
    const double expected = lineTime + waits;
    std::printf("%-28s wall %7.3f s   line %7.3f s + waits %7.3f s = %7.3f s   ratio %.3f%s\n", name, wall,
                lineTime, waits, expected, wall / expected, ok ? "" : "   (FAILED)");
    return ok;
}

}  // namespace vessari::bench

// The runners an engine can dispatch to; a runner that is not there is never reached.
#pragma once

#include <array>
#include <functional>

#include "core/programming/program_operation.h"

namespace vessari {

class CProgramDialog;

// A runner works on the request held by the dialog and returns a result (kRunOk, kRunStopped ...).
using RunnerFunction = std::function<int(CProgramDialog&)>;

class RunnerRegistry {
public:
    void add(ProgramRunner runner, RunnerFunction function);
    // nullptr when the registry has no such runner.
    const RunnerFunction* find(ProgramRunner runner) const;

private:
    std::array<RunnerFunction, kProgramRunnerCount> m_runners;
};

// The runners this program has. A request whose runner is not among them ends with Cancel before any
// exchange, so an operation that is not built yet can never touch a device or the model.
const RunnerRegistry& ProgramRunners();

}  // namespace vessari

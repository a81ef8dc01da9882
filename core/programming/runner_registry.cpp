// The registry of runners and the program's own set.
#include "core/programming/runner_registry.h"

#include <utility>

#include "core/programming/cprogram_dialog.h"

namespace vessari {
namespace {

// The enum value is the slot index, so declaration order in ProgramRunner fixes each runner's
// slot.
std::size_t indexOf(ProgramRunner runner) {
    return static_cast<std::size_t>(runner);
}

// Binds each ProgramRunner to its CProgramDialog member. The order of add calls does not matter
// because each call writes its own slot. A runner that is never added makes find return nullptr.
RunnerRegistry buildProgramRunners() {
    RunnerRegistry registry;
    // Each runner is added here as it is built.
    registry.add(ProgramRunner::ProgramExpander, &CProgramDialog::ProgramExpander);
    registry.add(ProgramRunner::ProgramRouter, &CProgramDialog::ProgramRouter);
    registry.add(ProgramRunner::ProgramRadioDevice, &CProgramDialog::ProgramRadioDevice);
    registry.add(ProgramRunner::RemoveRadioDevice, &CProgramDialog::RemoveRadioDevice);
    registry.add(ProgramRunner::ReadRadioDeviceProperties, &CProgramDialog::ReadRadioDeviceProperties);
    registry.add(ProgramRunner::ReadExpanderProperties, &CProgramDialog::ReadExpanderProperties);
    registry.add(ProgramRunner::ReadRouterProperties, &CProgramDialog::ReadRouterProperties);
    registry.add(ProgramRunner::ClearExpander, &CProgramDialog::ClearExpander);
    registry.add(ProgramRunner::SendPartitionCommand, &CProgramDialog::SendPartitionCommand);
    registry.add(ProgramRunner::SendGroupsCommand, &CProgramDialog::SendGroupsCommand);
    registry.add(ProgramRunner::SendSupervisionCommand, &CProgramDialog::SendSupervisionCommand);
    registry.add(ProgramRunner::SendModeCommand, &CProgramDialog::SendModeCommand);
    registry.add(ProgramRunner::RestartExpander, &CProgramDialog::RestartExpander);
    registry.add(ProgramRunner::RemoteControlDevice, &CProgramDialog::RemoteControlDevice);
    registry.add(ProgramRunner::ReadChildDevicesStatus, &CProgramDialog::ReadChildDevicesStatus);
    registry.add(ProgramRunner::ProgramSystemDevice, &CProgramDialog::ProgramSystemDevice);
    registry.add(ProgramRunner::RemoveSystemDevice, &CProgramDialog::RemoveSystemDevice);
    registry.add(ProgramRunner::ExportToKeypad, &CProgramDialog::ExportToKeypad);
    registry.add(ProgramRunner::ImportFromKeypad, &CProgramDialog::ImportFromKeypad);
    registry.add(ProgramRunner::ProgramTouchMemoryKeys, &CProgramDialog::ProgramTouchMemoryKeys);
    registry.add(ProgramRunner::ExchangeWithKeyModule, &CProgramDialog::ExchangeWithKeyModule);
    return registry;
}

}  // namespace

// at() checks the index, so a runner outside the storage throws instead of writing past it. A
// second add for the same runner replaces the first function.
void RunnerRegistry::add(ProgramRunner runner, RunnerFunction function) {
    m_runners.at(indexOf(runner)) = std::move(function);
}

// Returns a pointer into the registry's own storage, valid while the registry lives. An empty slot
// converts to false and gives nullptr.
const RunnerFunction* RunnerRegistry::find(ProgramRunner runner) const {
    const RunnerFunction& function = m_runners.at(indexOf(runner));
    return function ? &function : nullptr;
}

// A function-local static is built on the first call, with initialization that C++11 makes
// thread-safe; every later call returns the same registry.
const RunnerRegistry& ProgramRunners() {
    static const RunnerRegistry registry = buildProgramRunners();
    return registry;
}

}  // namespace vessari

// Program-wide state.
#include "core/app_state.h"

#include <cstring>

#include "core/model/model_defaults.h"

namespace vessari {

// comPort gets references to settings and monitor, which are declared before it and so are already
// built. The model is allocated without initialisation and then zeroed byte for byte.
AppState::AppState(Clock& clock, MessageService& messages)
    : comPort(clock, messages, settings, monitor),
      m_clock(clock),
      m_messages(messages),
      m_model(std::make_unique_for_overwrite<SystemModel>()) {
    std::memset(m_model.get(), 0, sizeof(SystemModel));
}

void AppState::setStatusText(std::string text) {
    std::lock_guard lock(m_statusMutex);
    m_statusText = std::move(text);
}

std::string AppState::statusText() const {
    std::lock_guard lock(m_statusMutex);
    return m_statusText;
}

// Zeroing settings also clears Flags and ActiveTab; callers reload the defaults afterwards, as
// OnInitDialog does.
void AppState::resetRuntimeState() {
    std::memset(m_model.get(), 0, sizeof(SystemModel));
    std::memset(&settings, 0, sizeof settings);
    titleBuffer.clear();
    systemFile.clear();
    ResetMonitorState(monitor, m_clock.tickCount());
}

// Clearing systemFile means a later save has no file to write to without a dialog.
void AppState::newSystem() {
    NewSystemModel(*m_model, random, settings.Flags, monitor);
    titleBuffer = "New...";
    systemFile.clear();
    untouchedNew = true;
}

}  // namespace vessari

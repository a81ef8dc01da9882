// Talvoro's program-wide state: the one model, the settings, the monitoring tables and the title.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "core/files/program_settings.h"
#include "core/link/ccom_port.h"
#include "core/link/link_busy.h"
#include "core/model/monitor_state.h"
#include "core/model/random_sequence.h"
#include "core/model/system_model.h"
#include "core/programming/program_services.h"
#include "platform/clock.h"
#include "platform/message_service.h"
#include "platform/unavailable_ldv_interface.h"

namespace vessari {

class AppState {
public:
    AppState(Clock& clock, MessageService& messages);

    SystemModel& model() { return *m_model; }
    const SystemModel& model() const { return *m_model; }
    ProgramSettings settings{};
    MonitorState monitor;
    CComPort comPort;                   // the program's one expander link (g_ComPort)
    LinkBusy linkBusy;                  // g_bLinkBusy: the GUI thread's exchanges hold the link
    UnavailableLdvInterface ldvDriver;  // what the engine's LonWorks link objects are built over
    CRandomSequence random;
    std::filesystem::path programDir;  // ends with a separator
    bool untouchedNew = false;         // a new model nobody has touched: no save question
    std::string titleBuffer;           // "New..." or the path of the system file
    // The file the model was loaded from or last saved to; empty for a new or unsaved model. Saving
    // without a dialog writes only here, never to another file.
    std::string systemFile;

    Clock& clock() { return m_clock; }
    MessageService& messages() { return m_messages; }
    // What a programming request works with.
    ProgramServices programServices() {
        return {comPort, m_clock, m_messages, linkBusy, ldvDriver, &monitor};
    }

    // The status line text the pages and the monitoring worker write.
    void setStatusText(std::string text);
    std::string statusText() const;

    // Zeroes model, settings, title and puts the monitoring tables into their start state.
    void resetRuntimeState();
    // A new model with the title "New..." and the untouched flag set.
    void newSystem();

private:
    Clock& m_clock;
    MessageService& m_messages;
    std::unique_ptr<SystemModel> m_model;
    mutable std::mutex m_statusMutex;
    std::string m_statusText = "Norm";
};

}  // namespace vessari

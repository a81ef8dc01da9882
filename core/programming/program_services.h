// The services a programming request works with: the link, the clock, the message boxes and the flags.
#pragma once

#include "core/link/ccom_port.h"
#include "core/link/link_busy.h"
#include "core/model/monitor_state.h"
#include "platform/clock.h"
#include "platform/ldv_interface.h"
#include "platform/message_service.h"

namespace vessari {

struct ProgramServices {
    CComPort& port;                   // the program's one expander link (g_ComPort)
    Clock& clock;                     // every wait of the engine
    MessageService& messages;         // every message box of the engine
    LinkBusy& linkBusy;               // g_bLinkBusy
    LdvInterface& ldvDriver;          // the LonWorks driver the request's link objects are built over
    MonitorState* monitor = nullptr;  // the monitoring tables the status reading fills
};

}  // namespace vessari

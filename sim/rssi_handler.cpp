// Refreshing the RSSI register.
#include "sim/rssi_handler.h"

namespace vessari::sim {

void RssiHandler::tick(HandlerContext& context) {
    ExpanderState& s = context.state;
    s.memory.setRam(kRamRssi, s.rssi.next(s.memory.rom(kRomRadioChannel)));
}

}  // namespace vessari::sim

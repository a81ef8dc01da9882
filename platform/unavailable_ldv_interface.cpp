// A network-interface driver that is not there.
#include "platform/unavailable_ldv_interface.h"

namespace vessari {

LdvStatus UnavailableLdvInterface::open(const std::string&, LdvHandle& handle, std::uintptr_t,
                                        std::uint32_t) {
    // The handle is overwritten with kLdvNoHandle even though opening fails, so the caller holds
    // no value from before.
    handle = kLdvNoHandle;
    return LDV_NOT_FOUND;
}

// Like read, write and registerEvent, close ignores its arguments and reports LDV_NOT_OPEN, since
// no open call here ever succeeds.
LdvStatus UnavailableLdvInterface::close(LdvHandle) {
    return LDV_NOT_OPEN;
}

LdvStatus UnavailableLdvInterface::read(LdvHandle, std::uint8_t*, std::uint16_t) {
    return LDV_NOT_OPEN;
}

LdvStatus UnavailableLdvInterface::write(LdvHandle, const std::uint8_t*, std::uint16_t) {
    return LDV_NOT_OPEN;
}

LdvStatus UnavailableLdvInterface::registerEvent(LdvHandle, AutoResetEvent*) {
    return LDV_NOT_OPEN;
}

}  // namespace vessari

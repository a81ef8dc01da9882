// The network-interface driver of the programs: no such driver exists on this platform.
#pragma once

#include "platform/ldv_interface.h"

namespace vessari {

// Opening reports LDV_NOT_FOUND, the status a driver gives for an interface name it does not know:
// with no driver installed, no interface name is known. Nothing is loaded, so the programs start
// without the driver, and the other calls answer as for a handle that was never opened.
class UnavailableLdvInterface final : public LdvInterface {
public:
    LdvStatus open(const std::string& name, LdvHandle& handle, std::uintptr_t window,
                   std::uint32_t tag) override;
    LdvStatus close(LdvHandle handle) override;
    LdvStatus read(LdvHandle handle, std::uint8_t* buffer, std::uint16_t size) override;
    LdvStatus write(LdvHandle handle, const std::uint8_t* buffer, std::uint16_t length) override;
    LdvStatus registerEvent(LdvHandle handle, AutoResetEvent* event) override;
};

}  // namespace vessari

// The names of the network-interface driver's statuses, as an open failure shows them.
#pragma once

#include <cstdint>
#include <string>

namespace vessari {

// Statuses 0..10 read "LDV_OK (0)", 11..34 "LDVX_INITIALIZATION_FAILED      = 11"; a status past the
// table gets a generic name instead of whatever lies beyond it.
std::string ldvStatusName(std::uint16_t status);

}  // namespace vessari

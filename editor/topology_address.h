// Depth of a topology address and the node that holds an address.
#pragma once

#include <cstdint>

#include "core/model/system_model.h"

namespace vessari {

// Number of levels below the CN (0-5), for either address form.
int AddressDepth(std::uint32_t address);

// Node number holding the address: 0-15 expanders, 16-31 routers (dynamic form), or -1 when none.
int FindExpanderByAddress(const SystemModel& m, std::uint32_t address);

}  // namespace vessari

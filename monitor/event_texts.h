// The event texts of the log record codes.
#pragma once

#include <cstdint>
#include <string>

namespace vessari {

// The event text of a code for a new or restored event; the type byte selects the variants, dynamic
// routing the programming text's "/router".
std::string EventText(bool dynamicRouting, std::uint8_t typeByte, std::uint8_t code, bool isNew);

}  // namespace vessari

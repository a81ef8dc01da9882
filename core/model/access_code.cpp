// Access code helpers.
#include "core/model/access_code.h"

#include <cstdio>

namespace vessari {

std::string accessCodeDigits(const std::uint8_t (&field)[4]) {
    char text[8];
    // Only the first two bytes are shown, as uppercase hex: 0x47 and 0x25 give "4725".
    std::snprintf(text, sizeof text, "%02X%02X", field[0], field[1]);
    return text;
}

}  // namespace vessari

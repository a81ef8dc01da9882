// Durations as the program writes them: hours, minutes with one apostrophe, seconds with two.
#pragma once

#include <cstdint>
#include <string>

namespace vessari {

// 3725 s -> "1h2'5''" (short form "1h2'"), 125 s -> "2'5''", 7 s -> "7''".
std::string FormatDuration(std::uint32_t seconds, bool shortForm);

}  // namespace vessari

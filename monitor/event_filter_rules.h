// The list filter of the Events tab: which lines pass, and how the filter's range texts become masks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/files/program_settings.h"
#include "monitor/event_records.h"

namespace vessari {

// The settings' 64-bit child address mask (address n = bit n).
std::uint64_t addressMask(const ProgramSettings& s);
void setAddressMask(ProgramSettings& s, std::uint64_t mask);

// True when the line's group, expander, child address and parameter (partition 16 tests bit 0) pass the
// settings' masks.
bool PassesFilter(const LogEvent& line, const ProgramSettings& s);

// A range text "1,3,5-12": numbers and ranges a-b separated by commas.
struct RangeParse {
    enum class Error { None, Symbol, OutOfBounds, NoNumber };
    Error error = Error::None;
    std::string symbol;      // the character that is not allowed, whole (UTF-8)
    std::uint64_t mask = 0;  // built so far
};

// Every character must be a digit, ',' or '-' (checked whatever the radio says).
RangeParse CheckRangeSymbols(std::string_view text);
// The mask of a text whose symbols passed; values above `highest` or too large for an int are out of
// bounds; a range a-b with a > b sets nothing.
RangeParse ParseRangeText(std::string_view text, int highest);

}  // namespace vessari

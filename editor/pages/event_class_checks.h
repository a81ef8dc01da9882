// The seven checks of the event classes a monitoring link transmits: bits 0-4, 6 and 7 of one byte whose
// bit 5 the device wants set.
#pragma once

#include <cstdint>

#include "editor/page_binder.h"

namespace vessari {

constexpr int kEventClassIds[] = {1013, 1025, 1026, 1027, 1028, 1029, 1030};
constexpr std::uint8_t kEventClassAlwaysSet = 0x20;

// The row of check e (0-6) over the byte `word` names.
constexpr Binding EventClassCheck(int e, WordAccessor word) {
    constexpr const char* kTexts[] = {"Armings / Disarmings",
                                      "Child devices alarms",
                                      "Child devices faults",
                                      "Expanders faults",
                                      "Expanders programming",
                                      "Outputs activation",
                                      "Tampers"};
    constexpr unsigned kBits[] = {0, 1, 2, 3, 4, 6, 7};
    return {
        .id = kEventClassIds[e], .kind = BindKind::Check, .text = kTexts[e], .word = word, .lo = kBits[e]};
}

}  // namespace vessari

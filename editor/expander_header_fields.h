// The fields of an expander's header word that the editor reads, by expander number.
#pragma once

#include <cstdint>

#include "core/model/system_model.h"

namespace vessari {

inline int expanderTypeOf(const SystemModel& m, int i) {
    return static_cast<int>(ExpanderHeaderBits::ExpanderType::get(m.Expanders[i].ExpanderHeader));
}
inline std::uint32_t expanderAddressOf(const SystemModel& m, int i) {
    return ExpanderHeaderBits::Address::get(m.Expanders[i].ExpanderHeader);
}

}  // namespace vessari

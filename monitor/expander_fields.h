// The expander fields the monitoring views read from the system model, by expander number.
#pragma once

#include <cstdint>
#include <string>

#include "core/model/system_model.h"
#include "platform/code_page.h"

namespace vessari {

inline std::uint32_t expanderAddress(const SystemModel& m, int e) {
    return ExpanderHeaderBits::Address::get(m.Expanders[e].ExpanderHeader);
}

inline int expanderType(const SystemModel& m, int e) {
    return static_cast<int>(ExpanderHeaderBits::ExpanderType::get(m.Expanders[e].ExpanderHeader));
}

// The comment of device `a` on expander `e`.
inline std::string deviceComment(const SystemModel& m, int e, int a) {
    return cp1251ToUtf8(fieldText(m.Comments[e][a], sizeof m.Comments[e][a]));
}

}  // namespace vessari

// The comment the system model keeps for a device, as the monitoring views show it.
#pragma once

#include <string>

#include "core/model/system_model.h"
#include "platform/code_page.h"

namespace vessari {

// The comment of device `a` on expander `e`, in UTF-8.
inline std::string deviceComment(const SystemModel& m, int e, int a) {
    return cp1251ToUtf8(fieldText(m.Comments[e][a], sizeof m.Comments[e][a]));
}

}  // namespace vessari

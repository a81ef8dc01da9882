// The comment the system model keeps for a device, as the monitoring views show it.
#pragma once

#include <string>

#include "core/model/system_model.h"
#include "editor/config_tree.h"
#include "platform/code_page.h"

namespace vessari {

// The comment of device `a` on expander `e`, in UTF-8.
inline std::string deviceComment(const SystemModel& m, int e, int a) {
    return cp1251ToUtf8(CommentText(m, e, a));
}

}  // namespace vessari

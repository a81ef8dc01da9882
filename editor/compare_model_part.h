// What a property sheet changed for one node, and the programming and saved marks that follow from it.
#pragma once

#include "core/model/system_model.h"

namespace vessari {

// Bits of the comparison's result.
constexpr int kCompareConfig = 1;     // the node's configuration data changed
constexpr int kCompareAnything = 2;   // anything of the node changed, names and comments included
constexpr int kCompareGlobalMap = 4;  // a local partition got another global-partition number

// Compares node 0-15 (expander) or 16-31 (router) between two images of the model: 0, 2, 3 or 7 for
// expanders, 0 or 3 for routers.
int CompareModelPart(int node, const SystemModel& before, const SystemModel& after);

// Sets the marks a comparison result asks for on `m`. True when the views must be rebuilt.
bool ApplyCompareMarks(SystemModel& m, int node, int result);

// What the system sheet changed, from the widest reach down.
enum class SystemChange {
    None,
    Other,    // something else of the model: the CN is programmed again
    Jamming,  // the jamming criteria: every expander and router
    Radio,    // channel, system code or long-range mode: every node and every device record
};

SystemChange CompareSystemProperties(const SystemModel& before, const SystemModel& after);

// Marks all 16 expanders and routers (present or not) as the change asks and clears `Saved`.
void ApplySystemMarks(SystemModel& m, SystemChange change);

}  // namespace vessari

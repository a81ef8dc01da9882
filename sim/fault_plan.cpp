// Fault bookkeeping.
#include "sim/fault_plan.h"

namespace vessari::sim {

bool FaultPlan::take(Fault fault) {
    int& left = m_left[index(fault)];
    if (left == 0) return false;
    if (int& after = m_after[index(fault)]; after > 0) {
        --after;
        return false;
    }
    if (left > 0) --left;
    return true;
}

}  // namespace vessari::sim

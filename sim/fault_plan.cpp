// Fault bookkeeping.
#include "sim/fault_plan.h"

#include <algorithm>

namespace vessari::sim {

void AnswerFate::shape(std::vector<std::uint8_t>& bytes, std::uint32_t& late) const {
    if (garbled && !bytes.empty()) bytes.back() ^= 0xFF;
    if (garbleAt && *garbleAt < bytes.size()) bytes[*garbleAt] ^= garbleMask;
    if (cutAfter) bytes.resize(std::min(bytes.size(), *cutAfter));
    bytes.insert(bytes.end(), noise.begin(), noise.end());
    if (lateMs > 0) late = lateMs;
}

std::vector<std::uint8_t> NoiseFrame(std::uint8_t header) {
    // Header, N = 0, a status no answer has, and a checksum that fails (it would be header ^ 0x37).
    return {header, 0x00, 0x37, 0x00};
}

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

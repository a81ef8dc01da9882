// The actuating block's "General" table (dialog 241) and its "Loops/outputs" table (dialog 243) over the
// device's record and its extension block E (the context's `block`, else the device's block in the model);
// the loop types and the time limitation spread over several words and are coded by the functions below.
#pragma once

#include <cstdint>

#include "core/model/system_model.h"
#include "editor/page_binder.h"

namespace vessari {

extern const PageSpec kZefRCommonPage;
extern const PageSpec kZefRInOutPage;

// General.
constexpr int kZefROwnLoopId = 1040;  // "Own SL" / "Partitions   -"
constexpr int kZefRRangeId = 1039;    // "from 1 to 8" / "from 9 to 16"
constexpr int kZefRHzqId = 1041;      // "Block of remote indication" / "LA"
// Loops/outputs.
constexpr int kZefRLoopTypeId = 1014;  // SL1; SL2..SL4 are 1015..1017
constexpr int kZefRLoopCount = 4;
constexpr int kZefRSl1Id = 1002;  // SL1's partition, shown from the General page
constexpr int kZefRSl2Id = 1003;  // SL2..SL4 are 1003..1005, with spins 1094..1096
constexpr int kZefRSpinId = 1093;
constexpr int kZefRDelayId = 1027;
constexpr int kZefRActuationId = 1023;
constexpr int kZefRTimeLimitId = 1028;
constexpr int kZefRAlarmsId = 1013;
constexpr int kZefRFaultsId = 1019;
constexpr int kZefRTampersId = 1020;
constexpr int kZefRPartitionButtonId = 1060;  // partition p + 1 is button 1060 + p

// Loop type items: "Do not process", "Secure", "Fire", "Fire with reset", "Panic".
enum ZefRLoopItem { kLoopOff, kLoopSecure, kLoopFire, kLoopFireReset, kLoopPanic };
// Loop `loop` (0..3, SL1..SL4): its off bit in R0/R1, its kind in E5, its fire variant in R2.
int ZefRLoopType(const ChildDeviceRecord& d, std::uint8_t e5, int loop);
void StoreZefRLoopType(ChildDeviceRecord& d, std::uint8_t& e5, int loop, int item);

}  // namespace vessari

// The kind rows of the keypad's and keyfob's "General" pages as binding tables over `DeviceOptions` and the
// radio setting bytes: KMD-R (dialog 196) and GYT with Nolba-R (dialog 148, `form` = subtype).
#pragma once

#include "editor/page_binder.h"

namespace vessari {

extern const PageSpec kKmdPage;
extern const PageSpec kGytPage;

constexpr int kKmdIndicationId = 1037;  // "Local" / "Global"
constexpr int kGytBlockingId = 1013;
constexpr int kGytKeepStarId = 1020;
constexpr int kGytAutoBlockingId = 1016;
constexpr int kGytCombinationId = 1007;
constexpr int kNolbaSubtype = 1;

}  // namespace vessari

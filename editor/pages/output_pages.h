// The "General" tables of the output modules and sounders over the device's radio setting bytes and its
// output-modules group: YT-R (dialog 186), YT-R2 (232), Kobrel-R and Kobrel-R v.2 (197), Pelmis-KVR (264).
// The context's `form` is the subtype.
#pragma once

#include "editor/page_binder.h"

namespace vessari {

extern const PageSpec kYtRPage;
extern const PageSpec kYtR2Page;
// Subtype 3 has the pressure slider and a "multifrequent" sound; subtype 1 a "manual choice".
const PageSpec& KobrelPage(int subtype);
constexpr int kKobrelV2Subtype = 3;
extern const PageSpec kPelmisKvrPage;

constexpr int kYtR2ActivateId = 1016;
constexpr int kYtR2LineId = 1013;
constexpr int kKobrelPressureId = 1017;

}  // namespace vessari

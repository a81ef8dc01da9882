// The "General" tables of the type-13 devices over their radio setting bytes and output-modules group: the
// voice sounder Calvine-R (dialog 230), the personal device Morrit-R (261) and the light panel Vintor-R
// (262).
#pragma once

#include <string>

#include "editor/page_binder.h"

namespace vessari {

extern const PageSpec kCalvinePage;
extern const PageSpec kMorritPage;
extern const PageSpec kVintorPage;
constexpr int kMorritSubtype = 3;
constexpr int kVintorSubtype = 4;

constexpr int kMorritNoLinkId = 1023;
constexpr int kMorritOnceId = 1007;
constexpr int kMorritRedVibroId = 1013;
constexpr int kMorritGreenVibroId = 1018;
constexpr int kMorritIntensityId = 1017;
constexpr int kVintorBrightnessId = 1017;
constexpr int kVintorGlowId = 1007;
constexpr int kVintorSupplyId = 1038;
constexpr int kVintorReserveId = 1023;
constexpr int kVintorFirstLifeId = 1130;

// Whether a Vintor-R page holds the external primary supply (the triggering page's first time limit reads
// "No" then).
bool VintorExternalSupply(const PageBinder& page);

}  // namespace vessari

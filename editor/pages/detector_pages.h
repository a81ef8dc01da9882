// The kind rows of the security and technological detectors' "General" pages as binding tables over the
// device's radio setting bytes and options: Tamrel (dialog 147), Lisvar-R (193), TUMX with KLAV and ZOKT-R
// (151), Husta-R (249), Fenmor-R (250). The context's `form` is the device's subtype.
#pragma once

#include <utility>

#include "editor/page_binder.h"

namespace vessari {

// Tamrel subtype 3 (curtain detectors) has the range combo and "Control SL"; the others the sensitivity.
const PageSpec& TamrelPage(int subtype);
constexpr int kTamrelCurtainSubtype = 3;
extern const PageSpec kLisvarPage;
extern const PageSpec kTumxPage;
constexpr int kKlavSubtype = 3;
constexpr int kZoktSubtype = 4;
extern const PageSpec kHustaPage;
extern const PageSpec kFenmorPage;

constexpr int kTumxLoopTypeId = 1031;
constexpr int kTumxAcknowledgeId = 1025;
constexpr int kFenmorAnalogId = 1031;
constexpr int kFenmorUpperId = 1018;
constexpr int kFenmorLowerId = 1019;

// The Fenmor threshold lists: item i's temperature; the last item "No" has 255.
constexpr int kThresholdItems = 16;
constexpr int kNoThreshold = 255;
int FenmorUpperValue(int index);
int FenmorLowerValue(int index);
// The other threshold moved so that the lower stays below the upper: after the upper changed the lower
// steps colder, after the lower changed the upper steps warmer; "No" on either side stops it.
// Returns {upper index, lower index}.
std::pair<int, int> CoupleFenmorThresholds(int upper, int lower, bool upperChanged);

}  // namespace vessari

// The kind rows of the fire detectors' "General" pages as binding tables over the device's radio setting
// bytes: the Pelmis family (dialog 152), ZELTON-R (258), Drevik-R (263) and MQ-R (185). The context's `form`
// is the device's subtype.
#pragma once

#include "editor/page_binder.h"

namespace vessari {

extern const PageSpec kPelmisPage;
extern const PageSpec kZeltonPage;
extern const PageSpec kDrevikPage;
extern const PageSpec kMqPage;

constexpr int kPelmisAnalogId = 1016;
constexpr int kPelmisSensitivityId = 1030;
constexpr int kPelmisThermalId = 1025;
constexpr int kPelmisTypeId = 1027;
constexpr int kPelmisTamperId = 1021;
constexpr int kPelmisKrSubtype = 2;
constexpr int kPelmisHrSubtype = 3;

}  // namespace vessari

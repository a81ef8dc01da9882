// The tables of the triggering pages: the event classes that start a device (`DeviceOptions` bits 1-6) on
// every triggering page, and on the partition-mask pages the delay, the operational time limitation and the
// YT-R's relay type: YT-R (dialog 198), YT-R2 (233), Kobrel-R, Kobrel-R v.2 and Pelmis-KVR (187).
#pragma once

#include "editor/page_binder.h"

namespace vessari {

extern const PageSpec kYtRTriggerPage;
extern const PageSpec kYtR2TriggerPage;
extern const PageSpec kKobrelTriggerPage;
// The per-partition message page (231) has only the event classes in its table.
extern const PageSpec kMessageTriggerPage;

constexpr int kTriggerAlarmsId = 1013;
constexpr int kTriggerDelayId = 1027;
constexpr int kTriggerTimeLimitId = 1028;
constexpr int kTriggerRelayTypeId = 1022;

}  // namespace vessari

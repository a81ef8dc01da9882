// The GSM communicator's "General / MS" page (dialog 234) and the options of its "SMS / private users" page
// (dialog 236) as binding tables over a copy of the device's 192-byte data (context `block`).
#pragma once

#include "editor/page_binder.h"
#include "editor/pages/event_class_checks.h"

namespace vessari {

constexpr int kGsmDataSize = 192;

// General page ids.
constexpr int kGsmAddressId = 1001;
constexpr int kGsmPinId = 1047;
constexpr int kGsmMsPhoneIds[] = {1015, 1016, 1017, 1018};
constexpr int kGsmDeliveryTimeId = 1024;
constexpr int kGsmTestWithoutPickUpId = 1023;
constexpr int kGsmTestConnectedId = 1022;
// "Transmit events": byte 32 bits 0-4, 6 and 7.
// The event-class checks (event_class_checks.h) over byte 32.
inline constexpr const auto& kGsmEventIds = kEventClassIds;

// SMS page ids.
constexpr int kGsmSoundId = 1010;   // radios 1010, 1012
constexpr int kGsmFormatId = 1007;  // radios 1007 "SMS", 1008 EMS
constexpr int kGsmLanguageId = 1024;
constexpr int kGsmPartitionEventsId = 1031;
constexpr int kGsmThresholdId = 1033;
constexpr int kGsmSmsLimitId = 1009;  // radios 1009, 1011
constexpr int kGsmTestHourId = 1022;
constexpr int kGsmTestDayId = 1023;
constexpr int kGsmPresetId = 1032;
constexpr int kGsmCentreId = 1015;
constexpr int kGsmUssdId = 1016;
constexpr int kGsmPresetAuto = 0;
constexpr int kGsmPresetOther = 5;

// The pages over their copy; stored into the copy on the sheet's OK (then the copy goes into the model).
extern const PageSpec kGsmSmsPage;
// The page over its copy; stored into the copy on the sheet's OK (then the copy goes into the model).
extern const PageSpec kGsmGeneralPage;

}  // namespace vessari

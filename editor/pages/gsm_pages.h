// The GSM communicator's "General / MS" page (dialog 234) as a binding table over a copy of the device's
// 192-byte data (context `block`).
#pragma once

#include "editor/page_binder.h"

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
constexpr int kGsmEventIds[] = {1013, 1025, 1026, 1027, 1028, 1029, 1030};

// The page over its copy; stored into the copy on the sheet's OK (then the copy goes into the model).
extern const PageSpec kGsmGeneralPage;

}  // namespace vessari

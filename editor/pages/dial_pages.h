// The autodialer's page (dialog 188) and its additional settings (dialog 192) as binding tables over copies
// of the device's 64-byte data block (context `block`).
#pragma once

#include <cstdint>

#include "editor/page_binder.h"

namespace vessari {

constexpr int kDialBlockSize = 64;

// Page ids.
constexpr int kDialAddressId = 1001;
constexpr int kDialProtocolId = 1014;
constexpr int kDialFormatId = 1007;  // radios 1007, 1008
constexpr int kDialTestPeriodId = 1022;
constexpr int kDialPhoneIds[] = {1015, 1016, 1017, 1018};
constexpr int kDialAdditionallyId = 1010;

// Additional dialog ids.
constexpr int kDialModeId = 1007;   // radios 1007 "Tone", 1008 "Pulse"
constexpr int kDialRatioId = 1009;  // radios 1009, 1010
constexpr int kDialStationReplyId = 1020;
constexpr int kDialBusyId = 1021;
constexpr int kDialPauseId = 1014;
constexpr int kDialLineCheckId = 1022;
constexpr int kDialCyclesId = 1015;

// The page over its copy; stored into the copy on the sheet's OK (then the copy goes into the model).
extern const PageSpec kDialPage;
// The additional dialog over its own copy; stored into that copy on "Accept".
extern const PageSpec kDialAdditionalDialog;

// What "Accept" hands from the additional dialog's copy to the page's copy: bytes 32 and 36 (bit 5 set)
// and byte 33 bits 3-4.
void CommitDialAdditional(const std::uint8_t* additional, std::uint8_t* page);

}  // namespace vessari

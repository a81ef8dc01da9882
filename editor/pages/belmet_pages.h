// The radio transmitter's page (dialog 199) and its additional settings (dialog 200) as binding tables over
// copies of the device's data block (context `block`), and the nearest-entry rule of its time combos.
#pragma once

#include <cstdint>
#include <span>

#include "editor/page_binder.h"

namespace vessari {

// Page ids.
constexpr int kBelmetAddressId = 1001;
constexpr int kBelmetDateTimeId = 1013;
constexpr int kBelmetTestPeriodId = 1022;
constexpr int kBelmetKeyF1Id = 1014;
constexpr int kBelmetKeyF2Id = 1015;
constexpr int kBelmetAdditionallyId = 1010;

// Additional dialog ids.
constexpr int kBelmetDelayId = 1014;
constexpr int kBelmetRelayId = 1007;       // radios 1007 "Normally closed", 1008 "Normally opened"
constexpr int kBelmetPartitionsId = 1009;  // radios 1009 "Local", 1010 "Global"
constexpr int kBelmetMainsId = 1025;
constexpr int kBelmetAccumulatorId = 1026;

// Minutes of the entries of the test period and of the fault-detection delay.
extern const int kBelmetTestPeriods[8];
extern const int kBelmetDelays[8];

// The entry that shows stored value v of an ascending table: the equal entry, else the nearer neighbour
// (the upper one at equal distance), the first below the table and the last above it.
int NearestEntry(std::span<const int> table, int v);

extern const PageSpec kBelmetPage;
extern const PageSpec kBelmetAdditionalDialog;

// What "Accept" hands from the additional dialog's copy to the page's copy: bytes 4, 7-12, 14 and 15, and
// byte 5 bits 0-6 (bit 7 is the page's).
void CommitBelmetAdditional(const std::uint8_t* additional, std::uint8_t* page);

// "Transmit date/time" switched on asks first; No leaves it off.
bool ConfirmDateTime(PageBinder& page, int id);

}  // namespace vessari

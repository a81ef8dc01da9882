// The General page of the system property sheet (dialog 146) as a binding table: system code, band and
// channel, the external-jamming criteria and the long-range mode. Its values are the page's own; they are
// written into the model after the sheet's OK.
#pragma once

#include "core/model/system_model.h"
#include "editor/page_binder.h"

namespace vessari {

extern const PageSpec kSystemGeneralPage;

constexpr int kSystemCodeId = 1001;
constexpr int kSystemCodeLowId = 1015;
constexpr int kBandId = 1058;  // radio pair: "434 MHz" (value 0), "868 MHz" 1059 (value 1)
constexpr int kBand868Id = 1059;
constexpr int kChannelId = 1014;
constexpr int kIdentificationId = 1013;
constexpr int kLevelId = 1022;
constexpr int kDurationId = 1027;
constexpr int kLongRangeId = 1020;
constexpr int kLongRangeFrameId = 1045;

constexpr int kChannels434 = 6;
constexpr int kChannels868 = 7;

// The channel code a band switch gives: 434 MHz keeps the channel number (868 MHz channel 7, which has no
// counterpart, becomes channel 6); 868 MHz keeps channels 1-3 and makes the others channel 3. `index` is the
// channel list's selection under the old band.
int ChannelCodeOnBand(int band, int index);

// The signal-line page the central node's kind gives the sheet.
enum class SignalLinePage { None, Sorvel512, Lumeri2K, Lumeri240 };
SignalLinePage SignalLinePageOf(const SystemModel& m);

// The long-range question; true when the person answers Yes.
bool ConfirmLongRange(MessageService& messages);

}  // namespace vessari

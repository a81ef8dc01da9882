// The relay page of the TMEK family's expander sheets (dialog 154) and its relay dialog (dialog 156) as
// binding tables, and the texts of the page's two relay tables.
#pragma once

#include <string>
#include <vector>

#include "core/model/system_model.h"
#include "editor/page_binder.h"

namespace vessari {

// The CN's five duplication checks 1020-1024 over `CnOptions` bits 0-4; stored after the sheet's OK.
extern const PageSpec kRelayDuplicationPage;
constexpr int kDuplicationIds[kRelayCount] = {1020, 1021, 1022, 1023, 1024};

// The relay dialog over relay `item` of expander `node`; context `form` kRelayFullForm (own relay) or
// kRelayFilterForm (the CN relay filter, bits 6-11 only). Stored into the context on "Accept".
extern const PageSpec kRelayDialog;
constexpr int kRelayFullForm = 0;
constexpr int kRelayFilterForm = 1;
constexpr int kRelayNameId = 1001;
constexpr int kRelayDelayId = 1015;

// "R1", "R2", "R3", "LA", "SA".
const char* RelayName(int r);
// Row r of table 1005: name, six filter marks, format, delay, limitation, group.
std::vector<std::string> RelayRowTexts(const SystemModel& m, int n, int r);
// Row r of table 1006: name and the six marks of the CN relay filter.
std::vector<std::string> CnRelayRowTexts(const SystemModel& m, int n, int r);

// Checks 1020-1024: the first duplication switched on asks first; Cancel leaves all five off.
bool ConfirmDuplication(PageBinder& page, int id);

}  // namespace vessari

// The partition pages of the expander sheets as binding tables: the TMEK family's (dialog 153) and the
// TMEF and TMEF-240's (dialog 163). Both write every change at once into the sheet's working copy; the
// context's item is the current local partition p.
#pragma once

#include "core/model/system_model.h"
#include "editor/page_binder.h"

namespace vessari {

extern const PageSpec kTmekPartsPage;
extern const PageSpec kTmefPartsPage;

// Control ids the pages' own code refers to.
constexpr int kPartitionListId = 1006;       // TMEK page: the local partition list
constexpr int kTmefPartitionComboId = 1014;  // TMEF page: the partition combo
constexpr int kFireWarningId = 1044;
constexpr int kLobbyModeId = 1029;
constexpr int kRearmOnId = 1028;
constexpr int kRearmTimeId = 1001;
constexpr int kResetOnId = 1031;
constexpr int kResetTimeId = 1003;
constexpr int kPartitionCommentId = 1002;
constexpr int kGlobalPartitionId = 1024;
constexpr int kArmingDelayId = 1025;
constexpr int kDisarmingDelayId = 1026;
constexpr int kPartitionOwnRelayIds[kRelayCount] = {1013, 1020, 1015, 1021, 1016};
constexpr int kPartitionCnRelayIds[kRelayCount] = {1017, 1022, 1018, 1023, 1019};
constexpr int kLobbyIds[kPartitionCount] = {1037, 1038, 1039, 1047, 1048, 1049, 1050, 1051,
                                            1040, 1041, 1042, 1052, 1053, 1054, 1055, 1056};

// p becomes the page's partition and its values are loaded (then the page's init rule).
void LoadPartition(PageBinder& page, int p);

// Fire detectors of local partition p of expander n: the fire warning upon one fire needs two.
int CountFireDetectors(const SystemModel& m, int n, int p);

// Check 1044 switched on: refused with a message while the partition has fewer than two fire detectors.
bool OnFireWarningClicked(PageBinder& page, int id);
// Check 1029: switching on asks first; switching off gives every partition its own lobby bit alone.
bool OnLobbyModeClicked(PageBinder& page, int id);

}  // namespace vessari

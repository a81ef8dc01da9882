// What the General page of an expander or router shows and enables, and how far its period list goes.
#pragma once

#include "core/model/system_model.h"

namespace vessari {

struct GeneralPageLayout {
    bool periodEnabled = true;        // combo 1014
    bool supervisionShown = true;     // combo 1015 and its label
    bool dynamicSupervision = false;  // combo 1015 lacks "1.5 min"
    bool powerShown = true;           // group "Expander power supply"
    bool ownRelaysShown = true;       // "Own" row
    bool cnRelaysShown = true;        // "CN" row
    bool clearCnRelays = false;       // the CN row's values are cleared
    bool relayFrameShown = true;      // "Link of TMEK events with a relay"
    bool armingShown = true;          // group "Arming prohibition"
    bool bypassShown = true;          // group "Allow addresses bypass"
    int periodEntries = 0;            // texts in combo 1014 (0-4)
    int periodCap = -1;               // highest period index allowed on opening; -1 for none
};

// Node 0-15 (expander) or 16-31 (router).
GeneralPageLayout GeneralPageLayoutOf(const SystemModel& m, int node);

// The static parent the node's period is bounded by: the first present expander one level up on its path,
// or -1 (the CN, or an expander whose parent is missing).
int StaticParentOf(const SystemModel& m, int node);

// Lowers the page's period index to the layout's cap, in the page and in node's record of `work`.
void ApplyPeriodCap(SystemModel& work, int node, const GeneralPageLayout& layout, int& period);

}  // namespace vessari

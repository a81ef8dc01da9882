// A row rule of the pages that some rows only show or enable on the central node's page.
#pragma once

#include "editor/page_binder.h"

namespace vessari {

inline bool onCentralNodePage(const PageBinder& b) {
    return b.context().node == 0;
}

}  // namespace vessari

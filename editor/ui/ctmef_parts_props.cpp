// The Partitions page of TMEF and TMEF-240.
#include "editor/ui/ctmef_parts_props.h"

#include "editor/pages/partition_pages.h"

namespace vessari {

// Binds the page to the kTmefPartsPage descriptor with item 0. The binder carries the model, node
// and message service that the shared partition helpers work on.
CTMEFPartsProps::CTMEFPartsProps(SystemModel& work, int node, MessageService& messages, QWidget* parent)
    : BinderPage("Partitions", "dialog163", kTmefPartsPage,
                 {.model = &work, .node = node, .item = 0, .messages = &messages}, parent) {}

// Shows the first partition when the page opens.
void CTMEFPartsProps::OnInitDialog() {
    LoadPartition(0);
}

// The qualified call reaches the namespace's free LoadPartition, which this member hides; it loads
// partition p into the binder, then refresh() pushes those values to the controls.
void CTMEFPartsProps::LoadPartition(int p) {
    vessari::LoadPartition(binder(), p);
    refresh();
}

}  // namespace vessari

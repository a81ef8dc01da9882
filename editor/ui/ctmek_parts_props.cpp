// The Partitions page of the TMEK family.
#include "editor/ui/ctmek_parts_props.h"

#include <QBoxLayout>
#include <QTreeWidget>

#include <algorithm>

#include "editor/pages/partition_pages.h"

namespace vessari {

CTMEKPartsProps::CTMEKPartsProps(SystemModel& work, int node, MessageService& messages, QWidget* parent)
    : BinderPage("Partitions", "dialog153", kTmekPartsPage,
                 {.model = &work, .node = node, .item = 0, .messages = &messages}, parent) {}

void CTMEKPartsProps::OnInitDialog() {
    LoadPartition(0);
    if (auto* list = qobject_cast<QTreeWidget*>(control(kPartitionListId))) {
        // As narrow as four digits allow, yet never below what the list needs to be drawn at all.
        const int narrow = list->fontMetrics().horizontalAdvance("0000") * 10 / 7 + 24;
        list->setMaximumWidth(std::max(narrow, list->minimumSizeHint().width()));
        list->setFocus();
    }
}

void CTMEKPartsProps::LoadPartition(int p) {
    vessari::LoadPartition(binder(), p);
    refresh();
}

}  // namespace vessari

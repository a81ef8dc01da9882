// The partition-mask triggering page: the event classes, delay and time limitation as a table, and list 1005
// with a row per expander whose cells and headers a click toggles.
#pragma once

#include "editor/page_binder.h"
#include "editor/partition_mask_list.h"
#include "editor/ui/device_block_page.h"

class QTableWidget;

namespace vessari {

class BinderPage;

class PartitionMaskPage : public DeviceBlockPage {
    Q_OBJECT
public:
    // `context` is the device the table edits; `block` the extension block the list starts from.
    PartitionMaskPage(const QString& caption, int dialog, const PageSpec& table, const PageContext& context,
                      const DeviceExtBlock& block, QWidget* parent = nullptr);

    void storeInto(ChildDeviceRecord& record, DeviceExtBlock& block) const override;

private:
    void fill();

    PartitionMaskList m_masks;
    BinderPage* m_table;
    QTableWidget* m_list;
};

}  // namespace vessari

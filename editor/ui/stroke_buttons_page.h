// The "Buttons strokes" page of keypads and keyfobs (dialogs 195 and 149): the stroke list over the sheet's
// copy of the extension block, a view over StrokeButtons.
#pragma once

#include "core/ui/property_page.h"
#include "editor/stroke_buttons.h"

class QTableWidget;

namespace vessari {

class StrokeButtonsPage : public PropertyPage {
    Q_OBJECT
public:
    StrokeButtonsPage(StrokeDevice device, const SystemModel& m, int expander,
                      const ChildDeviceRecord& record, const DeviceExtBlock& block, MessageService& messages,
                      QWidget* parent = nullptr);

    // The sheet's OK: the block copy and the automatic request's kind into the device.
    void storeInto(ChildDeviceRecord& record, DeviceExtBlock& block) const {
        m_strokes.storeInto(record, block);
    }

private:
    void fill();
    int selectedStroke() const;
    void openStroke(int stroke);
    void runCommand(int command, int stroke);
    void contextMenu(const QPoint& at);

    StrokeButtons m_strokes;
    const SystemModel& m_model;
    int m_expander;
    MessageService& m_messages;
    QTableWidget* m_list;
};

}  // namespace vessari

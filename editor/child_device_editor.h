// Adding child devices to an expander and deleting them, with the questions and messages on the way.
#pragma once

#include <cstdint>

#include "core/model/system_model.h"
#include "editor/child_device_editor_ui.h"
#include "platform/message_service.h"

namespace vessari {

class ChildDeviceEditor {
public:
    ChildDeviceEditor(SystemModel& m, MessageService& messages, ChildDeviceEditorUi& ui)
        : m_model(m), m_messages(messages), m_ui(ui) {}

    // `itemData` is the tree item data of the target expander.
    void AddChildDevice(std::uint32_t itemData);
    // `rowData` is the list item data of the device's row.
    void DeleteChildDevice(std::uint32_t rowData);

private:
    SystemModel& m_model;
    MessageService& m_messages;
    ChildDeviceEditorUi& m_ui;
};

}  // namespace vessari

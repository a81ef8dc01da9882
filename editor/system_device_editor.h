// Adding and removing system devices: the chooser's kinds, the capacity and memory messages, the removal's
// questions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/system_model.h"
#include "editor/node_kinds.h"
#include "editor/system_device_ui.h"
#include "platform/message_service.h"

namespace vessari {

// The chooser's entries for this model: the keypad, then each communication kind no slot holds yet. The
// entry's code is the slot byte.
std::vector<NodeKindEntry> SystemDeviceChoices(const SystemModel& m);

// The name the removal question gives the device of slot 1-8.
std::string SystemDeviceKindText(const SystemModel& m, int slot);

class SystemDeviceEditor {
public:
    SystemDeviceEditor(SystemModel& m, MessageService& messages, SystemDeviceUi& ui);

    void AddSystemDevice();
    // `itemData` is the tree item data 0x800 | slot 1-8; anything else does nothing.
    void RemoveSystemDevice(std::uint32_t itemData);

private:
    SystemModel& m_model;
    MessageService& m_messages;
    SystemDeviceUi& m_ui;
};

}  // namespace vessari

// The actuating block's keys page: its up to 16 TouchMemory keys (known, registered in the block, their
// groups and owner names), the eight group actions, and the commands that edit them or run the engine's key
// operations on the block. It edits the sheet's copy of the extension block; owner names go into the model
// at once, and so does what a key operation that succeeded leaves in the block (the engine writes that).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/system_model.h"
#include "editor/stroke_actions.h"
#include "editor/zefr_keys_ui.h"
#include "platform/message_service.h"

namespace vessari {

class ZefRKeys {
public:
    static constexpr int kKeyCount = 16;
    // Commands of the key list.
    static constexpr int kAddCommand = 11;
    static constexpr int kRemoveCommand = 12;
    static constexpr int kRemoveAllCommand = 13;
    static constexpr int kPropertiesCommand = 14;
    static constexpr int kRegisterCommand = 15;
    static constexpr int kReadCommand = 16;

    // `block` is the device's extension block (or the add form's), `record` the device's record; the page
    // works on a copy of the block.
    ZefRKeys(SystemModel& m, int expander, int address, const ChildDeviceRecord& record,
             const DeviceExtBlock& block, MessageService& messages, ZefRKeysUi& ui);

    struct KeyRow {
        int key = 0;  // 0..15
        bool registered = false;
        std::array<std::string, 4> texts;  // number, group, owner name (Windows-1251), "+" or "-"
    };
    std::vector<KeyRow> keyRows() const;
    std::vector<std::string> actionRow(int r) const;

    // A group action row as the stroke dialog opens it, and the dialog's result.
    Stroke actionOf(int r) const;
    void applyAction(int r, const Stroke& chosen);

    // The commands. Those that change the key set return the key whose row to select (-1: none), or
    // nothing when nothing changed.
    std::optional<int> addKey();
    std::optional<int> editKey(int k);
    bool removeKey(int k);
    bool removeAll();
    bool registerKey(int k);
    bool readKeys();

    // The page's OK: groups and the registered mask into the copy, the known mask into `DeviceWords`.
    void storeOnOk();
    const DeviceExtBlock& copy() const { return m_copy; }
    const SystemModel& model() const { return m_model; }

    std::uint16_t known() const { return m_known; }
    std::uint16_t registered() const { return m_registered; }
    int groupOf(int k) const { return static_cast<int>((m_groups >> (2 * k)) & 3u); }
    std::string nameOf(int k) const;

private:
    bool isKnown(int k) const { return (m_known >> k) & 1u; }
    bool isRegistered(int k) const { return (m_registered >> k) & 1u; }
    void setGroup(int k, int group);
    void setName(int k, std::string_view name);
    // Known, registered and group bits and the owner name of key k.
    void clearKey(int k);
    // The block must be stored in its expander before a key operation; false after the message.
    bool blockProgrammed();
    bool runKeyCode(int keyCode);
    std::string keyCaption(const char* pattern) const;

    SystemModel& m_model;
    int m_expander;
    int m_address;
    const ChildDeviceRecord& m_record;
    DeviceExtBlock m_copy;
    std::uint32_t m_groups;
    std::uint16_t m_registered;
    std::uint16_t m_known;
    MessageService& m_messages;
    ZefRKeysUi& m_ui;
};

}  // namespace vessari

// The "Buttons strokes" page (dialogs 195 and 149) over the sheet's copy of the device's extension block:
// list rows, the context menu and its commands. The automatic request's kind waits here with the block for
// the sheet's OK.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/system_model.h"
#include "editor/stroke_actions.h"
#include "platform/message_service.h"

namespace vessari {

class StrokeButtons {
public:
    static constexpr int kPropertiesCommand = 11;
    static constexpr int kDefaultCommand = 12;
    static constexpr int kAllDefaultCommand = 13;
    static constexpr int kSeparator = 0;
    static constexpr int kNoRow = -2;     // nothing selected
    static constexpr int kEmptyRow = -1;  // item data of the row between the strokes and "Automatic"

    StrokeButtons(StrokeDevice device, const DeviceExtBlock& block, std::uint8_t deviceOptions);

    struct Row {
        int stroke = kEmptyRow;  // item data
        std::vector<std::string> texts;
    };
    std::vector<Row> rows() const;
    // The context menu's entries for the row of `stroke` (kNoRow: none selected), kSeparator between groups.
    std::vector<int> menuFor(int stroke) const;

    std::string nameOf(int stroke) const;
    Stroke strokeOf(int stroke) const;
    // The dialog's result written back: a stroke into the block, the automatic row into bytes 18 and 31 and
    // the request's kind.
    void apply(int stroke, const Stroke& chosen);
    // Commands 12 and 13; "All by default" asks first. False when nothing changed.
    bool setDefault(int stroke);
    bool setAllDefault(MessageService& messages);

    const DeviceExtBlock& block() const { return m_block; }
    std::uint8_t deviceOptions() const { return m_options; }
    // The sheet's OK: the block and the automatic request's kind into the device.
    void storeInto(ChildDeviceRecord& device, DeviceExtBlock& block) const;

private:
    bool isStroke(int stroke) const;

    StrokeDevice m_device;
    DeviceExtBlock m_block;
    std::uint8_t m_options;
};

}  // namespace vessari

// The stroke list page's rows and commands.
#include "editor/stroke_buttons.h"

#include <algorithm>

namespace vessari {

// Works on its own copy of the block. Nothing reaches the device until storeInto.
StrokeButtons::StrokeButtons(StrokeDevice device, const DeviceExtBlock& block, std::uint8_t deviceOptions)
    : m_device(device), m_block(block), m_options(deviceOptions) {}

// Lists the shown strokes first. A device with an automatic request then gets a blank row and the
// automatic row.
std::vector<StrokeButtons::Row> StrokeButtons::rows() const {
    std::vector<Row> rows;
    for (int stroke : ShownStrokes(m_device))
        rows.push_back({stroke, StrokeRowTexts(m_block.Bytes, m_device, stroke)});
    if (HasAutomaticRequest(m_device)) {
        rows.push_back({kEmptyRow, EmptyStrokeRowTexts()});
        rows.push_back({kAutomaticStroke, AutomaticRowTexts(m_block.Bytes, m_device, m_options)});
    }
    return rows;
}

// With nothing selected, only "All by default" is offered. The blank row and unknown positions get
// no menu.
std::vector<int> StrokeButtons::menuFor(int stroke) const {
    if (stroke == kNoRow) return {kAllDefaultCommand};
    if (!isStroke(stroke)) return {};
    return {kDefaultCommand, kAllDefaultCommand, kSeparator, kPropertiesCommand};
}

// Position 13 counts only on devices with an automatic request; any other position must be one of
// the shown strokes.
bool StrokeButtons::isStroke(int stroke) const {
    if (stroke == kAutomaticStroke) return HasAutomaticRequest(m_device);
    const auto shown = ShownStrokes(m_device);
    return std::find(shown.begin(), shown.end(), stroke) != shown.end();
}

std::string StrokeButtons::nameOf(int stroke) const {
    return StrokeName(m_device, stroke);
}

// The automatic row is given in the dialog's automatic form: code 1 for a global request and code
// 0 for a local one, with the mask as its value.
Stroke StrokeButtons::strokeOf(int stroke) const {
    if (stroke == kAutomaticStroke)
        return {.code = m_options & kGlobalRequestOption ? 1 : 0, .value = AutomaticMask(m_block.Bytes)};
    return OpenStroke(m_block.Bytes, stroke);
}

void StrokeButtons::apply(int stroke, const Stroke& chosen) {
    if (!isStroke(stroke)) return;
    // The automatic row changes only the mask bytes and the kind bit held in m_options.
    if (stroke == kAutomaticStroke) {
        SetAutomaticMask(m_block.Bytes, chosen.value);
        m_options = static_cast<std::uint8_t>(chosen.code == 1 ? m_options | kGlobalRequestOption
                                                               : m_options & ~kGlobalRequestOption);
        return;
    }
    // A stroke confirmed as it was keeps its bytes, also bits no control shows.
    if (chosen != OpenStroke(m_block.Bytes, stroke)) WriteStroke(m_block.Bytes, stroke, chosen);
}

bool StrokeButtons::setDefault(int stroke) {
    if (!isStroke(stroke)) return false;
    SetStrokeDefault(m_block.Bytes, m_device, stroke);
    return true;
}

// The question defaults to No, and any answer other than Yes leaves the block untouched.
bool StrokeButtons::setAllDefault(MessageService& messages) {
    if (messages.show("Are you sure you want to set all the settings strokes by default?", "Confirmation",
                      MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
        return false;
    SetAllStrokesDefault(m_block.Bytes, m_device);
    return true;
}

// Only bit 1 of DeviceOptions is replaced, and only on devices with an automatic request. All
// other option bits of the device are kept.
void StrokeButtons::storeInto(ChildDeviceRecord& device, DeviceExtBlock& block) const {
    block = m_block;
    if (HasAutomaticRequest(m_device))
        device.DeviceOptions = static_cast<std::uint8_t>((device.DeviceOptions & ~kGlobalRequestOption) |
                                                         (m_options & kGlobalRequestOption));
}

}  // namespace vessari

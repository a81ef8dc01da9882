// The stroke dialog's choices and enabling.
#include "editor/stroke_dialog.h"

#include <algorithm>
#include <utility>

namespace vessari {

// Entry p is the check of partition p + 1.
const int StrokeDialog::kCheckIds[kPartitionChecks] = {1037, 1038, 1039, 1050, 1051, 1052, 1053, 1054,
                                                       1040, 1041, 1042, 1055, 1056, 1057, 1058, 1059};

// The initializers rely on the members' declaration order, because m_actions needs m_automatic and
// m_actionItem needs m_actions. Reordering those members would break that. Expander 0 is taken as
// the central node.
StrokeDialog::StrokeDialog(const SystemModel& m, std::string name, const Stroke& stroke, int position,
                           int deviceExpander)
    : m_name(std::move(name)),
      m_stroke(stroke),
      m_automatic(position == kAutomaticStroke),
      m_actions(StrokeActionItems(m_automatic, deviceExpander == 0)),
      m_actionItem(StrokeActionItem(m_automatic, stroke.code, static_cast<int>(m_actions.size()))) {
    // Collects the indices of expanders that are present and have type 0.
    for (int i = 0; i < kExpanderCount; ++i) {
        const std::uint32_t header = m.Expanders[i].ExpanderHeader;
        if (ExpanderHeaderBits::Present::test(header) && ExpanderHeaderBits::ExpanderType::get(header) == 0)
            m_expanders.push_back(i);
    }
}

// Items outside the list are ignored, so neither the item nor the code changes.
void StrokeDialog::selectAction(int item) {
    if (item < 0 || item >= static_cast<int>(m_actions.size())) return;
    m_actionItem = item;
    m_stroke.code = StrokeActionOfItem(m_automatic, item);
}

// Gives -1 when the stroke's expander is not among the listed expanders.
int StrokeDialog::expanderItem() const {
    const auto found = std::find(m_expanders.begin(), m_expanders.end(), m_stroke.expander);
    return found == m_expanders.end() ? -1 : static_cast<int>(found - m_expanders.begin());
}

void StrokeDialog::selectExpander(int item) {
    if (item >= 0 && item < static_cast<int>(m_expanders.size()))
        m_stroke.expander = m_expanders[static_cast<std::size_t>(item)];
}

int StrokeDialog::relayItem() const {
    return m_stroke.relay >= 0 && m_stroke.relay < static_cast<int>(kStrokeRelayItems.size()) ? m_stroke.relay
                                                                                              : -1;
}

void StrokeDialog::selectRelay(int item) {
    if (item >= 0 && item < static_cast<int>(kStrokeRelayItems.size())) m_stroke.relay = item;
}

int StrokeDialog::controlTypeItem() const {
    return m_stroke.controlType >= 0 && m_stroke.controlType < static_cast<int>(kStrokeControlTypes.size())
               ? m_stroke.controlType
               : -1;
}

void StrokeDialog::selectControlType(int item) {
    if (item >= 0 && item < static_cast<int>(kStrokeControlTypes.size())) m_stroke.controlType = item;
}

bool StrokeDialog::singlePartition() const {
    return !m_automatic && IsSinglePartitionAction(m_stroke.code);
}

bool StrokeDialog::expanderEnabled() const {
    return !m_automatic && IsRelayAction(m_stroke.code);
}

bool StrokeDialog::relayEnabled() const {
    return expanderEnabled();
}

bool StrokeDialog::controlTypeEnabled() const {
    return !m_automatic && m_stroke.code == kStrokeGroupsControl;
}

// Every check is enabled in the automatic form. Relay actions, code 14 and code 15 disable them
// all. Groups control enables only the first eight.
bool StrokeDialog::checkEnabled(int p) const {
    if (m_automatic) return true;
    const int code = m_stroke.code;
    if (IsRelayAction(code) || code == kStrokeNone || code == kStrokeNoAction) return false;
    return code != kStrokeGroupsControl || p < 8;
}

// A single-partition action shows only the check at its stored index. Groups control hides
// partitions 9..16.
bool StrokeDialog::checkVisible(int p) const {
    if (singlePartition()) return p == m_stroke.value;
    return m_automatic || m_stroke.code != kStrokeGroupsControl || p < 8;
}

bool StrokeDialog::checkChecked(int p) const {
    if (singlePartition()) return p == m_stroke.value;
    return (m_stroke.value >> p) & 1u;
}

// A single-partition action stores the clicked index. Any other action toggles the bit, so p = 3
// flips 0x0008.
void StrokeDialog::clickCheck(int p) {
    if (p < 0 || p >= kPartitionChecks || !checkEnabled(p)) return;
    if (singlePartition()) {
        m_stroke.value = static_cast<std::uint16_t>(p);
    } else {
        m_stroke.value = static_cast<std::uint16_t>(m_stroke.value ^ (1u << p));
    }
}

// Partition 1's bit decides the result: if it is set, every check is cleared; otherwise all
// sixteen are set.
void StrokeDialog::doubleClickPartitions() {
    if (singlePartition()) return;
    m_stroke.value = m_stroke.value & 1u ? 0 : 0xFFFF;
}

// A non-automatic stroke with item -1 maps to code 14. In the automatic form with no item chosen,
// the code already held is kept.
Stroke StrokeDialog::accept() const {
    Stroke s = m_stroke;
    // With no action item chosen a stroke confirms as code 14; the automatic request keeps its kind.
    if (!m_automatic || m_actionItem >= 0) s.code = StrokeActionOfItem(m_automatic, m_actionItem);
    return s;
}

}  // namespace vessari

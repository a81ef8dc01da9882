// What the stroke dialog (dialog 159) edits and shows: its action list, the expander and relay choice, the
// control type and the sixteen partition checks, with the enabling rules of each action.
#pragma once

#include <string>
#include <vector>

#include "core/model/system_model.h"
#include "editor/stroke_actions.h"

namespace vessari {

class StrokeDialog {
public:
    static constexpr int kPartitionChecks = 16;
    // The check ids of partitions 1..16.
    static const int kCheckIds[kPartitionChecks];

    // `position` kAutomaticStroke opens the automatic form (code 0 local, 1 global request); a device off the
    // central node (`deviceExpander` > 0) is offered no global action.
    StrokeDialog(const SystemModel& m, std::string name, const Stroke& stroke, int position,
                 int deviceExpander);

    const std::string& name() const { return m_name; }
    bool automatic() const { return m_automatic; }
    const Stroke& stroke() const { return m_stroke; }

    const std::vector<std::string>& actionItems() const { return m_actions; }
    int actionItem() const { return m_actionItem; }
    void selectAction(int item);

    // The numbers of the present expanders of the TMEK family, shown "%d".
    const std::vector<int>& expanders() const { return m_expanders; }
    int expanderItem() const;
    void selectExpander(int item);
    int relayItem() const;
    void selectRelay(int item);
    int controlTypeItem() const;
    void selectControlType(int item);

    bool expanderEnabled() const;
    bool relayEnabled() const;
    bool controlTypeEnabled() const;
    bool checkEnabled(int p) const;
    bool checkVisible(int p) const;
    bool checkChecked(int p) const;

    // A click on the check of partition p (0..15), and a double click inside the partition group.
    void clickCheck(int p);
    void doubleClickPartitions();

    // "Accept": the stroke as chosen; values the person did not choose stay as they were.
    Stroke accept() const;

private:
    bool singlePartition() const;

    std::string m_name;
    Stroke m_stroke;
    bool m_automatic;
    std::vector<std::string> m_actions;
    int m_actionItem;
    std::vector<int> m_expanders;
};

}  // namespace vessari

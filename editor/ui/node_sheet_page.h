// A page of an expander's or router's property sheet: it edits the working copy of the model and may
// hold values that go into the model only after the copy has replaced it.
#pragma once

#include "core/model/system_model.h"
#include "core/ui/property_page.h"

namespace vessari {

class NodeSheetPage : public PropertyPage {
public:
    NodeSheetPage(const QString& caption, SystemModel& work, int node, QWidget* parent = nullptr)
        : PropertyPage(caption, parent), m_work(work), m_node(node) {}

    // After OK, once the working copy has replaced the model: writes the page's own values into it.
    virtual void WriteBack(SystemModel& model) const { (void)model; }

protected:
    SystemModel& m_work;  // the working copy
    int m_node;           // 0-15 expanders, 16-31 routers
};

}  // namespace vessari

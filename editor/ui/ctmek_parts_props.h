// The Partitions page of the TMEK family's expander sheets.
#pragma once

#include "editor/ui/binder_page.h"

namespace vessari {

class CTMEKPartsProps : public BinderPage {
    Q_OBJECT
public:
    CTMEKPartsProps(SystemModel& work, int node, MessageService& messages, QWidget* parent = nullptr);

    void LoadPartition(int p);

protected:
    void OnInitDialog() override;
};

}  // namespace vessari

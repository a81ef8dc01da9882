// The Partitions page of the TMEF and TMEF-240 expander sheets.
#pragma once

#include "editor/ui/binder_page.h"

namespace vessari {

class CTMEFPartsProps : public BinderPage {
    Q_OBJECT
public:
    CTMEFPartsProps(SystemModel& work, int node, MessageService& messages, QWidget* parent = nullptr);

    void LoadPartition(int p);

protected:
    void OnInitDialog() override;
};

}  // namespace vessari

// The General page of the system property sheet (dialog 146).
#pragma once

#include "editor/ui/binder_page.h"

namespace vessari {

class CSystemCommonProps : public BinderPage {
    Q_OBJECT
public:
    // `showCodes`: the settings ask for codes in clear.
    CSystemCommonProps(SystemModel& work, bool showCodes, MessageService& messages,
                       QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;

private:
    // The channel list holds the channels of the chosen band: 6 at 434 MHz, 7 at 868 MHz.
    void fitChannelList();

    bool m_showCodes;
};

}  // namespace vessari

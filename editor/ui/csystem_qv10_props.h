// The Ethernet terminal's page (dialog 235).
#pragma once

#include "editor/ui/system_device_block_page.h"

namespace vessari {

class CSystemQV10Props : public SystemDeviceBlockPage {
    Q_OBJECT
public:
    CSystemQV10Props(SystemModel& model, int s, MessageService& messages, QWidget* parent = nullptr);
};

}  // namespace vessari

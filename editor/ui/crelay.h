// The relay dialog: an own relay's events, format, delay, limitation and group, or the CN relay's filter.
#pragma once

#include <QDialog>

#include "core/model/system_model.h"
#include "platform/message_service.h"

namespace vessari {

class BinderPage;

class CRelay : public QDialog {
    Q_OBJECT
public:
    // Relay r of expander n in `work`; `form` kRelayFullForm or kRelayFilterForm (editor/pages/relay_page.h).
    CRelay(SystemModel& work, int n, int r, int form, MessageService& messages, QWidget* parent = nullptr);

    // "Accept": a delay that does not fit keeps the dialog open; else the values go into `work`.
    void accept() override;

private:
    BinderPage* m_page;
};

}  // namespace vessari

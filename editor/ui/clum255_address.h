// The address dialog of the Lumeri-240 page (dialog 166): the expander or device one address shows.
#pragma once

#include <QDialog>

#include <cstdint>

#include "core/model/system_model.h"
#include "platform/message_service.h"

class QComboBox;

namespace vessari {

class CLum255Address : public QDialog {
    Q_OBJECT
public:
    CLum255Address(const SystemModel& work, int index, MessageService& messages, QWidget* parent = nullptr);

    // The accepted entry: 0xFFFF for none.
    std::uint16_t entry() const { return m_entry; }

    // "Accept": refused while another address shows the same expander or device.
    void OnOK();

private:
    // The device list of the chosen expander: "Ostra" and its devices; empty and disabled for "No".
    void OnExpanderChanged();

    const SystemModel& m_work;
    int m_index;
    MessageService& m_messages;
    std::uint16_t m_entry;
    QComboBox* m_expander;
    QComboBox* m_device;
};

}  // namespace vessari

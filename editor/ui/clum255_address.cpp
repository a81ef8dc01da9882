// The Lumeri-240 address dialog.
#include "editor/ui/clum255_address.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "editor/pages/lumeri_240_page.h"
#include "editor/ui/accept_cancel_buttons.h"

namespace vessari {

CLum255Address::CLum255Address(const SystemModel& work, int index, MessageService& messages, QWidget* parent)
    : QDialog(parent),
      m_work(work),
      m_index(index),
      m_messages(messages),
      m_entry(work.Lumeri240Table[index]),
      m_expander(new QComboBox(this)),
      m_device(new QComboBox(this)) {
    setObjectName("dialog166");
    setWindowTitle("Address in the SL ''Lumeri-240''");
    // The address shown is Lumeri240Base plus index minus 1. For example, with a base of 10, index
    // 3 shows 12.
    auto* address = new QLineEdit(QString::number(Lumeri240Base(work) + index - 1), this);
    address->setObjectName("1001");
    address->setReadOnly(true);
    m_expander->setObjectName("1014");
    m_device->setObjectName("1015");
    for (const Lumeri240Item& item : Lumeri240ExpanderItems(work))
        m_expander->addItem(QString::fromStdString(item.text), item.value);
    const bool empty = m_entry == kLumeri240Empty;
    // The top three bits of the entry are looked up as an expander value. For example, 0x6000 >>
    // 13 = 3; an empty entry or an unknown value selects the first item.
    const int found = empty ? -1 : m_expander->findData(m_entry >> 13);
    m_expander->setCurrentIndex(found < 0 ? 0 : found);
    // Called directly because the signal is connected only later; the device list must exist
    // before the stored device is selected.
    OnExpanderChanged();
    // The device slot is restored only when some of bits 3 to 7 are set. The slot is bits 8 to 12
    // plus one, so bits 8 to 12 equal to 4 look up the item with data 5.
    if (!empty && (m_entry & 0xF8)) {
        const int device = m_device->findData(((m_entry >> 8) & 0x1F) + 1);
        if (device >= 0) m_device->setCurrentIndex(device);
    }
    // Connected after the initial choice, so construction does not refill the list and lose the
    // preselected device.
    connect(m_expander, &QComboBox::currentIndexChanged, this, &CLum255Address::OnExpanderChanged);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Address", this), 0, 0);
    fields->addWidget(address, 0, 1);
    fields->addWidget(new QLabel("Expander", this), 1, 0);
    fields->addWidget(m_expander, 1, 1);
    fields->addWidget(new QLabel("Detector", this), 2, 0);
    fields->addWidget(m_device, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(AcceptCancelButtons(this, [this] { OnOK(); }));
}

void CLum255Address::OnExpanderChanged() {
    m_device->clear();
    const int expander = m_expander->currentData().toInt();
    for (const Lumeri240Item& item : Lumeri240DeviceItems(m_work, expander))
        m_device->addItem(QString::fromStdString(item.text), item.value);
    // An expander with no devices leaves the list empty and disabled.
    m_device->setEnabled(m_device->count() > 0);
}

void CLum255Address::OnOK() {
    const int expander = m_expander->currentData().toInt();
    // Slot 0 is used when the chosen expander has no devices.
    const int slot = m_device->count() > 0 ? m_device->currentData().toInt() : 0;
    const std::uint16_t entry = Lumeri240Entry(expander, slot);
    if (const std::string refusal = CheckLumeri240Entry(m_work, m_index, entry); !refusal.empty()) {
        // A refusal shows its text and returns, leaving the dialog open and m_entry unchanged.
        m_messages.show(refusal, "Error", MsgIcon::Error);
        return;
    }
    m_entry = entry;
    accept();
}

}  // namespace vessari

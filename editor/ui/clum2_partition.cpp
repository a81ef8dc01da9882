// The Lumeri-2K/4K address dialog.
#include "editor/ui/clum2_partition.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "editor/ui/accept_cancel_buttons.h"

namespace vessari {

// Shows the address read-only, and lists expanders as "no" at index 0 followed by kExpanderCount
// numbered entries, so choice.expander is a list index with 0 meaning no expander; the partition
// list is sized from that expander.
CLum2Partition::CLum2Partition(int address, const Lumeri2KChoice& choice, QWidget* parent)
    : QDialog(parent), m_choice(choice), m_expander(new QComboBox(this)), m_partition(new QComboBox(this)) {
    setObjectName("dialog171");
    setWindowTitle("Address in the SL 'Lumeri-2K/4K''");
    auto* addressBox = new QLineEdit(QString::number(address), this);
    addressBox->setObjectName("1001");
    addressBox->setReadOnly(true);
    m_expander->setObjectName("1014");
    m_expander->addItem("no");
    for (int e = 0; e < kExpanderCount; ++e) m_expander->addItem(QString::number(e));
    m_partition->setObjectName("1015");
    m_expander->setCurrentIndex(choice.expander);
    // Called by hand before the signal is connected, so the partition list is already filled for
    // the saved expander and the saved partition can be selected on it.
    OnExpanderChanged();
    // A saved partition past the end of the list falls back to the first entry; with 15 entries
    // (indexes 0 to 14), a saved 15 becomes 0.
    m_partition->setCurrentIndex(choice.partition < m_partition->count() ? choice.partition : 0);
    connect(m_expander, &QComboBox::currentIndexChanged, this, &CLum2Partition::OnExpanderChanged);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Address", this), 0, 0);
    fields->addWidget(addressBox, 0, 1);
    fields->addWidget(new QLabel("Expander", this), 1, 0);
    fields->addWidget(m_expander, 1, 1);
    fields->addWidget(new QLabel("Partition/Zone", this), 2, 0);
    fields->addWidget(m_partition, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(AcceptCancelButtons(this, [this] {
        // The partition list's index is -1 when the list is empty, and that is stored as 0;
        // m_choice changes only on acceptance.
        m_choice = {m_expander->currentIndex(),
                    m_partition->currentIndex() < 0 ? 0 : m_partition->currentIndex()};
        accept();
    }));
}

// Items are removed from or added at the end, so item i keeps the label i+1; going from 16 items
// to a count of 15 drops "16", and going back adds it again.
void CLum2Partition::OnExpanderChanged() {
    const int expander = m_expander->currentIndex();
    const int count = Lumeri2KPartitionCount(expander);
    while (m_partition->count() > count) m_partition->removeItem(m_partition->count() - 1);
    while (m_partition->count() < count) m_partition->addItem(QString::number(m_partition->count() + 1));
    m_partition->setEnabled(expander > 0);
}

}  // namespace vessari

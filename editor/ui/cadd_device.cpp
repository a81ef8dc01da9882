// The kind chooser.
#include "editor/ui/cadd_device.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vessari {

// m_codes gets one code per list row, in entry order, so accept() maps the current row back to its
// entry's code.
CAddDevice::CAddDevice(std::span<const NodeKindEntry> entries, const std::vector<QIcon>& images,
                       bool showQuantity, MessageService& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages) {
    setObjectName("dialog138");
    setWindowTitle("Add device");

    m_list = new QListWidget(this);
    m_list->setObjectName("1005");
    for (const NodeKindEntry& entry : entries) {
        auto* item = new QListWidgetItem(QString::fromUtf8(entry.text), m_list);
        // A negative or too-large image index leaves the item without an icon.
        if (entry.image >= 0 && static_cast<std::size_t>(entry.image) < images.size())
            item->setIcon(images[static_cast<std::size_t>(entry.image)]);
        m_codes.push_back(entry.code);
    }
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CAddDevice::accept);
    // The minimum width is the widest item, plus the frame on both sides, plus a fixed 24 px.
    m_list->setMinimumWidth(m_list->sizeHintForColumn(0) + 2 * m_list->frameWidth() + 24);

    // The spin box carries the quantity edit as its text field.
    auto* label = new QLabel("Quantity", this);
    m_spin = new QSpinBox(this);
    m_spin->setObjectName("1092");
    m_spin->setRange(1, kMaxQuantity);
    m_spin->setValue(1);
    // accept() reads this edit's raw text rather than value(), so it validates what was typed
    // itself.
    m_spin->findChild<QLineEdit*>()->setObjectName("1001");
    // When hidden, the spin keeps its value 1, which passes the check in accept().
    label->setVisible(showQuantity);
    m_spin->setVisible(showQuantity);

    auto* add = new QPushButton("Add", this);
    add->setObjectName("IDOK");
    add->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("IDCANCEL");
    connect(add, &QPushButton::clicked, this, &CAddDevice::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* quantity = new QHBoxLayout;
    quantity->addWidget(label);
    quantity->addWidget(m_spin);
    quantity->addStretch(1);
    quantity->addWidget(add);
    quantity->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(quantity);

    // The first row is preselected, so "Add" without a click picks the first entry.
    if (m_list->count() > 0) m_list->setCurrentRow(0);
    m_list->setFocus();
}

void CAddDevice::accept() {
    const int row = m_list->currentRow();
    // With no current row, row 0 is used. With an empty list, m_nResult stays -1. m_nResult is set
    // even when the quantity check below fails.
    if (!m_codes.empty()) m_nResult = m_codes[static_cast<std::size_t>(row >= 0 ? row : 0)];
    bool ok = false;
    // The text is trimmed before parsing: " 5 " gives 5, while an empty or non-numeric text makes
    // ok false and shows the warning. The dialog then stays open with the focus on the spin box.
    const int quantity = m_spin->findChild<QLineEdit*>()->text().trimmed().toInt(&ok);
    if (!ok || quantity < 1 || quantity > kMaxQuantity) {
        m_messages.show("Please enter an integer between 1 and 16.", "Talvoro", MsgIcon::Warning);
        m_spin->setFocus();
        return;
    }
    m_nQuantity = quantity;
    QDialog::accept();
}

}  // namespace vessari

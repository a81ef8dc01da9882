// The common child device page.
#include "editor/ui/child_common_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "editor/ui/binder_page.h"

namespace vessari {
namespace {

// Items are added in order, so a combo row equals the index of its item in the vector.
QComboBox* itemsCombo(const char* id, const std::vector<std::string>& items, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(id);
    for (const std::string& item : items) box->addItem(QString::fromStdString(item));
    return box;
}

}  // namespace

CChildCommonPage::CChildCommonPage(const QString& caption, const std::vector<std::string>& periodItems,
                                   const std::vector<std::string>& supervisionItems, QWidget* parent)
    : PropertyPage(caption, parent) {
    m_address = new QLineEdit(this);
    m_address->setObjectName("1001");
    m_address->setReadOnly(true);
    // Two characters, matching the "%02d" form of m_strAddress.
    m_address->setMaxLength(2);
    std::vector<std::string> partitions;
    // Partitions 1 to 16 fill rows 0 to 15, so a row index is the stored partition minus one.
    for (int p = 1; p <= 16; ++p) partitions.push_back(std::to_string(p));
    m_partition = itemsCombo("1022", partitions, this);
    m_period = itemsCombo("1014", periodItems, this);
    m_supervision = itemsCombo("1015", supervisionItems, this);
    m_layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    m_layout->addLayout(m_form);
    m_form->addRow("Device address", m_address);
    m_form->addRow("Partition number", m_partition);
    m_form->addRow("Period of control signals transmission", m_period);
    m_form->addRow("Supervision period", m_supervision);
}

// setParent gives the page ownership, and the table is placed below the common form fields.
void CChildCommonPage::AddKindTable(BinderPage* table) {
    m_kind = table;
    table->setParent(this);
    m_layout->addWidget(table);
}

void CChildCommonPage::OnInitDialog() {
    m_address->setText(m_strAddress);
    m_partition->setCurrentIndex(m_nPartition);
    m_period->setCurrentIndex(m_nPeriod);
    m_supervision->setCurrentIndex(m_nSupervision);
}

void CChildCommonPage::SetAddressCaption(const QString& caption) {
    // When the address label is not a QLabel, qobject_cast gives null and the caption stays as it
    // is.
    if (auto* label = qobject_cast<QLabel*>(m_form->labelForField(m_address))) label->setText(caption);
}

int CChildCommonPage::currentPartition() const {
    // Before the page is shown, the combo still holds its default row 0, so the stored value is
    // returned instead.
    return wasShown() ? m_partition->currentIndex() : m_nPartition;
}

bool CChildCommonPage::OnOK() {
    // The kind's table is checked first; if it refuses, none of the common fields are stored.
    if (m_kind && !m_kind->OnOK()) return false;
    m_strAddress = m_address->text();
    m_nPartition = m_partition->currentIndex();
    m_nPeriod = m_period->currentIndex();
    m_nSupervision = m_supervision->currentIndex();
    return true;
}

}  // namespace vessari

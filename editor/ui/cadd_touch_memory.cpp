// The key dialog.
#include "editor/ui/cadd_touch_memory.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "editor/ui/accept_cancel_buttons.h"
#include "editor/ui/cp1251_text.h"

namespace vessari {
namespace {

// The name's length limit serves twice: as the edit's character limit, and as the cut applied to
// the converted CP1251 bytes in OnOK.
constexpr int kKeyNameLength = 15;
constexpr int kKeys = 16;

QLineEdit* readOnlyText(const char* id, int value, QWidget* parent) {
    auto* edit = new QLineEdit(QString::number(value), parent);
    edit->setObjectName(id);
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

CAddTouchMemory::CAddTouchMemory(int expander, int address, const TouchMemoryKey& key, bool numberEditable,
                                 MessageService& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_key(key) {
    setObjectName("dialog245");
    setWindowTitle("Properties of TouchMemory (TM) key");

    // The spin box carries the number edit as its text field.
    auto* spin = new QSpinBox(this);
    spin->setObjectName("1093");
    // The spin box clamps a key number outside 1-16 into that range when it is shown.
    spin->setRange(1, kKeys);
    spin->setValue(key.number);
    spin->setEnabled(numberEditable);
    // OnOK reads this inner line edit rather than the spin box's value, so it checks the text
    // exactly as typed.
    m_number = spin->findChild<QLineEdit*>();
    m_number->setObjectName("1003");
    m_group = new QComboBox(this);
    m_group->setObjectName("1004");
    for (int g = 1; g <= 4; ++g) m_group->addItem(QString::number(g));
    // The combo shows groups 1-4, and the key's group is its 0-based index, so group 0 appears as
    // "1".
    m_group->setCurrentIndex(key.group);
    m_name = new QLineEdit(QString::fromStdString(cp1251ToUtf8(key.name)), this);
    m_name->setObjectName("1005");
    m_name->setMaxLength(kKeyNameLength);
    limitToCp1251(m_name);

    auto* form = new QFormLayout;
    form->addRow("Ostra", readOnlyText("1001", expander, this));
    form->addRow("ZEF-R address", readOnlyText("1002", address, this));
    form->addRow("TM key number", spin);
    form->addRow("Group", m_group);
    form->addRow("User's name", m_name);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(AcceptCancelButtons(this, [this] { OnOK(); }));
}

void CAddTouchMemory::OnOK() {
    bool ok = false;
    const int number = m_number->text().trimmed().toInt(&ok);
    // For example, "17" parses but is above 16: the warning appears, focus returns to the number,
    // and the dialog stays open.
    if (!ok || number < 1 || number > kKeys) {
        m_messages.show("Please enter an integer between 1 and 16.", "Talvoro", MsgIcon::Warning);
        m_number->setFocus();
        return;
    }
    m_key.number = number;
    m_key.group = m_group->currentIndex();
    // Converting before cutting keeps the stored name within 15 bytes.
    m_key.name = utf8ToCp1251(m_name->text().toStdString()).substr(0, kKeyNameLength);
    accept();
}

}  // namespace vessari

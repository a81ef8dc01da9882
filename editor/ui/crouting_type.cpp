// The routing dialog of a new system.
#include "editor/ui/crouting_type.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/new_system.h"

namespace vessari {

// A routing of 1 preselects Dynamic and any other value Static; m_nRouting keeps the given value
// until OK.
CRoutingType::CRoutingType(int routing, MessageService& messages, QWidget* parent)
    : QDialog(parent), m_nRouting(routing), m_messages(messages) {
    setObjectName("dialog246");
    setWindowTitle("New system type");
    auto* group = new QGroupBox("Routing in the new system", this);
    m_static = new QRadioButton("Static", group);
    m_static->setObjectName("1008");
    m_dynamic =
        new QRadioButton("Dynamic (firmware version of all expanders must be not older than 8)", group);
    m_dynamic->setObjectName("1007");
    auto* radios = new QVBoxLayout(group);
    radios->addWidget(m_static);
    radios->addWidget(m_dynamic);
    (routing == 1 ? m_dynamic : m_static)->setChecked(true);
    // Only clicks on Dynamic ask for confirmation; the constructor's setChecked emits no clicked
    // signal, so preselecting Dynamic asks nothing.
    connect(m_dynamic, &QRadioButton::clicked, this, &CRoutingType::OnDynamicClicked);

    m_check = new QCheckBox("Do not show this window anymore", this);
    m_check->setObjectName("1013");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("IDOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("IDCANCEL");
    connect(buttons, &QDialogButtonBox::accepted, this, &CRoutingType::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CRoutingType::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_check);
    layout->addWidget(buttons);
}

void CRoutingType::OnDynamicClicked() {
    // Declining moves the choice back to Static, which unchecks Dynamic because both radios share
    // one group.
    if (!ConfirmDynamicRouting(m_messages)) m_static->setChecked(true);
}

void CRoutingType::accept() {
    // Results are read from the widgets only on OK; after Cancel, m_nRouting still holds the
    // constructor's value.
    m_nRouting = m_dynamic->isChecked() ? 1 : 0;
    m_nCheck = m_check->isChecked() ? 1 : 0;
    QDialog::accept();
}

}  // namespace vessari

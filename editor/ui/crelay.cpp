// The relay dialog.
#include "editor/ui/crelay.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/pages/relay_page.h"
#include "editor/ui/binder_page.h"

namespace vessari {

CRelay::CRelay(SystemModel& work, int n, int r, int form, MessageService& messages, QWidget* parent)
    : QDialog(parent),
      m_page(new BinderPage("Relay properties", "relayControls", kRelayDialog,
                            {.model = &work, .node = n, .item = r, .form = form, .messages = &messages},
                            this)) {
    setObjectName("dialog156");
    setWindowTitle("Relay properties");
    m_page->ensureInitialised();
    if (auto* name = qobject_cast<QLineEdit*>(m_page->control(kRelayNameId))) name->setReadOnly(true);

    auto* accept = new QPushButton("Accept", this);
    accept->setObjectName("IDOK");
    accept->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("IDCANCEL");
    connect(accept, &QPushButton::clicked, this, &CRelay::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_page);
    layout->addLayout(buttons);
}

void CRelay::accept() {
    if (!m_page->OnOK()) return;
    PageBinder& values = m_page->binder();
    // An empty delay box reads as 0.
    auto* delay = qobject_cast<QLineEdit*>(m_page->control(kRelayDelayId));
    if (values.context().form == kRelayFullForm && delay && delay->text().trimmed().isEmpty())
        values.set(kRelayDelayId, 0);
    values.store();
    QDialog::accept();
}

}  // namespace vessari

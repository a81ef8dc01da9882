// The relay dialog.
#include "editor/ui/crelay.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "editor/pages/relay_page.h"
#include "editor/ui/accept_cancel_buttons.h"
#include "editor/ui/binder_page.h"

namespace vessari {

// The page binds the relay controls of relay r on node n to `work` in the given form; it is
// initialised before its name box is looked up and made read-only.
CRelay::CRelay(SystemModel& work, int n, int r, int form, MessageService& messages, QWidget* parent)
    : QDialog(parent),
      m_page(new BinderPage("Relay properties", "relayControls", kRelayDialog,
                            {.model = &work, .node = n, .item = r, .form = form, .messages = &messages},
                            this)) {
    setObjectName("dialog156");
    setWindowTitle("Relay properties");
    m_page->ensureInitialised();
    // qobject_cast yields null when there is no such line box, and the step is then skipped.
    if (auto* name = qobject_cast<QLineEdit*>(m_page->control(kRelayNameId))) name->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_page);
    layout->addLayout(AcceptCancelButtons(this, [this] { accept(); }));
}

void CRelay::accept() {
    PageBinder& values = m_page->binder();
    // An empty delay box reads as 0, so it is not refused as an emptied number.
    auto* delay = qobject_cast<QLineEdit*>(m_page->control(kRelayDelayId));
    // Applies only to the full form; refresh makes the box show 0 before OnOK checks it.
    if (values.context().form == kRelayFullForm && delay && delay->text().trimmed().isEmpty()) {
        values.set(kRelayDelayId, 0);
        m_page->refresh();
    }
    // A failing page check returns with the dialog still open; values reach `work` only after
    // every check passes.
    if (!m_page->OnOK()) return;
    values.store();
    QDialog::accept();
}

}  // namespace vessari

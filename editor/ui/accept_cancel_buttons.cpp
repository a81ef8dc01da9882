// The Accept and Cancel row.
#include "editor/ui/accept_cancel_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace vessari {

QHBoxLayout* AcceptCancelButtons(QDialog* dialog, std::function<void()> onAccept) {
    auto* accept = new QPushButton("Accept", dialog);
    // The object names use the dialog-button identifiers. setDefault makes Enter in the dialog
    // press Accept.
    accept->setObjectName("IDOK");
    accept->setDefault(true);
    auto* cancel = new QPushButton("Cancel", dialog);
    cancel->setObjectName("IDCANCEL");
    // Accept does not close the dialog itself; only onAccept can accept it. The dialog as context
    // drops the connection when the dialog is destroyed.
    QObject::connect(accept, &QPushButton::clicked, dialog, std::move(onAccept));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The layout has no parent. The caller must add it to the dialog's layout, which then owns it.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    return buttons;
}

}  // namespace vessari

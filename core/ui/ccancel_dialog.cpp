// The modeless Cancel window.
#include "core/ui/ccancel_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vessari {

CCancelDialog::CCancelDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("dialog242");
    setWindowTitle("Cancel");
    setModal(false);
    auto* button = new QPushButton("Cancel", this);
    button->setObjectName("2");
    // Default button, so Enter anywhere in the window presses Cancel too.
    button->setDefault(true);
    // The click reaches the overridden reject, not QDialog's, so the window stays on screen and
    // the caller sees the stop only when it next reads IsRunning.
    connect(button, &QPushButton::clicked, this, &CCancelDialog::reject);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(button);
}

CCancelDialog::~CCancelDialog() {
    m_running = false;
}

void CCancelDialog::Start() {
    m_running = true;
    show();
}

void CCancelDialog::accept() {
    m_running = false;
}

void CCancelDialog::reject() {
    m_running = false;
}

}  // namespace vessari

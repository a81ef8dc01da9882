// A page of a system device's sheet over a copy of its data block, and its "Additionally" dialog.
#include "editor/ui/system_device_block_page.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

#include "editor/ui/accept_cancel_buttons.h"
#include "editor/ui/binder_page.h"

namespace vessari {

SystemDeviceBlockPage::SystemDeviceBlockPage(const QString& caption, const QString& dialogName,
                                             const PageSpec& pageSpec, SystemModel& model, int s,
                                             MessageService& messages, AdditionalDialog additional,
                                             QWidget* parent)
    : NodeSheetPage(caption, model, 0, parent),
      m_block(static_cast<int>(SystemDeviceBits::FirstBlock::get(model.SystemDevices[s].BlockByte))),
      m_copy(std::make_unique<DeviceBlock>()),
      m_additional(std::move(additional)) {
    setObjectName(dialogName);
    // The copy is filled before the BinderPage is built and initialised, because the page reads
    // its values from m_copy's bytes.
    std::memcpy(m_copy->data(), model.SystemDeviceBlocks[m_block], m_copy->size());
    m_page =
        new BinderPage(caption, dialogName + "Controls", pageSpec,
                       {.model = &model, .item = s, .block = m_copy->data(), .messages = &messages}, this);
    m_page->ensureInitialised();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_page);
    // Without an additional-dialog callback the page stops here, with no button and no connection.
    if (!m_additional) return;
    auto* more = new QPushButton("Additionally", this);
    more->setObjectName("1010");
    connect(more, &QPushButton::clicked, this, [this] { additionally(); });
    layout->addWidget(more, 0, Qt::AlignLeft);
}

// The page's own check decides whether the sheet may close.
bool SystemDeviceBlockPage::OnOK() {
    return m_page->OnOK();
}

// The order matters: the binder first writes the table's values into m_copy, then all of m_copy's
// bytes replace the model's block m_block.
void SystemDeviceBlockPage::WriteBack(SystemModel& model) const {
    m_page->binder().storeInto(model);
    std::memcpy(model.SystemDeviceBlocks[m_block], m_copy->data(), m_copy->size());
}

void SystemDeviceBlockPage::additionally() {
    // The table is reloaded only after the dialog's "Accept", so it shows the bytes the dialog
    // committed into m_copy.
    if (m_additional && m_additional(*m_copy, this)) m_page->refresh();
}

SystemDeviceAdditionalDialog::SystemDeviceAdditionalDialog(const QString& caption, const QString& dialogName,
                                                           const PageSpec& pageSpec, DeviceBlock& pageCopy,
                                                           Commit commit, SystemModel& model,
                                                           MessageService& messages, QWidget* parent)
    : QDialog(parent),
      m_pageCopy(pageCopy),
      m_copy(pageCopy),
      m_commit(commit),
      m_page(new BinderPage(caption, dialogName + "Controls", pageSpec,
                            {.model = &model, .block = m_copy.data(), .messages = &messages}, this)) {
    setObjectName(dialogName);
    setWindowTitle(caption);
    m_page->ensureInitialised();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_page);
    layout->addLayout(AcceptCancelButtons(this, [this] { accept(); }));
}

// A failed check keeps the dialog open; on success the values go into m_copy first, and only then
// does m_commit move bytes into the page's copy. Cancel never calls m_commit, so the page's copy
// stays as it was.
void SystemDeviceAdditionalDialog::accept() {
    if (!m_page->OnOK()) return;
    m_page->binder().store();
    m_commit(m_copy.data(), m_pageCopy.data());
    QDialog::accept();
}

}  // namespace vessari

// A page of a system device's sheet: a binding table over the page's own copy of the device's first data
// block, and for some kinds an "Additionally" button whose dialog edits a second copy that it hands back on
// "Accept".
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "editor/page_binder.h"
#include "editor/ui/node_sheet_page.h"

namespace vessari {

class BinderPage;

using DeviceBlock = std::array<std::uint8_t, 64>;

class SystemDeviceBlockPage : public NodeSheetPage {
    Q_OBJECT
public:
    // Runs the additional dialog on `copy` (the page's copy): true after its "Accept", which changed `copy`.
    using AdditionalDialog = std::function<bool(DeviceBlock& copy, QWidget* parent)>;

    // The page of slot s (0-7) of `model`, over the block the slot names first; without `additional` the
    // page has no "Additionally" button.
    SystemDeviceBlockPage(const QString& caption, const QString& dialogName, const PageSpec& pageSpec,
                          SystemModel& model, int s, MessageService& messages, AdditionalDialog additional,
                          QWidget* parent = nullptr);

    BinderPage* page() const { return m_page; }
    const DeviceBlock& copy() const { return *m_copy; }

    bool OnOK() override;
    // The values into the copy, then the copy into the device's block of `model`.
    void WriteBack(SystemModel& model) const override;

private:
    void additionally();

    int m_block;
    // Held apart so that it is in place before the table loads from it.
    std::unique_ptr<DeviceBlock> m_copy;
    BinderPage* m_page;
    AdditionalDialog m_additional;
};

// The dialog of "Additionally": the table over a second copy of the page's copy; "Accept" stores the values
// into it and `commit` hands the dialog's bytes to the page's copy.
class SystemDeviceAdditionalDialog : public QDialog {
    Q_OBJECT
public:
    using Commit = void (*)(const std::uint8_t* additional, std::uint8_t* page);

    SystemDeviceAdditionalDialog(const QString& caption, const QString& dialogName, const PageSpec& pageSpec,
                                 DeviceBlock& pageCopy, Commit commit, SystemModel& model,
                                 MessageService& messages, QWidget* parent = nullptr);

    BinderPage* page() const { return m_page; }
    void accept() override;

private:
    DeviceBlock& m_pageCopy;
    DeviceBlock m_copy;
    Commit m_commit;
    BinderPage* m_page;
};

}  // namespace vessari

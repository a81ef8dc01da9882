// The actuating block's keys page (page 244): the key list and the group action list, a view over ZefRKeys.
#pragma once

#include <QIcon>

#include <functional>
#include <string>

#include "core/ui/property_page.h"
#include "editor/zefr_keys.h"

class QTableWidget;

namespace vessari {

class CZEFRUsersProps final : public PropertyPage, private ZefRKeysUi {
    Q_OBJECT
public:
    // Runs one engine request on the block in a window over `parent`; true when the window ended with OK (see
    // ZefRKeysUi).
    using KeyRequestRunner = std::function<bool(QWidget* parent, int operation, int& item,
                                                std::uint32_t keyGroups, const std::string& caption)>;

    CZEFRUsersProps(SystemModel& m, int expander, int address, const ChildDeviceRecord& record,
                    const DeviceExtBlock& block, MessageService& messages, KeyRequestRunner runner,
                    QWidget* parent = nullptr);

    bool OnOK() override;
    // The sheet's OK: bytes 6..31 of the page's copy into the block.
    void storeInto(DeviceExtBlock& block) const;

    // A command of the key list on the selected key.
    void runCommand(int command);

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<TouchMemoryKey> EditKey(const TouchMemoryKey& key, bool numberEditable) override;
    bool RunKeyRequest(int operation, int& item, std::uint32_t keyGroups,
                       const std::string& caption) override;

    void fillKeys(int select = -1);
    void fillActions();
    int selectedKey() const;
    void openAction(int r);
    void keyMenu(const QPoint& at);

    int m_expander;
    int m_address;
    MessageService& m_messages;
    KeyRequestRunner m_runner;
    ZefRKeys m_keys;
    QIcon m_keyIcon;  // icon 245 of every key row
    QTableWidget* m_keyList;
    QTableWidget* m_actionList;
};

}  // namespace vessari

// The devices status window (dialog 218): the composition of a local or global partition as a tree with
// state images, the status text of the selected item, its updates and its partition commands.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QTimer>

#include <string>
#include <vector>

#include "monitor/devices_status.h"

class QCheckBox;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace vessari {

class CControlPage;

class CPartitionState final : public QDialog {
    Q_OBJECT
public:
    // global: the global form (partition and expander -1); globalNumber 1..16, 0 none.
    CPartitionState(CControlPage& owner, bool global, int partition, int expander, int globalNumber,
                    QWidget* parent = nullptr);

    void ReadStatus();
    void BuildTree();
    void ShowStatusText();
    void OnSelChanged();
    void OnUpdate();
    void OnAutoClicked();
    void OnCommand(int id);
    // The item with this data among the root and three levels below it, or nullptr.
    QTreeWidgetItem* FindItemByData(std::uint32_t data) const;

    const StatusWindowState& windowState() const { return m_window; }
    // The status text as composed (lines separated by "\r\n").
    const std::string& statusText() const { return m_strText; }
    bool autoUpdating() const { return m_autoTimer.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnTreeMenu(const QPoint& pos);
    QTreeWidgetItem* addItem(QTreeWidgetItem* parent, const StatusTreeItem& item, QTreeWidgetItem*& selected);

    CControlPage& m_owner;
    StatusWindowState m_window;
    QTreeWidget* m_tree = nullptr;     // 1002
    QPlainTextEdit* m_text = nullptr;  // 1001
    QCheckBox* m_auto = nullptr;       // 1013
    std::vector<QIcon> m_images;
    QTimer m_autoTimer;  // timer 8
    std::string m_strText;
    bool m_initialised = false;
};

// The window's images, drawn here: the five states, the expander families and every device kind.
QIcon StatusWindowImage(int image);

}  // namespace vessari

// The catalogue of child devices to add: four lists of kinds and a quantity.
#pragma once

#include <QDialog>
#include <QIcon>

#include <array>
#include <vector>

#include "editor/child_device_rules.h"
#include "platform/message_service.h"

class QListWidget;
class QSpinBox;

namespace vessari {

class CAddDeviceNew : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxQuantity = 63;

    CAddDeviceNew(const std::array<AddDeviceCategory, 4>& lists, const std::vector<QIcon>& images,
                  MessageService& messages, QWidget* parent = nullptr);

    int m_nResult = -1;  // the chosen entry's code, or -1
    int m_nSubtype = 0;
    int m_nQuantity = 1;

    // "Add" and a double click: the selection of the last list that has one, then the quantity is checked.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearOtherLists(const QObject* focused);

    std::array<AddDeviceCategory, 4> m_lists;
    std::array<QListWidget*, 4> m_views{};
    QSpinBox* m_spin = nullptr;
    MessageService& m_messages;
};

}  // namespace vessari

// The kind chooser of the add commands: a list of kinds with icons and, in dynamic routing, a quantity.
#pragma once

#include <QDialog>
#include <QIcon>

#include <span>
#include <vector>

#include "editor/node_kinds.h"
#include "platform/message_service.h"

class QLabel;
class QListWidget;
class QSpinBox;

namespace vessari {

class CAddDevice : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxQuantity = 16;

    // `showQuantity`: the model uses dynamic routing and the caller asks for a quantity.
    CAddDevice(std::span<const NodeKindEntry> entries, const std::vector<QIcon>& images, bool showQuantity,
               MessageService& messages, QWidget* parent = nullptr);

    int m_nResult = -1;  // the chosen entry's code
    int m_nQuantity = 1;

    // "Add" and a double click: the selected entry (or the first), then the quantity is checked.
    void accept() override;

private:
    std::vector<int> m_codes;
    MessageService& m_messages;
    QListWidget* m_list;
    QSpinBox* m_spin;
};

}  // namespace vessari

// The Lumeri-3 / Lumeri-240 page of the system property sheet (dialog 170): the base address and the
// address table, written into the working copy at once.
#pragma once

#include "editor/ui/binder_page.h"

class QSpinBox;
class QTableWidget;

namespace vessari {

class CSystemLumeri255Props : public BinderPage {
    Q_OBJECT
public:
    CSystemLumeri255Props(SystemModel& work, MessageService& messages, QWidget* parent = nullptr);

    // The rows from the base address; the selection stays on the same row index.
    void FillRows();
    // The address dialog for the row's entry; "Accept" stores its entry and refills.
    void EditRow(int row);
    void ClearSelected();
    void ClearTable();
    void FillAddressTable();

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showContextMenu(const QPoint& at);
    int entryOfRow(int row) const;

    MessageService& m_messages;
    QTableWidget* m_table;
    QSpinBox* m_spin;
};

}  // namespace vessari

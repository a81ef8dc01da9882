// The Users page of the TMEK family's expander sheets.
#pragma once

#include "editor/ui/binder_page.h"

class QTableWidget;

namespace vessari {

class CTMEKUserProps : public BinderPage {
    Q_OBJECT
public:
    CTMEKUserProps(SystemModel& work, int node, MessageService& messages, QWidget* parent = nullptr);

    void FillUserList();
    void EditUser(int u);
    void AddUser();
    void RemoveUser(int u);
    void RemoveAllUsers();

protected:
    void OnInitDialog() override;

private:
    // The user of the selected row, -1 without a selection.
    int selectedUser() const;
    void showContextMenu(const QPoint& at);

    MessageService& m_messages;
    QTableWidget* m_users;
};

}  // namespace vessari

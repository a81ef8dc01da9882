// The Users page of the TMEK family.
#include "editor/ui/ctmek_user_props.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>

#include "core/ui/item_table.h"
#include "editor/pages/user_page.h"
#include "editor/ui/cuser.h"
#include "platform/code_page.h"

namespace vessari {

// The columns are the number, one per partition, then the name, giving kPartitionCount + 2. The
// table goes at the top of the page with stretch 1.
CTMEKUserProps::CTMEKUserProps(SystemModel& work, int node, MessageService& messages, QWidget* parent)
    : BinderPage("Users (KMD-R or KMD)", "dialog155", kUserGlobalControlPage,
                 {.model = &work, .node = node, .messages = &messages}, parent),
      m_messages(messages),
      m_users(new ItemTable(0, kPartitionCount + 2, this)) {
    m_users->setObjectName("1005");
    QStringList columns{"Number"};
    for (int p = 1; p <= kPartitionCount; ++p) columns << QString::number(p);
    columns << "User's name";
    m_users->setHorizontalHeaderLabels(columns);
    m_users->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_users->setSelectionMode(QAbstractItemView::SingleSelection);
    m_users->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_users->setShowGrid(true);
    m_users->verticalHeader()->hide();
    m_users->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_users->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_users, &QTableWidget::customContextMenuRequested, this, &CTMEKUserProps::showContextMenu);
    // Edits the selected user rather than the clicked cell's row; without a selection nothing
    // opens.
    connect(m_users, &QTableWidget::cellDoubleClicked, this, [this] {
        if (const int u = selectedUser(); u >= 0) EditUser(u);
    });
    pageLayout()->insertWidget(0, m_users, 1);
}

void CTMEKUserProps::OnInitDialog() {
    BinderPage::OnInitDialog();
    FillUserList();
}

// Rebuilds the table from scratch with rows for registered users only, so a row number need not
// equal the user number. Each cell keeps the user index in UserRole and shows its CP1251 text
// converted.
void CTMEKUserProps::FillUserList() {
    m_users->setRowCount(0);
    for (int u = 0; u < kUserCount; ++u) {
        if (!IsUserRegistered(m_work, m_node, u)) continue;
        const int row = m_users->rowCount();
        m_users->insertRow(row);
        const auto texts = UserRowTexts(m_work, m_node, u);
        for (int column = 0; column < static_cast<int>(texts.size()); ++column) {
            auto* item = new QTableWidgetItem(
                QString::fromStdString(cp1251ToUtf8(texts[static_cast<std::size_t>(column)])));
            item->setData(Qt::UserRole, u);
            m_users->setItem(row, column, item);
        }
    }
}

// Reads the user from UserRole of column 0 in the first selected row.
int CTMEKUserProps::selectedUser() const {
    const auto rows = m_users->selectionModel()->selectedRows();
    if (rows.isEmpty()) return -1;
    const QTableWidgetItem* item = m_users->item(rows.front().row(), 0);
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

// Add and delete-all are always offered. Remove and Properties appear only with a selection and
// act on the user selected when the menu opened.
void CTMEKUserProps::showContextMenu(const QPoint& at) {
    QMenu menu(this);
    menu.addAction("Add a user", this, &CTMEKUserProps::AddUser)->setObjectName("addUser");
    menu.addAction("Delete all users", this, &CTMEKUserProps::RemoveAllUsers)
        ->setObjectName("removeAllUsers");
    const int u = selectedUser();
    if (u >= 0) {
        menu.addAction("Remove user", this, [this, u] { RemoveUser(u); })->setObjectName("removeUser");
        menu.addSeparator();
        menu.addAction("Properties", this, [this, u] { EditUser(u); })->setObjectName("userProperties");
    }
    menu.exec(m_users->viewport()->mapToGlobal(at));
}

// Takes the first free slot and opens it in the editor. A negative slot means none is free, so
// only the error is shown.
void CTMEKUserProps::AddUser() {
    const int u = FirstFreeUser(m_work, m_node);
    if (u < 0) {
        m_messages.show("Maximum quantity of users - 30", "Maximum capacity", MsgIcon::Error);
        return;
    }
    EditUser(u);
}

// The typed number can choose another slot e through UserSlotOf. For example, editing user 3 (u =
// 2) and typing 5 gives e = 4. If slot 4 is registered the user is asked: Yes overwrites it after
// clearing slot 2, and No reopens the dialog. Cancelling leaves the model unchanged.
void CTMEKUserProps::EditUser(int u) {
    if (u < 0 || u >= kUserCount) return;
    UserValues shown = UserValuesOf(m_work, m_node, u);
    for (;;) {
        CUser dialog(shown, m_messages, this);
        if (dialog.exec() != QDialog::Accepted) return;
        const UserValues& typed = dialog.values();
        const int e = UserSlotOf(typed);
        if (e != u && IsUserRegistered(m_work, m_node, e)) {
            const std::string question = "User with the number " + std::to_string(e + 1) +
                                         " was registered earlier.\nChange its code?";
            if (m_messages.show(question, "Confirmation request", MsgIcon::Question, MsgButtons::YesNo,
                                MsgAnswer::No) != MsgAnswer::Yes) {
                shown = UserValuesOf(m_work, m_node, u);  // what was typed is dropped
                continue;
            }
        }
        // A new number moves the user: its old slot is cleared first.
        if (e != u) ClearUser(m_work, m_node, u);
        // The list is refreshed only after a store; a cancel returns before it.
        StoreUser(m_work, m_node, e, typed);
        break;
    }
    FillUserList();
}

// Removal goes ahead unless the answer is No.
void CTMEKUserProps::RemoveUser(int u) {
    const std::string question = "Are you sure you want to remove a user " + std::to_string(u + 1) + "?";
    if (m_messages.show(question, "Confirmation", MsgIcon::None, MsgButtons::YesNo, MsgAnswer::No) ==
        MsgAnswer::No)
        return;
    ClearUser(m_work, m_node, u);
    FillUserList();
}

// Clears every slot from 0 to kUserCount - 1, registered or not, once the user confirms.
void CTMEKUserProps::RemoveAllUsers() {
    if (m_messages.show("Are you sure you want to remove all the users?", "Confirmation", MsgIcon::None,
                        MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::No)
        return;
    for (int u = 0; u < kUserCount; ++u) ClearUser(m_work, m_node, u);
    FillUserList();
}

}  // namespace vessari

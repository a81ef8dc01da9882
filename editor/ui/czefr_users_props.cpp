// The keys page's widgets.
#include "editor/ui/czefr_users_props.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "core/ui/item_table.h"
#include "editor/ui/caction.h"
#include "editor/ui/cadd_touch_memory.h"
#include "editor/ui/column_shares.h"
#include "editor/ui/command_menu.h"
#include "editor/ui/config_images.h"
#include "editor/zefr_group_actions.h"
#include "platform/code_page.h"

namespace vessari {
namespace {

// Every cell of a row carries the row's number under this role: in the key list it is the key
// number (row.key), in the action list the row index. selectedKey reads it back from whichever
// selected cell comes first.
constexpr int kKeyRole = Qt::UserRole;
// storeInto copies the block only from this offset on, so the first six bytes of the sheet's block
// keep what they held.
constexpr std::size_t kKeysBytes = 6;

// A read-only table in which a click selects one whole row; `id` becomes the object name the
// dialog's controls are found by.
QTableWidget* makeList(const char* id, const QStringList& titles, QWidget* parent) {
    auto* list = new ItemTable(parent);
    list->setObjectName(id);
    list->setColumnCount(static_cast<int>(titles.size()));
    list->setHorizontalHeaderLabels(titles);
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    return list;
}

// 2 + 16 + 2 = 20 titles: the group or press, the action, partitions 1 to 16, then the last two.
QStringList actionTitles() {
    QStringList titles{"Grp./Press", "Action"};
    for (int p = 1; p <= 16; ++p) titles << QString::number(p);
    titles << "Ostra"
           << "Relay";
    return titles;
}

// Makes a new item for every column. Texts beyond the column count are dropped, and columns beyond
// the texts stay empty. Each cell gets `data`, so a click on any column finds the row's key. The
// tooltip repeats the text for cells too narrow to show it.
void setRow(QTableWidget* list, int row, const std::vector<std::string>& texts, int data) {
    for (int c = 0; c < list->columnCount(); ++c) {
        const std::size_t at = static_cast<std::size_t>(c);
        auto* item = new QTableWidgetItem(at < texts.size() ? QString::fromStdString(texts[at]) : QString());
        item->setData(kKeyRole, data);
        item->setToolTip(item->text());
        list->setItem(row, c, item);
    }
}

}  // namespace

// m_keys gets this page as its ZefRKeysUi, so the key edits and block requests it starts come back
// through EditKey and RunKeyRequest below.
CZEFRUsersProps::CZEFRUsersProps(SystemModel& m, int expander, int address, const ChildDeviceRecord& record,
                                 const DeviceExtBlock& block, MessageService& messages,
                                 KeyRequestRunner runner, QWidget* parent)
    : PropertyPage("TouchMemory keys (TM) / Proximity cards", parent),
      m_expander(expander),
      m_address(address),
      m_messages(messages),
      m_runner(std::move(runner)),
      m_keys(m, expander, address, record, block, messages, *this),
      m_keyIcon(TouchMemoryKeyIcon()) {
    setObjectName("dialog244");
    m_keyList = makeList("1008", {"TM Key", "Group", "User's name", "Restration in ZEF-R"}, this);
    m_keyList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Delete removes the selected key wherever the focus is while this page is shown (a shortcut of a
    // hidden page does not fire).
    auto* remove = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    // WindowShortcut makes Delete work from any control of the window, not only the key list.
    remove->setContext(Qt::WindowShortcut);
    connect(remove, &QShortcut::activated, this, [this] { runCommand(ZefRKeys::kRemoveCommand); });
    m_actionList = makeList("1005", actionTitles(), this);
    // Both lists pass their key presses through eventFilter first. A Delete typed in the action
    // list also removes the key selected in the key list.
    m_keyList->installEventFilter(this);
    m_actionList->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_keyList);
    layout->addWidget(m_actionList);
    connect(m_keyList, &QTableWidget::cellDoubleClicked, this,
            [this] { runCommand(ZefRKeys::kPropertiesCommand); });
    connect(m_keyList, &QWidget::customContextMenuRequested, this, &CZEFRUsersProps::keyMenu);
    connect(m_actionList, &QTableWidget::cellDoubleClicked, this, [this](int row) { openAction(row); });
    // Both lists start filled from m_keys, before the page is first shown.
    fillKeys();
    fillActions();
}

// Rebuilds every row from m_keys. Clearing the selection first means that, after a refill, at most
// the row whose key equals `select` is selected.
void CZEFRUsersProps::fillKeys(int select) {
    const auto rows = m_keys.keyRows();
    m_keyList->clearSelection();
    m_keyList->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto& row = rows[static_cast<std::size_t>(r)];
        std::vector<std::string> texts(row.texts.begin(), row.texts.end());
        // The user's name (third column) is held as cp1251 and is converted for display; the other
        // texts are shown as they are.
        texts[2] = cp1251ToUtf8(texts[2]);
        setRow(m_keyList, r, texts, row.key);
        // The group and registration columns are centred.
        for (const int centred : {1, 3}) m_keyList->item(r, centred)->setTextAlignment(Qt::AlignCenter);
        m_keyList->item(r, 0)->setIcon(m_keyIcon);
        // A key the block does not hold yet is drawn dimmed.
        if (!row.registered)
            for (int c = 0; c < m_keyList->columnCount(); ++c)
                m_keyList->item(r, c)->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
        // Only the row of the key being selected is made current and scrolled into view.
        if (row.key != select) continue;
        m_keyList->selectRow(r);
        m_keyList->setCurrentCell(r, 0);
        m_keyList->scrollToItem(m_keyList->item(r, 0));
    }
}

// The row count is fixed. Each row's data is its index, which openAction gets from a double click.
void CZEFRUsersProps::fillActions() {
    m_actionList->setRowCount(kGroupActionRows);
    for (int r = 0; r < kGroupActionRows; ++r) setRow(m_actionList, r, m_keys.actionRow(r), r);
}

// Selection is single and by rows, so any selected item carries the key. Returns -1 when nothing
// is selected, and that value is handed to ZefRKeys unchanged.
int CZEFRUsersProps::selectedKey() const {
    const auto selected = m_keyList->selectedItems();
    return selected.isEmpty() ? -1 : selected.front()->data(kKeyRole).toInt();
}

// An out-of-range row does nothing. When the CAction dialog is accepted, its result goes into
// m_keys and only the action list is refilled.
void CZEFRUsersProps::openAction(int r) {
    if (r < 0 || r >= kGroupActionRows) return;
    CAction action(m_keys.model(), GroupActionCaption(r), m_keys.actionOf(r), r, m_expander, this);
    if (action.exec() != QDialog::Accepted) return;
    m_keys.applyAction(r, action.result());
    fillActions();
}

// The key is read before the command runs. Add and Properties yield a key to select; Remove,
// Remove all and Read only report whether anything changed; Register selects its key when it
// succeeded.
void CZEFRUsersProps::runCommand(int command) {
    const int k = selectedKey();
    std::optional<int> select;
    bool changed = false;
    switch (command) {
        case ZefRKeys::kAddCommand:
            select = m_keys.addKey();
            break;
        case ZefRKeys::kRemoveCommand:
            changed = m_keys.removeKey(k);
            break;
        case ZefRKeys::kRemoveAllCommand:
            changed = m_keys.removeAll();
            break;
        case ZefRKeys::kPropertiesCommand:
            select = m_keys.editKey(k);
            break;
        case ZefRKeys::kRegisterCommand:
            changed = m_keys.registerKey(k);
            if (changed) select = k;
            break;
        case ZefRKeys::kReadCommand:
            changed = m_keys.readKeys();
            break;
        default:
            // Any other value, such as one the menu returns for no choice, leaves both lists as
            // they are.
            return;
    }
    // A change with no key to select refills without a selection. For example, a successful
    // removeKey gives fillKeys(-1).
    if (select || changed) fillKeys(select.value_or(-1));
}

void CZEFRUsersProps::keyMenu(const QPoint& at) {
    const std::vector<MenuEntry> entries{
        {ZefRKeys::kAddCommand, "Add TM key"},
        {ZefRKeys::kRemoveCommand, "RemoveTM key"},
        {ZefRKeys::kRemoveAllCommand, "Remove all TM keys"},
        {ZefRKeys::kPropertiesCommand, "Properties"},
        {ZefRKeys::kRegisterCommand, "Register TM key in ZEF-R"},
        {ZefRKeys::kReadCommand, "Read TM keys composition from ZEF-R"},
    };
    // The menu request gives a position in viewport coordinates, so it is mapped from the
    // viewport, not from the table.
    runCommand(ExecCommandMenu(this, m_keyList->viewport()->mapToGlobal(at), entries));
}

bool CZEFRUsersProps::eventFilter(QObject* watched, QEvent* event) {
    // On a list Delete removes the key also while the window is not the active one, where the shortcut
    // stays silent and the list would take the key for its keyboard search.
    if ((watched == m_keyList || watched == m_actionList) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        runCommand(ZefRKeys::kRemoveCommand);
        // Consuming the event stops the list from using Delete for its own keyboard search.
        return true;
    }
    return PropertyPage::eventFilter(watched, event);
}

std::optional<TouchMemoryKey> CZEFRUsersProps::EditKey(const TouchMemoryKey& key, bool numberEditable) {
    CAddTouchMemory dialog(m_expander, m_address, key, numberEditable, m_messages, this);
    // Cancel gives no key, so the caller makes no change.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.result();
}

bool CZEFRUsersProps::RunKeyRequest(int operation, int& item, std::uint32_t keyGroups,
                                    const std::string& caption) {
    // Without a runner, every request reports failure.
    return m_runner && m_runner(this, operation, item, keyGroups, caption);
}

void CZEFRUsersProps::OnInitDialog() {
    // The four column shares total 0.99 of the width.
    SetColumnShares(m_keyList, {0.18, 0.14, 0.33, 0.34});
    // Twenty columns: each as wide as it needs, the last taking what is left.
    ShowEveryColumn(m_actionList);
    m_actionList->horizontalHeader()->setStretchLastSection(true);
}

bool CZEFRUsersProps::OnOK() {
    // The page never holds back OK: it always returns true after m_keys stores.
    m_keys.storeOnOk();
    return true;
}

void CZEFRUsersProps::storeInto(DeviceExtBlock& block) const {
    // With a 32-byte block this copies bytes 6 to 31 (26 bytes) from the page's copy.
    std::memcpy(block.Bytes + kKeysBytes, m_keys.copy().Bytes + kKeysBytes, sizeof block.Bytes - kKeysBytes);
}

}  // namespace vessari

// The "Start of sounding" page of the Calvine-R, Morrit-R and Vintor-R (dialog 231): the event classes, an
// option and a delay per local (list 1005) and global (list 1006) partition chosen in the in-place combo
// 1022, and the sounding time limitation (combo 1028).
#pragma once

#include <cstdint>

#include "editor/message_trigger_list.h"
#include "editor/page_binder.h"
#include "editor/ui/device_block_page.h"

class QComboBox;
class QTableWidget;

namespace vessari {

class BinderPage;

class CCalvineREventMaskProps : public DeviceBlockPage {
    Q_OBJECT
public:
    // `context` is the device the table edits; `globalMask` the global partitions in use; `general` the
    // Vintor-R's "General" page, whose supply choice names the first time limitation, else nullptr.
    CCalvineREventMaskProps(const PageContext& context, const DeviceExtBlock& block, std::uint16_t globalMask,
                            const PageBinder* general, QWidget* parent = nullptr);

    void storeInto(ChildDeviceRecord& record, DeviceExtBlock& block) const override;

protected:
    // The first time limitation follows the General page each time the page comes forward.
    void showEvent(QShowEvent* event) override;

private:
    using List = MessageTriggerList::List;

    QTableWidget* makeList(List list, const char* id, QWidget* parent);
    QTableWidget* listWidget(List list) const { return list == List::Local ? m_local : m_global; }
    void fillList(List list);
    void fillTimeLimits();
    void openChoice(List list, int row, int column);
    void hideChoice();
    void chosen(int index);

    MessageTriggerList m_lists;
    const PageBinder* m_general;
    BinderPage* m_table;
    QTableWidget* m_local = nullptr;
    QTableWidget* m_global = nullptr;
    QComboBox* m_timeLimit;
    QComboBox* m_choice;
    List m_choiceList = List::Local;
    int m_choiceRow = -1;
    int m_choiceColumn = -1;
    bool m_filling = false;
};

}  // namespace vessari

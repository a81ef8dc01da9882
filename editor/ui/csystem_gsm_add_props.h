// The GSM communicator's "SMS / private users" page (dialog 236): the SMS options over the sheet's copy of
// the device's data, and the table of the eight telephones with their names.
#pragma once

#include <cstdint>
#include <memory>

#include "core/model/monitor_state.h"
#include "editor/gsm_device_copy.h"
#include "editor/gsm_phone_record.h"
#include "editor/ui/binder_page.h"

class QTableWidget;

namespace vessari {

class CSystemGSMAddProps : public BinderPage {
    Q_OBJECT
public:
    // Opening it recalculates the partitions in use into `monitor`.
    CSystemGSMAddProps(SystemModel& model, std::shared_ptr<GsmDeviceCopy> copy, MonitorState& monitor,
                       MessageService& messages, QWidget* parent = nullptr);

    void FillPhoneList();
    void AddPhone();
    void EditPhone(int i);
    void RemovePhone(int i);
    void RemoveAllPhones();

    // The page's values and telephones into the copy, then the copy into the model.
    void WriteBack(SystemModel& model) const override;

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The telephone of the selected row, -1 without a selection.
    int selectedPhone() const;
    void selectPhone(int i);
    void showContextMenu(const QPoint& at);
    void doubleClicked(const QPoint& at);

    std::shared_ptr<GsmDeviceCopy> m_copy;
    MonitorState& m_monitor;
    MessageService& m_messages;
    GsmPhoneRecords m_phones;
    std::uint16_t m_inUse = 0;  // global partitions in use in the system
    QTableWidget* m_table;
};

}  // namespace vessari

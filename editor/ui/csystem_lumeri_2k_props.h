// The Lumeri-2K/4K page of the system property sheet (dialog 165): the 64 signal-line addresses and the
// supervised loop, written into the working copy at once.
#pragma once

#include "editor/ui/binder_page.h"

class QComboBox;
class QTableWidget;

namespace vessari {

class CSystemLumeri2KProps : public BinderPage {
    Q_OBJECT
public:
    CSystemLumeri2KProps(SystemModel& work, MessageService& messages, QWidget* parent = nullptr);

    void FillTable();
    // The address dialog for address a (1..64); "Accept" stores its choice and refills.
    void EditAddress(int a);

protected:
    void OnInitDialog() override;

private:
    void fillLoopList();

    QTableWidget* m_table;
    QComboBox* m_loop;
};

}  // namespace vessari

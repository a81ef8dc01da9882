// The Sorvel-512 page of the system property sheet (dialog 164): the signal-line checks and base address,
// and the list of global-partition codes.
#pragma once

#include "editor/ui/binder_page.h"

class QTableWidget;

namespace vessari {

class CSystemSor512Props : public BinderPage {
    Q_OBJECT
public:
    CSystemSor512Props(SystemModel& work, MessageService& messages, QWidget* parent = nullptr);

    // The rows of the used global partitions; unused ones lose their code and number in the working copy.
    void FillCodeList();
    // The password dialog for global partition g; its OK stores the code and number and refills.
    void EditCode(int g);

protected:
    void OnInitDialog() override;

private:
    MessageService& m_messages;
    QTableWidget* m_codes;
};

}  // namespace vessari

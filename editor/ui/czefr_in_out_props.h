// The actuating block's "Loops/outputs" page (dialog 243): its table, the spins of the loops' partitions,
// the partition buttons, and SL1's partition taken from the "General" page each time the page is shown.
#pragma once

#include "editor/ui/binder_page.h"

namespace vessari {

class CChildCommonPage;

class CZEFRInOutProps final : public BinderPage {
    Q_OBJECT
public:
    // `context.block` is the copy of the extension block the page stores into after OK.
    CZEFRInOutProps(const PageContext& context, const CChildCommonPage& general, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void attachSpin(int editId, int spinId, bool readOnly);
    void makePushLike(int id);

    const CChildCommonPage& m_general;
    QWidget* m_hiddenChecks = nullptr;
};

}  // namespace vessari

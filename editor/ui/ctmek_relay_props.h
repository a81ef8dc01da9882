// The Relay page of the TMEK family's expander sheets.
#pragma once

#include "editor/node_sheet_layout.h"
#include "editor/ui/binder_page.h"

class QTableWidget;

namespace vessari {

class CTMEKRelayProps : public BinderPage {
    Q_OBJECT
public:
    CTMEKRelayProps(SystemModel& work, int node, NodeSheetKind kind, MessageService& messages,
                    QWidget* parent = nullptr);

    void FillRelayLists();
    void OnRelayDblClk();
    void OnCnRelayDblClk();
    // The duplication checks reach `CnOptions` only from a plain TMEK's sheet.
    void WriteBack(SystemModel& model) const override;

protected:
    void OnInitDialog() override;

private:
    // The relay of the selected row, -1 without a selection.
    static int selectedRelay(const QTableWidget* table);
    void editRelay(int r, int form);

    NodeSheetKind m_kind;
    MessageService& m_messages;
    QTableWidget* m_relays;
    QTableWidget* m_cnRelays;
};

}  // namespace vessari

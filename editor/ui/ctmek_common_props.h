// The General page of the expander and router sheets.
#pragma once

#include <array>

#include "editor/general_page_layout.h"
#include "editor/general_page_values.h"
#include "editor/node_sheet_layout.h"
#include "editor/ui/node_sheet_page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace vessari {

// Works on a copy of GeneralPageValues: the constructor builds the controls, OnInitDialog adjusts,
// shows and lays them out, OnOK reads them back and WriteBack stores the result.
class CTMEKCommonProps : public NodeSheetPage {
    Q_OBJECT
public:
    // `showCodes`: the program settings ask to show access codes in clear.
    CTMEKCommonProps(SystemModel& work, int node, NodeSheetKind kind, const GeneralPageValues& values,
                     bool showCodes, QWidget* parent = nullptr);

    // Returns the values as adjusted by OnInitDialog and last read by OnOK.
    const GeneralPageValues& values() const { return m_values; }

    bool OnOK() override;
    void WriteBack(SystemModel& model) const override;
    // Connected to the change-code box's clicked signal.
    void OnChangePasswordClicked();

protected:
    void OnInitDialog() override;

private:
    void buildControls();
    QCheckBox* addCheck(int id, const QString& text, QWidget* parent);
    QLineEdit* addCodeBox(int id);
    void applyLayout(const GeneralPageLayout& layout);
    void fillCombos(const GeneralPageLayout& layout);
    void valuesToControls();

    // Passed to StoreGeneralPage on WriteBack.
    NodeSheetKind m_kind;
    // Working copy; OnInitDialog may cap the period and clear the CN relays before display.
    GeneralPageValues m_values;
    // Chooses Normal or Password echo for the three code boxes.
    bool m_showCodes;

    QLineEdit* m_address = nullptr;
    QComboBox* m_period = nullptr;
    QComboBox* m_supervision = nullptr;
    QLabel* m_supervisionLabel = nullptr;
    QGroupBox* m_power = nullptr;
    QCheckBox* m_primary = nullptr;
    QCheckBox* m_secondary = nullptr;
    QLineEdit* m_currentCode = nullptr;
    QCheckBox* m_changeCode = nullptr;
    QLineEdit* m_newCode = nullptr;
    QLineEdit* m_confirmCode = nullptr;
    QGroupBox* m_relayFrame = nullptr;
    QLabel* m_ownLabel = nullptr;
    QLabel* m_cnLabel = nullptr;
    // Own-relay boxes; box r is bit r of ownRelays.
    std::array<QCheckBox*, kRelayCount> m_own{};
    // CN-relay boxes; box r is bit r of cnRelays.
    std::array<QCheckBox*, kRelayCount> m_cn{};
    QGroupBox* m_arming = nullptr;
    QCheckBox* m_tamper = nullptr;
    QCheckBox* m_fault = nullptr;
    QGroupBox* m_bypass = nullptr;
    QCheckBox* m_manual = nullptr;
    QCheckBox* m_forced = nullptr;
    QLineEdit* m_comment = nullptr;
};

}  // namespace vessari

// The language choice of Wavrek and CalvineRLib: asked at start while no choice is stored.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

#include "utilities/common/string_table.h"

namespace vessari {

class TSelectLng : public QDialog {
    Q_OBJECT
public:
    // `hostKey` is the host program's settings store, where a ticked choice is kept as `Lng`.
    TSelectLng(const StringTable& strings, QSettings& hostKey, QWidget* parent = nullptr);

    int itemIndex() const;
    int languageBase() const { return itemIndex() * kLanguageEnglish; }

protected:
    // Only OK leaves the dialog: Esc and the window's close are refused.
    void reject() override {}
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void RadioGroup1Click();
    void OKBtnClick();

    const StringTable& m_strings;
    QSettings& m_hostKey;
    QGroupBox* m_radioGroup;
    QRadioButton* m_items[2];
    QCheckBox* m_checkBox;
    QPushButton* m_okButton;
};

// The language base of this run: the stored `Lng` when the host key holds one, else the user's choice
// in the dialog (stored only when its check box was ticked).
int languageBaseOrAsk(const StringTable& strings, QSettings& hostKey, QWidget* parent = nullptr);

}  // namespace vessari

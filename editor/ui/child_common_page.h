// The first page of every child device sheet: address, partition, period of control signals and
// supervision period. A kind's own first page derives from it.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "core/ui/property_page.h"

class QComboBox;
class QFormLayout;
class QLineEdit;
class QVBoxLayout;

namespace vessari {

class BinderPage;

class CChildCommonPage : public PropertyPage {
    Q_OBJECT
public:
    CChildCommonPage(const QString& caption, const std::vector<std::string>& periodItems,
                     const std::vector<std::string>& supervisionItems, QWidget* parent = nullptr);

    QString m_strAddress;    // "%02d"
    int m_nPartition = 0;    // partition - 1
    int m_nPeriod = 0;       // C
    int m_nSupervision = 0;  // U

    // Puts the kind's own table below the common fields; the page owns it.
    void AddKindTable(BinderPage* table);
    BinderPage* kindTable() const { return m_kind; }

    bool OnOK() override;
    // The partition index the page shows now (the loaded one until the page was shown).
    int currentPartition() const;
    // A kind names the address box after itself.
    void SetAddressCaption(const QString& caption);

protected:
    void OnInitDialog() override;

private:
    QLineEdit* m_address;
    QFormLayout* m_form;
    QComboBox* m_partition;
    QComboBox* m_period;
    QComboBox* m_supervision;
    QVBoxLayout* m_layout;
    BinderPage* m_kind = nullptr;
};

}  // namespace vessari

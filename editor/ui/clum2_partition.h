// The address dialog of the Lumeri-2K/4K page (dialog 171): expander and partition of one address.
#pragma once

#include <QDialog>

#include "editor/pages/lumeri_2k_page.h"

class QComboBox;

namespace vessari {

class CLum2Partition : public QDialog {
    Q_OBJECT
public:
    CLum2Partition(int address, const Lumeri2KChoice& choice, QWidget* parent = nullptr);

    const Lumeri2KChoice& choice() const { return m_choice; }

private:
    // The partition list follows the expander: enabled only with one, without 16 for expander 15.
    void OnExpanderChanged();

    Lumeri2KChoice m_choice;
    QComboBox* m_expander;
    QComboBox* m_partition;
};

}  // namespace vessari

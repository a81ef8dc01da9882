// The actuating block's loops and outputs page.
#include "editor/ui/czefr_in_out_props.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "editor/pages/zefr_pages.h"
#include "editor/ui/child_common_page.h"

namespace vessari {

CZEFRInOutProps::CZEFRInOutProps(const PageContext& context, const CChildCommonPage& general, QWidget* parent)
    : BinderPage("Loops/outputs", "dialog243", kZefRInOutPage, context, parent), m_general(general) {
    attachSpin(kZefRSl1Id, kZefRSpinId, true);
    for (int loop = 1; loop < kZefRLoopCount; ++loop)
        attachSpin(kZefRSl2Id + loop - 1, kZefRSpinId + loop, false);
    m_hiddenChecks = new QWidget(this);
    m_hiddenChecks->hide();
    for (int p = 0; p < 16; ++p) makePushLike(kZefRPartitionButtonId + p);
}

// A partition is a push button that stays down while its bit is set; the table's check box behind it
// holds the bit.
void CZEFRInOutProps::makePushLike(int id) {
    auto* check = qobject_cast<QCheckBox*>(control(id));
    if (!check) return;
    auto* grid = qobject_cast<QGridLayout*>(check->parentWidget()->layout());
    auto* button = new QPushButton(check->text(), check->parentWidget());
    button->setCheckable(true);
    button->setChecked(check->isChecked());
    check->setObjectName(QString());
    button->setObjectName(QString::number(id));
    if (grid) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(check), &row, &column, &rows, &columns);
        grid->addWidget(button, row, column, rows, columns);
    }
    // Out of sight for good: the table shows and hides its controls as it refreshes them.
    check->setParent(m_hiddenChecks);
    connect(button, &QPushButton::clicked, check, &QCheckBox::setChecked);
    connect(check, &QCheckBox::toggled, button, &QPushButton::setChecked);
}

// An up-down beside the edit, as its buddy: the edit holds the value, the arrows step it within 1..16.
void CZEFRInOutProps::attachSpin(int editId, int spinId, bool readOnly) {
    auto* edit = qobject_cast<QLineEdit*>(control(editId));
    if (!edit) return;
    auto* grid = qobject_cast<QGridLayout*>(edit->parentWidget()->layout());
    auto* spin = new QSpinBox(edit->parentWidget());
    spin->setObjectName(QString::number(spinId));
    spin->setRange(1, 16);
    spin->findChild<QLineEdit*>()->hide();
    spin->setFixedWidth(spin->sizeHint().height());
    spin->setEnabled(!readOnly);
    if (grid) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(edit), &row, &column, &rows, &columns);
        grid->addWidget(spin, row, column + columns);
    }
    connect(spin, &QSpinBox::valueChanged, edit, [edit](int value) {
        if (edit->text() != QString::number(value)) edit->setText(QString::number(value));
    });
    connect(edit, &QLineEdit::textChanged, spin, [spin](const QString& text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (!ok || value < spin->minimum() || value > spin->maximum()) return;
        const QSignalBlocker quiet(spin);
        spin->setValue(value);
    });
}

void CZEFRInOutProps::showEvent(QShowEvent* event) {
    BinderPage::showEvent(event);
    // The partition may have been changed on the General page since this page was last shown.
    binder().set(kZefRSl1Id, m_general.currentPartition() + 1);
    refresh();
}

}  // namespace vessari

// Property sheet.
#include "core/ui/cproperty_sheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vessari {

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    m_tabs = new QTabWidget(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("IDOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("IDCANCEL");
    connect(buttons, &QDialogButtonBox::accepted, this, &CPropertySheet::accept);
    // Cancel goes straight to QDialog::reject: no page is asked and nothing is checked.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

void CPropertySheet::AddPage(PropertyPage* page) {
    // The sheet keeps a plain pointer; addTab hands the page to the tab widget, which owns it from
    // then on.
    m_pages.push_back(page);
    m_tabs->addTab(page, page->caption());
    // The first page is initialised at once, as if shown, so the sheet works before it is painted.
    if (m_pages.size() == 1) page->ensureInitialised();
}

void CPropertySheet::accept() {
    for (PropertyPage* page : m_pages) {
        if (!page->wasShown()) continue;
        // Pages are asked in the order they were added, and the first refusal ends the loop, so
        // the pages after it are not asked on this press.
        if (!page->OnOK()) {
            m_tabs->setCurrentWidget(page);
            return;
        }
    }
    // Reached only when no shown page refused, so exec then returns Accepted.
    QDialog::accept();
}

}  // namespace vessari

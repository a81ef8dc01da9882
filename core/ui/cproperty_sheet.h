// A property sheet: a dialog with a tab per page and OK/Cancel (no Apply, no Help).
#pragma once

#include <QDialog>

#include <vector>

#include "core/ui/property_page.h"

class QTabWidget;

namespace vessari {

class CPropertySheet : public QDialog {
    Q_OBJECT
public:
    explicit CPropertySheet(const QString& caption, QWidget* parent = nullptr);

    void AddPage(PropertyPage* page);
    QTabWidget* tabs() const { return m_tabs; }

    // OK runs every shown page's OnOK; a page that refuses is brought forward and the sheet stays open.
    void accept() override;

private:
    QTabWidget* m_tabs;
    std::vector<PropertyPage*> m_pages;
};

}  // namespace vessari

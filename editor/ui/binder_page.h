// The one generic page that renders a binding table (editor/page_binder.h): a control per row with the row's
// id as its objectName, laid out in lines and framed groups, every change handed to the binder.
#pragma once

#include <QString>

#include <map>
#include <vector>

#include "editor/page_binder.h"
#include "editor/ui/node_sheet_page.h"

class QBoxLayout;
class QGridLayout;
class QLabel;

namespace vessari {

class BinderPage : public NodeSheetPage {
    Q_OBJECT
public:
    // `context.model` is the model the page edits (a sheet's working copy). The values are loaded here, so
    // the sheet can store them after OK also when the page was never shown.
    BinderPage(const QString& caption, const QString& dialogName, const PageSpec& pageSpec,
               const PageContext& context, QWidget* parent = nullptr);

    PageBinder& binder() { return m_binder; }
    const PageBinder& binder() const { return m_binder; }
    // The control of an id (for a radio pair, the first radio), nullptr when none.
    QWidget* control(int id) const;
    // Holds the table's controls; a page adds its own widgets around it.
    QBoxLayout* pageLayout() const { return m_layout; }

    // Puts a control of the page class's own in the place its Custom row left, under the row's id.
    void setCustomControl(int id, QWidget* control);

    // Puts the binder's values, captions, visibility and enabling into the controls.
    void refresh();

    // A numeric edit holding text it cannot take, or emptied by the person, refuses OK with the standard
    // message and gets the focus back.
    bool OnOK() override;
    // An on-OK page stores its values into the model that replaced the working copy.
    void WriteBack(SystemModel& model) const override;

protected:
    void OnInitDialog() override;

private:
    struct Container {
        QGridLayout* grid = nullptr;
        int line = -1;
        int nextColumn = 0;  // the first grid column of the line no control holds yet
    };
    struct RowWidgets {
        QWidget* control = nullptr;
        QWidget* second = nullptr;  // the second radio of a pair
        QLabel* label = nullptr;    // the text before a combo, edit, slider or text box
    };

    void build();
    QWidget* makeControl(const Binding& row, QWidget* parent, RowWidgets& widgets);
    void place(Container& container, const Binding& row, const RowWidgets& widgets);
    void connectControl(const Binding& row, const RowWidgets& widgets);
    void refreshRow(const Binding& row, const RowWidgets& widgets);
    void changed(int id, int value);
    void editChanged(const Binding& row, const QString& text);

    PageBinder m_binder;
    MessageService* m_messages;
    QBoxLayout* m_layout = nullptr;
    std::vector<RowWidgets> m_widgets;  // by row
    std::map<int, QWidget*> m_controls;
    bool m_refreshing = false;
};

}  // namespace vessari

// The generic page of a binding table.
#include "editor/ui/binder_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "editor/ui/cp1251_text.h"

namespace vessari {
namespace {

QString fromUtf8(const char* text) {
    // A null text becomes an empty string.
    return QString::fromUtf8(text ? text : "");
}

int digitsOf(int value) {
    // Counts the digits of the magnitude, so -40 gives 2.
    return static_cast<int>(std::to_string(std::abs(value)).size());
}

// The value a numeric edit's text stands for, kNoValue when it is not one the row takes.
int editValue(const Binding& row, const QString& text) {
    bool ok = false;
    // Surrounding spaces are allowed. Text that is not a number, or a value acceptsValue refuses,
    // gives kNoValue.
    const int value = text.trimmed().toInt(&ok);
    return ok && PageBinder::acceptsValue(row, value) ? value : PageBinder::kNoValue;
}

// The text box of an edit row: the control itself, or the edit of a combo box that offers proposals.
QLineEdit* editOf(QWidget* control) {
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->lineEdit();
    // Any other control is taken to be a QLineEdit. This is called only for Edit rows.
    return static_cast<QLineEdit*>(control);
}

// A Check row shows its text on the box itself, and Label and Group rows show it in their control,
// so none of them gets a separate label. A null or empty text gives no label.
bool hasLabel(const Binding& row) {
    switch (row.kind) {
        case BindKind::Combo:
        case BindKind::List:
        case BindKind::Slider:
        case BindKind::Edit:
        case BindKind::Text:
        case BindKind::Custom:
            return row.text && *row.text;
        default:
            return false;
    }
}

}  // namespace

BinderPage::BinderPage(const QString& caption, const QString& dialogName, const PageSpec& pageSpec,
                       const PageContext& context, QWidget* parent)
    : NodeSheetPage(caption, *context.model, context.node, parent),
      m_binder(pageSpec, context),
      m_messages(context.messages) {
    setObjectName(dialogName);
    // The widgets are built before the binder loads. The controls show the values only when
    // OnInitDialog's refresh runs.
    build();
    m_binder.load();
}

QWidget* BinderPage::control(int id) const {
    const auto found = m_controls.find(id);
    // Gives null for an unknown id, and for a Custom row before setCustomControl has filled it.
    return found == m_controls.end() ? nullptr : found->second;
}

void BinderPage::build() {
    m_layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    m_layout->addLayout(top);
    std::vector<Container> containers{{top, -1}};
    std::vector<QWidget*> parents{this};
    const auto rows = m_binder.pageSpec().rows;
    // m_widgets runs parallel to the rows by index. refresh, setCustomControl and OnOK all rely on
    // this.
    m_widgets.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Binding& row = rows[i];
        RowWidgets& widgets = m_widgets[i];
        if (row.kind == BindKind::EndGroup) {
            // The top grid is never popped, so an EndGroup with no open group is ignored. EndGroup
            // rows keep a null control, and refreshRow skips them.
            if (containers.size() > 1) {
                containers.pop_back();
                parents.pop_back();
            }
            continue;
        }
        if (row.kind == BindKind::Group) {
            auto* box = new QGroupBox(fromUtf8(row.text), parents.back());
            if (row.id) box->setObjectName(QString::number(row.id));
            widgets.control = box;
            place(containers.back(), row, widgets);
            // Rows up to the matching EndGroup go into the group's own grid, with the box as their
            // parent.
            containers.push_back({new QGridLayout(box), -1});
            parents.push_back(box);
            if (row.id) m_controls[row.id] = box;
            continue;
        }
        widgets.control = makeControl(row, parents.back(), widgets);
        place(containers.back(), row, widgets);
        connectControl(row, widgets);
        // A Custom row's id is registered only when setCustomControl puts the real control in.
        if (row.id && row.kind != BindKind::Custom) m_controls[row.id] = widgets.control;
        // The second radio button can be reached by id2 through control().
        if (row.kind == BindKind::RadioPair && row.id2) m_controls[row.id2] = widgets.second;
    }
    m_layout->addStretch(1);
}

QWidget* BinderPage::makeControl(const Binding& row, QWidget* parent, RowWidgets& widgets) {
    if (hasLabel(row)) widgets.label = new QLabel(fromUtf8(row.text), parent);
    QWidget* control = nullptr;
    switch (row.kind) {
        case BindKind::Check:
            control = new QCheckBox(fromUtf8(row.text), parent);
            break;
        case BindKind::RadioPair: {
            // Missing items give the buttons empty texts.
            auto* first = new QRadioButton(row.items.size() > 0 ? fromUtf8(row.items[0]) : QString(), parent);
            auto* second =
                new QRadioButton(row.items.size() > 1 ? fromUtf8(row.items[1]) : QString(), parent);
            // The group is owned by the parent widget and makes the two buttons exclusive.
            auto* group = new QButtonGroup(parent);
            group->addButton(first);
            group->addButton(second);
            if (row.id2) second->setObjectName(QString::number(row.id2));
            widgets.second = second;
            control = first;
            break;
        }
        case BindKind::Combo: {
            auto* combo = new QComboBox(parent);
            for (const char* item : row.items) combo->addItem(fromUtf8(item));
            control = combo;
            break;
        }
        case BindKind::List: {
            auto* list = new QTreeWidget(parent);
            list->setColumnCount(1);
            list->setRootIsDecorated(false);
            list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            list->setHeaderLabels({fromUtf8(row.header)});
            list->setHeaderHidden(!row.header || !*row.header);
            // The one column as wide as the list; Qt stretches a last section no narrower than its default.
            list->header()->setStretchLastSection(false);
            list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
            for (const char* item : row.items) new QTreeWidgetItem(list, {fromUtf8(item)});
            control = list;
            break;
        }
        case BindKind::Slider: {
            auto* slider = new QSlider(Qt::Horizontal, parent);
            slider->setRange(row.min, row.max);
            control = slider;
            break;
        }
        case BindKind::Edit: {
            // An edit row with items offers them as proposals in a drop-down; what is typed still counts.
            QLineEdit* edit = nullptr;
            if (row.items.empty()) {
                edit = new QLineEdit(parent);
                control = edit;
            } else {
                auto* combo = new QComboBox(parent);
                combo->setEditable(true);
                combo->setInsertPolicy(QComboBox::NoInsert);
                for (const char* item : row.items) combo->addItem(fromUtf8(item));
                edit = combo->lineEdit();
                control = combo;
            }
            // For min -40 and max 100 there are 3 digits, the pattern is "-?[0-9]{0,3}" and the
            // maximum length is 4. The validator accepts partial input; editValue checks the
            // range.
            const int digits = std::max(digitsOf(row.min), digitsOf(row.max));
            const QString sign = row.min < 0 ? "-?" : "";
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QString("%1[0-9]{0,%2}").arg(sign).arg(digits)), edit));
            edit->setMaxLength(digits + (row.min < 0 ? 1 : 0));
            break;
        }
        case BindKind::Text: {
            auto* edit = new QLineEdit(parent);
            // A length of 0 or less leaves the text unlimited.
            if (row.length > 0) edit->setMaxLength(row.length);
            limitToCp1251(edit);
            control = edit;
            break;
        }
        case BindKind::Label:
        case BindKind::Group:
        case BindKind::EndGroup:
            control = new QLabel(fromUtf8(row.text), parent);
            break;
        case BindKind::Custom: {
            // The place only: the page's control takes the id when it is put in.
            control = new QWidget(parent);
            auto* layout = new QHBoxLayout(control);
            layout->setContentsMargins(0, 0, 0, 0);
            // This returns before the id is set. The id goes on the control that setCustomControl
            // puts in.
            return control;
        }
    }
    if (row.id) control->setObjectName(QString::number(row.id));
    return control;
}

void BinderPage::setCustomControl(int id, QWidget* control) {
    const auto rows = m_binder.pageSpec().rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The first Custom row with this id receives the control. An id with no such row leaves
        // the control's parent unchanged.
        if (rows[i].id != id || rows[i].kind != BindKind::Custom) continue;
        QWidget* place = m_widgets[i].control;
        control->setParent(place);
        control->setObjectName(QString::number(id));
        // This is the zero-margin layout that makeControl gave the placeholder.
        place->layout()->addWidget(control);
        m_controls[id] = control;
        return;
    }
}

void BinderPage::place(Container& container, const Binding& row, const RowWidgets& widgets) {
    // Column 0, or the first row in a container, starts a new line.
    if (row.column == 0 || container.line < 0) {
        ++container.line;
        container.nextColumn = 0;
    }
    // A row's label takes a cell of its own: a row joining the line starts after what the line holds, so
    // no two controls ever share a cell.
    int column = std::max(row.column, container.nextColumn);
    if (widgets.label) container.grid->addWidget(widgets.label, container.line, column++);
    // A span below 1 is treated as 1.
    const int span = std::max(row.span, 1);
    container.grid->addWidget(widgets.control, container.line, column, 1, span);
    column += span;
    if (widgets.second) container.grid->addWidget(widgets.second, container.line, column++);
    container.nextColumn = column;
}

void BinderPage::connectControl(const Binding& row, const RowWidgets& widgets) {
    const int id = row.id;
    switch (row.kind) {
        case BindKind::Check:
            connect(static_cast<QCheckBox*>(widgets.control), &QCheckBox::toggled, this,
                    [this, id](bool on) { changed(id, on ? 1 : 0); });
            break;
        case BindKind::RadioPair:
            connect(static_cast<QRadioButton*>(widgets.control), &QRadioButton::toggled, this,
                    [this, id](bool on) {
                        // Only the button turning on reports: the first gives 0, the second gives
                        // 1.
                        if (on) changed(id, 0);
                    });
            connect(static_cast<QRadioButton*>(widgets.second), &QRadioButton::toggled, this,
                    [this, id](bool on) {
                        if (on) changed(id, 1);
                    });
            break;
        case BindKind::Combo:
            connect(static_cast<QComboBox*>(widgets.control), &QComboBox::currentIndexChanged, this,
                    [this, id](int index) {
                        // Index -1, reported when the combo has no current item, is ignored.
                        if (index >= 0) changed(id, index);
                    });
            break;
        case BindKind::List: {
            auto* list = static_cast<QTreeWidget*>(widgets.control);
            connect(list, &QTreeWidget::currentItemChanged, this, [this, id, list](QTreeWidgetItem* item) {
                // The value is the item's position among the top-level items.
                const int index = item ? list->indexOfTopLevelItem(item) : -1;
                if (index >= 0) changed(id, index);
            });
            break;
        }
        case BindKind::Slider:
            connect(static_cast<QSlider*>(widgets.control), &QSlider::valueChanged, this,
                    [this, id](int value) { changed(id, value); });
            break;
        case BindKind::Edit:
            connect(editOf(widgets.control), &QLineEdit::textChanged, this,
                    [this, &row](const QString& text) { editChanged(row, text); });
            break;
        case BindKind::Text:
            connect(static_cast<QLineEdit*>(widgets.control), &QLineEdit::textChanged, this,
                    [this, id](const QString& text) {
                        // Text that refresh sets is not sent back to the binder.
                        if (m_refreshing) return;
                        // The UTF-8 text from the box is stored as cp1251 bytes.
                        m_binder.userSetText(id, utf8ToCp1251(text.toStdString()));
                        refresh();
                    });
            break;
        default:
            break;
    }
}

void BinderPage::changed(int id, int value) {
    if (m_refreshing) return;
    m_binder.userSet(id, value);
    refresh();  // also puts a refused value back
}

void BinderPage::editChanged(const Binding& row, const QString& text) {
    if (m_refreshing) return;
    const int value = editValue(row, text);
    // Text that is empty, not a number or out of range clears the binder value rather than keeping
    // the last good one.
    if (value == PageBinder::kNoValue) {
        m_binder.userClear(row.id);
    } else {
        m_binder.userSet(row.id, value);
    }
    refresh();
}

void BinderPage::refresh() {
    // The flag covers the whole pass, so signals from the setters below never reach the binder.
    m_refreshing = true;
    const auto rows = m_binder.pageSpec().rows;
    for (std::size_t i = 0; i < rows.size(); ++i) refreshRow(rows[i], m_widgets[i]);
    m_refreshing = false;
}

void BinderPage::refreshRow(const Binding& row, const RowWidgets& widgets) {
    if (!widgets.control) return;
    // The label and the second radio button are hidden together with the control.
    const bool visible = m_binder.isVisible(row);
    widgets.control->setHidden(!visible);
    if (widgets.second) widgets.second->setHidden(!visible);
    if (widgets.label) widgets.label->setHidden(!visible);
    const bool enabled = m_binder.isEnabled(row);
    widgets.control->setEnabled(enabled);
    if (widgets.second) widgets.second->setEnabled(enabled);
    const QString caption = QString::fromUtf8(m_binder.captionOf(row).c_str());
    const int value = m_binder.value(row.id);
    switch (row.kind) {
        case BindKind::Check: {
            auto* check = static_cast<QCheckBox*>(widgets.control);
            check->setText(caption);
            check->setChecked(value == 1);
            break;
        }
        case BindKind::RadioPair: {
            auto* first = static_cast<QRadioButton*>(widgets.control);
            auto* second = static_cast<QRadioButton*>(widgets.second);
            first->group()->setExclusive(false);  // neither is checked for a value no radio shows
            first->setChecked(value == 0);
            second->setChecked(value == 1);
            first->group()->setExclusive(true);
            break;
        }
        case BindKind::Combo:
            static_cast<QComboBox*>(widgets.control)->setCurrentIndex(value);
            break;
        case BindKind::List: {
            auto* list = static_cast<QTreeWidget*>(widgets.control);
            // A value outside the items leaves nothing selected.
            QTreeWidgetItem* item = value >= 0 ? list->topLevelItem(value) : nullptr;
            if (item) {
                list->setCurrentItem(item);
            } else {
                list->setCurrentItem(nullptr);
                list->clearSelection();
            }
            break;
        }
        case BindKind::Slider:
            // Without a value, the slider keeps its position.
            if (value != PageBinder::kNoValue) static_cast<QSlider*>(widgets.control)->setValue(value);
            break;
        case BindKind::Edit: {
            // Left alone while it already says the value, so typing is never disturbed.
            QLineEdit* edit = editOf(widgets.control);
            // For example, typed "007" stands for 7. If the value is 7, the text is kept as typed.
            if (editValue(row, edit->text()) != value)
                edit->setText(value == PageBinder::kNoValue ? QString() : QString::number(value));
            break;
        }
        case BindKind::Text: {
            auto* edit = static_cast<QLineEdit*>(widgets.control);
            const std::string& bytes = m_binder.text(row.id);
            // The comparison is in cp1251 bytes, so a box already holding the stored text is left
            // alone.
            if (utf8ToCp1251(edit->text().toStdString()) != bytes)
                edit->setText(QString::fromStdString(cp1251ToUtf8(bytes)));
            break;
        }
        case BindKind::Label:
            static_cast<QLabel*>(widgets.control)->setText(caption);
            break;
        case BindKind::Group:
            static_cast<QGroupBox*>(widgets.control)->setTitle(caption);
            break;
        case BindKind::EndGroup:
        case BindKind::Custom:
            break;
    }
    // The label text follows the binder's caption on every refresh.
    if (widgets.label) widgets.label->setText(caption);
}

void BinderPage::OnInitDialog() {
    // This first refresh fills the controls with what load read and sets visibility and enabled
    // state.
    refresh();
}

bool BinderPage::OnOK() {
    const auto rows = m_binder.pageSpec().rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Binding& row = rows[i];
        if (row.kind != BindKind::Edit || !m_widgets[i].control) continue;
        QLineEdit* edit = editOf(m_widgets[i].control);
        // Hidden or disabled boxes are not checked.
        if (!edit->isEnabled() || !edit->isVisibleTo(this)) continue;
        // A stored value outside the range shows an empty box and is kept; a box the person emptied is not.
        if (edit->text().trimmed().isEmpty() && !edit->isModified()) continue;
        // A box holding an accepted value passes.
        if (editValue(row, edit->text()) != PageBinder::kNoValue) continue;
        if (m_messages) {
            const std::string text = "Please enter an integer between " + std::to_string(row.min) + " and " +
                                     std::to_string(row.max) + ".";
            m_messages->show(text, "Talvoro", MsgIcon::Warning);
        }
        // Only the first failing box is reported. It takes the focus, and false keeps the page
        // open.
        edit->setFocus();
        return false;
    }
    return true;
}

void BinderPage::WriteBack(SystemModel& model) const {
    // Only a binder in OnOk mode writes into the model here. In other modes nothing is written at
    // this point.
    if (m_binder.mode() == BindMode::OnOk) m_binder.storeInto(model);
}

}  // namespace vessari

// The General page of the system property sheet.
#include "editor/ui/csystem_common_props.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "editor/pages/system_general_page.h"

namespace vessari {

// The page's controls come from its spec and bind to the working model; `showCodes` is kept for
// OnInitDialog, which decides from it how the system code is echoed.
CSystemCommonProps::CSystemCommonProps(SystemModel& work, bool showCodes, MessageService& messages,
                                       QWidget* parent)
    : BinderPage("General", "dialog146", kSystemGeneralPage, {.model = &work, .messages = &messages}, parent),
      m_showCodes(showCodes) {
    // Both band radios refit the channel list when toggled, so changing the band resizes the list
    // at once.
    for (int id : {kBandId, kBand868Id}) {
        if (auto* radio = qobject_cast<QRadioButton*>(control(id)))
            connect(radio, &QRadioButton::toggled, this, &CSystemCommonProps::fitChannelList);
    }
}

void CSystemCommonProps::OnInitDialog() {
    if (auto* low = qobject_cast<QLineEdit*>(control(kSystemCodeLowId))) {
        low->setReadOnly(true);
        // The low part of the code is read-only and masked unless codes are to be shown in clear.
        low->setEchoMode(m_showCodes ? QLineEdit::Normal : QLineEdit::Password);
    }
    BinderPage::OnInitDialog();
    // This runs after the base load, so the band read from the binder is the stored one.
    fitChannelList();
}

void CSystemCommonProps::fitChannelList() {
    auto* list = qobject_cast<QComboBox*>(control(kChannelId));
    if (!list) return;
    // A band value of 1 picks the 868 MHz count and any other value the 434 MHz count. Items are
    // trimmed from the end or appended numbered from 1, so existing entries stay; a list of 6
    // growing to 7 gets the item "7".
    const int count = binder().value(kBandId) == 1 ? kChannels868 : kChannels434;
    while (list->count() > count) list->removeItem(list->count() - 1);
    while (list->count() < count) list->addItem(QString::number(list->count() + 1));
}

}  // namespace vessari

// The Ethernet terminal's page: the table, and the three address controls over the page's copy.
#include "editor/ui/csystem_qv10_props.h"

#include "editor/pages/qv10_page.h"
#include "editor/ui/binder_page.h"
#include "editor/ui/ip_address_edit.h"

namespace vessari {

CSystemQV10Props::CSystemQV10Props(SystemModel& model, int s, MessageService& messages, QWidget* parent)
    : SystemDeviceBlockPage("Terminal Ethernet device QV-10", "dialog235", kQv10Page, model, s, messages, {},
                            parent) {
    std::uint8_t* block = page()->binder().context().block;
    for (int k = 0; k < 3; ++k) {
        auto* edit = new IpAddressEdit;
        edit->setAddress(Qv10Address(block, k));
        connect(edit, &IpAddressEdit::addressChanged, this,
                [block, k](std::uint32_t address) { SetQv10Address(block, k, address); });
        page()->setCustomControl(kQv10AddressIds[k], edit);
    }
}

}  // namespace vessari

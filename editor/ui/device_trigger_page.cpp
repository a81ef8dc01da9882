// The triggering pages by kind.
#include "editor/ui/device_trigger_page.h"

#include "editor/pages/voice_light_pages.h"
#include "editor/ui/ccalvine_r_event_mask_props.h"
#include "editor/ui/ckobrel_r_event_mask_props.h"
#include "editor/ui/cyt_r2_event_mask_props.h"
#include "editor/ui/cyt_r_event_mask_props.h"

namespace vessari {

// Returns a new page with no Qt parent, so the caller takes ownership. Only the message kind needs
// the global partition mask and the General table.
DeviceBlockPage* NewDeviceTriggerPage(TriggerPageKind kind, const PageContext& context,
                                      const DeviceExtBlock& block, std::uint16_t globalMask,
                                      const PageBinder* general) {
    switch (kind) {
        case TriggerPageKind::YtR:
            return new CYT_REventMaskProps(context, block);
        case TriggerPageKind::YtR2:
            return new CYT_R2EventMaskProps(context, block);
        case TriggerPageKind::Kobrel:
            return new CKobrelREventMaskProps(context, block);
        case TriggerPageKind::Message:
            // Only the Vintor-R's supply choice names the first time limitation.
            return new CCalvineREventMaskProps(context, block, globalMask,
                                               context.form == kVintorSubtype ? general : nullptr);
        // The None kind leaves the switch and gets nullptr, like any value the switch does not
        // list.
        case TriggerPageKind::None:
            break;
    }
    return nullptr;
}

}  // namespace vessari

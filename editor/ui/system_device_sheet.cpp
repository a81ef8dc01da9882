// The property sheet of a system device.
#include "editor/ui/system_device_sheet.h"

#include <memory>
#include <vector>

#include "core/programming/cprogram_dialog.h"
#include "core/ui/cproperty_sheet.h"
#include "editor/system_device_slots.h"
#include "editor/ui/cbelmet_props.h"
#include "editor/ui/csystem_dial_props.h"
#include "editor/ui/csystem_gsm_add_props.h"
#include "editor/ui/csystem_gsm_props.h"
#include "editor/ui/csystem_qv10_props.h"
#include "editor/ui/csystem_tirsel_props.h"

namespace vessari {
namespace {

// Type and subtype values read from the slot's type byte; types 0 and 31 mean the slot holds no
// device.
constexpr int kEmptyType = 0;
constexpr int kUnusedType = 31;
constexpr int kCommunicationType = 12;
constexpr int kDialerSubtype = 0;
constexpr int kTransmitterSubtype = 1;
constexpr int kGsmSubtype = 2;
constexpr int kDztSubtype = 3;
constexpr int kEthernetSubtype = 4;
constexpr int kStationSubtype = 5;

// The two monitoring-station links share one page and differ in the caption.
const char* sheetCaption(int subtype) {
    switch (subtype) {
        case kDztSubtype:
            return "Properties of DZT v.02 of ''Tirsel-20'' system";
        case kStationSubtype:
            return "Properties of station  ''Vessari-Monitoring''";
        default:
            return "Device properties";
    }
}

}  // namespace

bool RunSystemDeviceSheet(SystemModel& model, int s, MonitorState& monitor, MessageService& messages,
                          QWidget* parent) {
    const SystemDeviceSlot& slot = model.SystemDevices[s];
    const int type = static_cast<int>(SystemDeviceBits::Type::get(slot.TypeByte));
    const int subtype = static_cast<int>(SystemDeviceBits::Subtype::get(slot.TypeByte));
    // An empty or unused slot returns false, telling the caller no sheet was run.
    if (type == kEmptyType || type == kUnusedType) return false;
    if (type != kCommunicationType) return true;  // a keypad has no pages
    // Only subtypes 0 to 5 have pages; a higher subtype ends the command with false and no
    // message.
    if (subtype > 5) return false;
    // A slot whose blocks lie outside the model's block table is refused before any page reads
    // them; the message numbers the slot from 1, so s = 0 is reported as 1.
    if (SystemDeviceBlocksOutOfRange(slot)) {
        messages.show(SystemDeviceBlocksBeyondText(s + 1), "Error", MsgIcon::Error);
        return false;
    }
    NodeSheetPage* page = nullptr;
    NodeSheetPage* second = nullptr;
    switch (subtype) {
        case kDialerSubtype:
            page = new CSystemDialProps(model, s, messages);
            break;
        case kTransmitterSubtype:
            page = new CBelmetProps(model, s, messages);
            break;
        // The GSM device is the only one with two pages, both built over one shared GsmDeviceCopy.
        case kGsmSubtype: {
            // Both pages edit one copy of the device's data; either page's WriteBack stores all of it.
            auto copy = std::make_shared<GsmDeviceCopy>(model, s);
            page = new CSystemGSMProps(model, copy, messages);
            second = new CSystemGSMAddProps(model, copy, monitor, messages);
            break;
        }
        case kEthernetSubtype:
            page = new CSystemQV10Props(model, s, messages);
            break;
        case kDztSubtype:
        case kStationSubtype:
            page = new CSystemTirselProps(model, s, monitor, messages);
            break;
        default:
            messages.show("The pages of this device are not available in this version.", "Device properties",
                          MsgIcon::Information);
            return false;
    }
    // A DZT or station subtype picks its own caption; every other subtype uses "Device
    // properties".
    CPropertySheet sheet(sheetCaption(subtype), parent);
    sheet.setObjectName("systemDeviceSheet");
    sheet.AddPage(page);
    if (second) sheet.AddPage(second);
    // No working copy: the page writes into the model itself.
    if (sheet.exec() == QDialog::Accepted) {
        // The first page writes back before the second, and neither writes when the sheet is
        // cancelled.
        page->WriteBack(model);
        if (second) second->WriteBack(model);
    }
    // True after the sheet closes with either button, so the caller can compare and rebuild.
    return true;
}

}  // namespace vessari

// The kinds' tables by type and subtype.
#include "editor/pages/device_kind_pages.h"

#include "editor/pages/detector_pages.h"
#include "editor/pages/fire_detector_pages.h"
#include "editor/pages/keypad_pages.h"
#include "editor/pages/output_pages.h"
#include "editor/pages/voice_light_pages.h"
#include "editor/pages/zefr_pages.h"

namespace vessari {
namespace {

// Subtypes 0-3 share the Pelmis page, 4 is Zelton and 5 is Drevik. Anything else has no table.
const PageSpec* fireDetectorPage(int subtype) {
    if (subtype >= 0 && subtype <= 3) return &kPelmisPage;
    if (subtype == 4) return &kZeltonPage;
    return subtype == 5 ? &kDrevikPage : nullptr;
}

// TUMX, KLAV and ZOKT-R share one table whose rows switch on the subtype the context carries.
const PageSpec* inputModulePage(int subtype) {
    switch (subtype) {
        case 0:
        case kKlavSubtype:
        case kZoktSubtype:
            return &kTumxPage;
        case 1:
            return &kHustaPage;
        case 2:
            return &kFenmorPage;
        default:
            return nullptr;
    }
}

// Both Kobrel subtypes go to KobrelPage, which picks the table by subtype. Subtypes 0 and 5 share
// the YT-R2 table.
const PageSpec* sounderPage(int subtype) {
    switch (subtype) {
        case 0:
        case 5:
            return &kYtR2Page;
        case 1:
        case kKobrelV2Subtype:
            return &KobrelPage(subtype);
        case 4:
            return &kPelmisKvrPage;
        default:
            return nullptr;
    }
}

const PageSpec* voiceLightPage(int subtype) {
    // Subtypes other than Morrit-R and Vintor-R (0-2 and the unnamed 5-7) take the Calvine-R page.
    if (subtype == kMorritSubtype) return &kMorritPage;
    if (subtype == kVintorSubtype) return &kVintorPage;
    return subtype >= 0 && subtype <= 7 ? &kCalvinePage : nullptr;
}

}  // namespace

// Type 1 always yields a Tamrel table, whatever the subtype. Types 2, 3, 11 and 13 can yield
// nullptr for an unknown subtype. Types with no case, such as 8, 10 and 12, yield nullptr.
const PageSpec* DeviceKindPage(int type, int subtype) {
    switch (type) {
        case 1:
            return &TamrelPage(subtype);
        case 2:
            return fireDetectorPage(subtype);
        case 3:
            return inputModulePage(subtype);
        case 4:
            return &kGytPage;
        case 5:
            return &kMqPage;
        case 6:
            return &kYtRPage;
        case 7:
            return &kLisvarPage;
        case 9:
            return &kKmdPage;
        case 11:
            return sounderPage(subtype);
        case 13:
            return voiceLightPage(subtype);
        case kDeviceTypeActuatingBlock:
            return &kZefRCommonPage;
        default:
            return nullptr;
    }
}

// The table check comes first, so 0 always means no page. Among types with a table, only type 9
// has no case and falls through to 196.
int DeviceKindDialog(int type, int subtype) {
    if (!DeviceKindPage(type, subtype)) return 0;
    switch (type) {
        case 1:
            return 147;
        case 2:
            // Subtype 4 gives 258 and 5 gives 263. Subtypes 0-3, the Pelmis table, give 152.
            return subtype == 4 ? 258 : subtype == 5 ? 263 : 152;
        case 3:
            return subtype == 1 ? 249 : subtype == 2 ? 250 : 151;
        case 4:
            return 148;
        case 5:
            return 185;
        case 6:
            return 186;
        case 7:
            return 193;
        case 11:
            // Subtypes 0 and 5 give 232 and 4 gives 264. Subtype 1 and the Kobrel V2 subtype give
            // 197.
            return subtype == 0 || subtype == 5 ? 232 : subtype == 4 ? 264 : 197;
        case 13:
            return subtype == kMorritSubtype ? 261 : subtype == kVintorSubtype ? 262 : 230;
        case kDeviceTypeActuatingBlock:
            return 241;
        default:
            return 196;
    }
}

// Unlike the other lookups, this one does not check for a "General" table first.
std::optional<StrokeDevice> DeviceStrokePage(int type, int subtype) {
    if (type == 9) return StrokeDevice::KmdR;
    if (type == 4) return subtype == kNolbaSubtype ? StrokeDevice::NolbaR : StrokeDevice::Gyt;
    return std::nullopt;
}

// Every kind with a "General" table of types 6, 11 and 13 has one.
TriggerPageKind DeviceTriggerPage(int type, int subtype) {
    // Type 11 subtypes other than 0 and 5 that have a table, namely 1, 4 and Kobrel V2, get the
    // Kobrel triggering page.
    if (!DeviceKindPage(type, subtype)) return TriggerPageKind::None;
    switch (type) {
        case 6:
            return TriggerPageKind::YtR;
        case 11:
            return subtype == 0 || subtype == 5 ? TriggerPageKind::YtR2 : TriggerPageKind::Kobrel;
        case 13:
            return TriggerPageKind::Message;
        default:
            return TriggerPageKind::None;
    }
}

}  // namespace vessari

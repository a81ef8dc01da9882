// The words of a child device's record that its kind's pages edit: the three radio setting bytes R0-R2 and
// `DeviceOptions`, of slot `item` on expander `node`.
#pragma once

#include "core/model/system_model.h"
#include "editor/page_binder.h"

namespace vessari {

inline ChildDeviceRecord& pageDevice(const PageContext& c) {
    return c.model->Expanders[c.node].Devices[c.item];
}
inline WordRef radioByte0(const PageContext& c) {
    return WordRef::of(pageDevice(c).RadioSettings[0]);
}
inline WordRef radioByte1(const PageContext& c) {
    return WordRef::of(pageDevice(c).RadioSettings[1]);
}
inline WordRef radioByte2(const PageContext& c) {
    return WordRef::of(pageDevice(c).RadioSettings[2]);
}
inline WordRef deviceOptions(const PageContext& c) {
    return WordRef::of(pageDevice(c).DeviceOptions);
}
inline WordRef deviceBlockByte(const PageContext& c) {
    return WordRef::of(pageDevice(c).DeviceBlockByte);
}
// Combo 1030 of the control units: the output-modules group number, stored minus 1 above the block index.
inline const char* const kOutputGroupItems[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
constexpr Binding outputGroupCombo() {
    return {.id = 1030,
            .kind = BindKind::Combo,
            .text = "Output modules group number",
            .word = deviceBlockByte,
            .lo = 5,
            .width = 3,
            .items = kOutputGroupItems};
}
// The relay output's types of the output modules.
inline const char* const kRelayTypeItems[] = {"norm. closed", "norm. opened", "pulse (3 sec)", "meander"};
// The delay and the operational time limitation of the outputs the triggering pages start.
inline const char* const kOutputDelayItems[] = {"Off",    "3 sec", "5 sec", "10 sec",
                                                "30 sec", "1 min", "2 min", "4 min"};
inline const char* const kTimeLimitItems[] = {"No", "8 min", "4 min", "2 min", "1 min"};
// A check over one bit of a device word.
constexpr Binding bitCheck(int id, const char* text, WordAccessor word, unsigned bit,
                           Coding coding = Coding::Plain) {
    return {.id = id, .kind = BindKind::Check, .text = text, .word = word, .lo = bit, .coding = coding};
}
inline int pageSubtype(const PageBinder& b) {
    return b.context().form;
}
// Devices above this address send no analog values.
constexpr int kLastAnalogAddress = 32;
inline bool analogAddress(const PageBinder& b) {
    return b.context().item <= kLastAnalogAddress;
}

}  // namespace vessari

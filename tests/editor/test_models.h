// Small builders of system models for the editor's tests and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/model/system_model.h"
#include "platform/code_page.h"

namespace vessari::test {

inline std::unique_ptr<SystemModel> emptyModel() {
    auto m = std::make_unique<SystemModel>();
    std::memset(m.get(), 0, sizeof(SystemModel));
    m->FormatTag = kModelFormatTag;
    return m;
}

// The static-routing address d4.d3.d2.d1.d0 as the model stores it.
constexpr std::uint32_t staticAddr(int d4, int d3 = 0, int d2 = 0, int d1 = 0, int d0 = 0) {
    return static_cast<std::uint32_t>(d4 << 8 | d3 << 6 | d2 << 4 | d1 << 2 | d0);
}

// The model's byte at `offset`, as it is saved to the file.
inline std::uint8_t byteAt(const SystemModel& m, std::size_t offset) {
    return reinterpret_cast<const std::uint8_t*>(&m)[offset];
}

inline void setDynamic(SystemModel& m, bool dynamic) {
    SystemFlagsBits::DynamicRouting::assign(m.SystemFlags, dynamic ? 1 : 0);
}

// Expander i at `address`, present; programmed unless told otherwise.
inline void addExpander(SystemModel& m, int i, std::uint32_t address, int type = 0, bool programmed = true) {
    auto& e = m.Expanders[i];
    e.ExpanderHeader = ExpanderHeaderBits::Address::set(0, address) | ExpanderHeaderBits::Present::kMask |
                       ExpanderHeaderBits::ExpanderType::set(0, static_cast<std::uint32_t>(type));
    ExpanderStateBits::Programmed::assign(e.ExpanderState, programmed ? 1 : 0);
}

inline void addRouter(SystemModel& m, int r, bool programmed = true) {
    auto& flags = m.Routers[r].RouterFlags;
    flags = RouterFlagsBits::Address::set(0, dynamicAddress(kExpanderCount + r)) |
            RouterFlagsBits::Present::kMask;
    RouterFlagsBits::Programmed::assign(flags, programmed ? 1 : 0);
}

// A present device in slot of expander i, stored in the expander unless `extraBits` says otherwise.
inline ChildDeviceRecord& addDevice(SystemModel& m, int i, int slot, int type, int subtype = 0,
                                    std::uint32_t extraBits = DeviceWordBits::Stored::kMask) {
    auto& d = m.Expanders[i].Devices[slot];
    d.DeviceWord = DeviceWordBits::Address::set(0, static_cast<std::uint32_t>(slot)) |
                   DeviceWordBits::Present::kMask |
                   DeviceWordBits::Type::set(0, static_cast<std::uint32_t>(type)) | extraBits;
    m.DeviceSubtypes[i][slot] = static_cast<std::uint8_t>(subtype);
    return d;
}

inline void setComment(SystemModel& m, int i, int slot, const char* bytes) {
    setFieldText(m.Comments[i][slot], sizeof m.Comments[i][slot], bytes);
}

inline void setSystemDevice(SystemModel& m, int slot, std::uint8_t typeByte) {
    m.SystemDevices[slot - 1].TypeByte = typeByte;
}

// The largest system: 16 expanders with every slot filled, 16 routers and 8 system devices.
inline std::unique_ptr<SystemModel> fullDynamicSystem() {
    auto m = emptyModel();
    setDynamic(*m, true);
    for (int i = 0; i < kExpanderCount; ++i) {
        addExpander(*m, i, dynamicAddress(i));
        setComment(*m, i, 0, "node");
        for (int slot = 1; slot < kDeviceSlots; ++slot) {
            addDevice(*m, i, slot, 1 + slot % 14, slot % 4);
            setComment(*m, i, slot, "device comment");
        }
    }
    for (int r = 0; r < kRouterCount; ++r) addRouter(*m, r);
    for (int slot = 1; slot <= kSystemDeviceSlotCount; ++slot) {
        setSystemDevice(*m, slot, slot == 1 ? 0x08 : static_cast<std::uint8_t>(0x0C | (slot - 2) << 5));
    }
    return m;
}

}  // namespace vessari::test

// Models and memory copies shared by the settings-memory and image tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/programming/expander_image.h"
#include "core/model/model_defaults.h"
#include "core/files/program_settings.h"
#include "core/programming/rom_image.h"

namespace vessari::testing {

constexpr std::uint32_t kLinkAllRelays = 1u << 10;    // settings Flags bit 10
constexpr std::uint32_t kAddToFirstGlobal = 1u << 9;  // settings Flags bit 9

// A new system as the New system command leaves it, with a fixed system code 0x5A3C and channel 3 so that
// identity bytes are known, and the CN added (present, TMEK family).
inline std::unique_ptr<SystemModel> makeModel(std::uint32_t settingsFlags, bool dynamic,
                                              std::uint32_t seed = 7) {
    auto m = std::make_unique<SystemModel>();
    CRandomSequence rnd(seed);
    MonitorState monitor;
    NewSystemModel(*m, rnd, settingsFlags, monitor);
    SystemFlagsBits::DynamicRouting::assign(m->SystemFlags, dynamic ? 1 : 0);
    m->SystemCode = 0x5A;
    m->SystemCodeLow = 0x3C;
    SystemFlagsBits::ChannelCode::assign(m->SystemFlags, 3);
    for (auto& id : m->ExpanderIdentity) id = dynamic ? 0x18 : 0x11;
    auto& h = m->Expanders[0].ExpanderHeader;
    ExpanderHeaderBits::Present::assign(h, 1);
    ExpanderHeaderBits::Address::assign(h, dynamic ? 0x80 : 0);
    return m;
}

// Adds expander i at a topology address, as the editor does.
inline void addExpander(SystemModel& m, int i, std::uint32_t address, std::uint32_t type = 0) {
    auto& h = m.Expanders[i].ExpanderHeader;
    ExpanderHeaderBits::Present::assign(h, 1);
    ExpanderHeaderBits::Address::assign(h, address);
    ExpanderHeaderBits::ExpanderType::assign(h, type);
}

inline void addRouter(SystemModel& m, int r) {
    auto& f = m.Routers[r].RouterFlags;
    RouterFlagsBits::Present::assign(f, 1);
    RouterFlagsBits::Address::assign(f, dynamicAddress(kExpanderCount + r));
}

// What the expander's memory holds after the image was written into a blank memory.
inline RomImage writeImage(const ExpanderImage& image, RomImage rom = RomImage{}) {
    for (const auto& block : image) rom.write(block.address, block.bytes());
    return rom;
}

inline std::vector<std::uint8_t> bytesOf(const ImageBlock& b) {
    return {b.bytes().begin(), b.bytes().end()};
}

inline std::vector<std::uint8_t> repeat(std::uint8_t value, std::size_t count) {
    return std::vector<std::uint8_t>(count, value);
}

inline std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace vessari::testing

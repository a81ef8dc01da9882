// The programming image of an expander or router: the ordered settings-memory blocks built from the model.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/model/system_model.h"

namespace vessari {

constexpr std::size_t kImageBlockCapacity = 64;
constexpr std::size_t kMaxImageBlocks = 256;

// One record of an image: up to 64 data bytes and the settings-memory address they go to.
struct ImageBlock {
    std::uint16_t address = 0;
    std::uint8_t count = 0;  // 1..64
    std::array<std::uint8_t, kImageBlockCapacity> data{};

    std::span<const std::uint8_t> bytes() const { return {data.data(), count}; }
};

// Written in list order; never more than kMaxImageBlocks records.
using ExpanderImage = std::vector<ImageBlock>;

// Expander i (0 is the CN). A remote image leaves out the parts only a wired connection may write. The model
// is not changed: the "stored in the expander" marks are for the programming operation to set once the
// writes have succeeded.
ExpanderImage BuildExpanderImage(const SystemModel& m, int i, bool remote);

// Router r (node number 16 + r).
ExpanderImage BuildRouterImage(const SystemModel& m, int r, bool remote);

// The Lumeri-240 signal-line table as the expander holds it: device entries carry their address class code.
std::array<std::uint16_t, 256> BuildAddressTable(const SystemModel& m);

}  // namespace vessari

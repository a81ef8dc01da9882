// A programming test fixture: the engine's request on a simulated expander wired to the PC, which can be
// made the CN of a simulated radio network, with helpers to pick frames off the wire.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "core/programming/expander_image.h"
#include "core/programming/settings_memory.h"
#include "sim/sim_network.h"
#include "tests/core/programming/engine/engine_fixture.h"
#include "tests/editor/test_models.h"

namespace vessari::test {

// Where the tests put expanders 5 and 3 in static routing.
inline constexpr std::uint16_t kExpander5 = 0x140;  // 1.1.0.0.0: bytes 0x50 and 0x00
inline constexpr std::uint16_t kExpander3 = 0x180;  // 1.2.0.0.0

// The restart command's frame.
inline const Bytes kRestart{0xDA, 0x00, 0x08, 0xD2};

// A request frame to the expander: header, length, data, checksum.
inline Bytes requestFrame(std::initializer_list<std::uint8_t> data) {
    Bytes frame{LINK_HDR_EXPANDER, static_cast<std::uint8_t>(data.size() - 1)};
    for (std::uint8_t b : data) frame.push_back(b);
    frame.push_back(XorChecksum(frame.data(), frame.size()));
    return frame;
}

inline std::uint16_t frameAddress(const Bytes& frame) {
    return static_cast<std::uint16_t>(frame[3] << 8 | frame[4]);
}

// The bytes a memory write frame carries after its address.
inline Bytes writtenBytes(const Bytes& frame) {
    return {frame.begin() + 5, frame.end() - 1};
}

inline Bytes blockBytes(const ImageBlock& block) {
    return {block.bytes().begin(), block.bytes().end()};
}

class ProgramTest : public EngineTest {
protected:
    ProgramTest() {
        setDynamic(*model, false);
        addExpander(*model, 0, 0);
        dialog->m_nOperation = PROG_OP_PROGRAM;
        device().withState([](sim::ExpanderState& s) { s.setIdentity(0x58); });
    }

    // The node on the line: its number (routers 16..31), system code and identity byte.
    void wireNode(int number, std::uint16_t systemCode, std::uint8_t identity) {
        device().withState([&](sim::ExpanderState& s) {
            s.setSystemCode(systemCode);
            s.setIdentity(identity);
            s.setNumber(number % kExpanderCount);
            // A router's byte 2 is 0x20 | its node number; an expander's is taken as static here.
            s.memory.setRom(kRomIdentityBlock + 2,
                            static_cast<std::uint8_t>(number >= kExpanderCount ? 0x20 | number : 0));
        });
    }

    // The wired expander becomes the CN of a radio network in the model's routing.
    sim::SimNetwork& makeNetwork() {
        const auto routing = isDynamicRouting(*model) ? sim::Routing::Dynamic : sim::Routing::Static;
        network = std::make_unique<sim::SimNetwork>(device(), routing, kOwnSystemCode);
        return *network;
    }

    int program(int node) {
        dialog->m_nExpander = node;
        return node < kExpanderCount ? dialog->ProgramExpander() : dialog->ProgramRouter();
    }

    std::vector<Bytes> framesOf(std::uint8_t command) {
        std::vector<Bytes> out;
        for (const Bytes& f : wire()) {
            if (f.size() > 3 && f[2] == command) out.push_back(f);
        }
        return out;
    }

    // Settings-memory writes the expander has answered so far (while the operation runs).
    std::size_t writesSoFar() {
        std::size_t n = 0;
        for (const Bytes& f : device().requests()) n += f.size() > 3 && f[2] == EXP_CMD_WRITE_ROM;
        return n;
    }

    // The frames after the last settings-memory write.
    std::vector<Bytes> framesAfterWrites() {
        const std::vector<Bytes> all = wire();
        std::size_t last = 0;
        for (std::size_t k = 0; k < all.size(); ++k) {
            if (all[k].size() > 3 && all[k][2] == EXP_CMD_WRITE_ROM) last = k + 1;
        }
        return {all.begin() + static_cast<std::ptrdiff_t>(last), all.end()};
    }

    Bytes nodeRom(int number, std::uint16_t address, std::size_t count) {
        Bytes out;
        const auto read = [&](const sim::ExpanderState& s) {
            for (std::size_t k = 0; k < count; ++k) out.push_back(s.memory.rom(address + k));
        };
        if (number == 0) {
            device().withState(read);
        } else {
            network->withNode(number, read);
        }
        return out;
    }

    // Pumping the window takes this long on the clock, so waits that poll without pausing end soon.
    void pumpsTake(std::uint32_t ms) {
        view.onPump = [this, ms](int) { clock.advance(ms); };
    }

    std::unique_ptr<sim::SimNetwork> network;
};

}  // namespace vessari::test

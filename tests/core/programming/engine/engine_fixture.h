// An engine test fixture: a request on the expander link with a virtual clock, a simulated expander behind a
// pty, scripted message boxes and a view that records what the engine shows.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/model/model_defaults.h"
#include "core/programming/cprogram_dialog.h"
#include "core/programming/settings_memory.h"
#include "tests/core/link/link_fixture.h"

namespace vessari::test {

class ScriptedView final : public OperationView {
public:
    void setStatusText(const std::string& text) override { statuses.push_back(text); }
    void setPercentText(const std::string& text) override { percents.push_back(text); }
    void setProgress(int percent) override { bars.push_back(percent); }
    void refresh() override { ++refreshes; }
    void pumpMessages() override {
        ++pumps;
        if (onPump) onPump(pumps);
    }

    std::vector<std::string> statuses;
    std::vector<std::string> percents;
    std::vector<int> bars;
    int refreshes = 0;
    int pumps = 0;
    std::function<void(int pumps)> onPump;
};

// A LonWorks driver that counts every call made on it.
class CountingLdvDriver final : public LdvInterface {
public:
    LdvStatus open(const std::string&, LdvHandle& handle, std::uintptr_t, std::uint32_t) override {
        ++calls;
        handle = kLdvNoHandle;
        return LDV_NOT_FOUND;
    }
    LdvStatus close(LdvHandle) override { return ++calls, LDV_NOT_OPEN; }
    LdvStatus read(LdvHandle, std::uint8_t*, std::uint16_t) override { return ++calls, LDV_NOT_OPEN; }
    LdvStatus write(LdvHandle, const std::uint8_t*, std::uint16_t) override { return ++calls, LDV_NOT_OPEN; }
    LdvStatus registerEvent(LdvHandle, AutoResetEvent*) override { return ++calls, LDV_NOT_OPEN; }

    int calls = 0;
};

constexpr std::uint8_t kOwnCodeHigh = 0x12;
constexpr std::uint8_t kOwnCodeLow = 0x34;
constexpr std::uint16_t kOwnSystemCode = 0x1234;

class EngineTest : public LinkTest {
protected:
    EngineTest() {
        CRandomSequence random(1);
        NewSystemModel(*model, random, 0, monitor);
        model->SystemCode = kOwnCodeHigh;
        model->SystemCodeLow = kOwnCodeLow;
        dialog = makeDialog(ProgramRunners());
    }

    // The connections open the port themselves.
    void SetUp() override { ASSERT_TRUE(sim.ok()); }

    std::unique_ptr<CProgramDialog> makeDialog(const RunnerRegistry& registry) {
        auto d = std::make_unique<CProgramDialog>(ProgramServices{port, clock, messages, busy, ldv, &monitor},
                                                  registry);
        d->m_pModel = model.get();
        d->AttachView(&view);
        return d;
    }

    // The PC wired to a logged-in expander: what the checks run on.
    void connectDirectly() {
        ASSERT_EQ(port.Open(), kOpenOk);
        loginDirectly();
    }

    void setIdentityBlock(std::array<std::uint8_t, 8> block) {
        device().withState([&](sim::ExpanderState& s) { s.memory.writeRom(kRomIdentityBlock, block); });
    }

    LinkBusy busy;
    CountingLdvDriver ldv;
    ScriptedView view;
    std::unique_ptr<SystemModel> model = std::make_unique<SystemModel>();
    std::unique_ptr<CProgramDialog> dialog;
};

}  // namespace vessari::test

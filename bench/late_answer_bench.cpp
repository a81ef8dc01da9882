// What answers that come late, cut or never cost the links, on the virtual clock (so the figures are the
// line's own time, whatever the machine does): each case against the same requests answered in time.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/quiet_monitor_page.h"
#include "core/link/ccom_port.h"
#include "core/link/expander_session.h"
#include "core/model/access_code.h"
#include "monitor/monitor_worker.h"
#include "platform/code_page.h"
#include "platform/virtual_clock.h"
#include "sim/simulated_expander.h"
#include "sim/simulated_voice_device.h"
#include "tests/sim/answer_fates.h"
#include "utilities/analyzer/analyzer_radio.h"
#include "utilities/analyzer/analyzer_strings.h"
#include "utilities/cloner/clone_transfer.h"
#include "voicelib/voice_link.h"

namespace {

using namespace vessari;
using Bytes = std::vector<std::uint8_t>;
using bench::QuietPage;
using sim::AnswerFate;
using test::cutAfter;
using test::lateBy;

class QuietMessages final : public MessageService {
public:
    MsgAnswer show(const std::string& text, const std::string&, MsgIcon, MsgButtons,
                   std::optional<MsgAnswer>) override {
        last = text;
        return MsgAnswer::Ok;
    }
    std::string last;
};

AnswerFate lost() {
    return {true, 0, std::nullopt, {}};
}

// The answer 40 ms behind a burst that frames as a whole answer whose checksum fails.
AnswerFate noiseBefore() {
    AnswerFate fate;
    fate.noiseBefore = sim::NoiseFrame(0xAD);
    fate.noiseLeadMs = 40;
    return fate;
}

// The same for a voice device's 8-byte read: its count and status, and an XOR that fails.
AnswerFate voiceNoiseBefore() {
    AnswerFate fate;
    fate.noiseBefore = {0x7D, 0x08, 0x80, 1, 2, 3, 4, 5, 6, 7, 8, 0x00};
    fate.noiseLeadMs = 40;
    return fate;
}

// An answer cut after 34 of its 68 bytes, `ms` late.
AnswerFate sameCut(std::uint32_t ms) {
    AnswerFate fate = lateBy(ms);
    fate.cutAfter = 34;
    return fate;
}

// An answer cut after its header, `ms` late.
AnswerFate headerAlone(std::uint32_t ms) {
    AnswerFate fate = lateBy(ms);
    fate.cutAfter = 1;
    return fate;
}

// An expander on a pty and Talvoro's link to it, logged in, on a virtual clock of its own.
struct ExpanderLine {
    VirtualClock clock;
    QuietMessages messages;
    ProgramSettings settings{};
    MonitorState monitor;
    sim::SimulatedExpander sim{clock};
    std::unique_ptr<CComPort> port;

    ExpanderLine() {
        ResetProgramSettings(settings);
        setFieldText(settings.PortPath, sizeof settings.PortPath, sim.portPath());
        port = std::make_unique<CComPort>(clock, messages, settings, monitor);
        port->Open();
        sim.device().withState([](sim::ExpanderState& s) { s.loggedIn = true; });
    }
    // A 64-byte ROM read of one block, as the engine makes it: true when the exchange succeeded with the
    // block's own bytes.
    bool readBlock(std::uint16_t address) {
        const Bytes request{EXP_CMD_READ_ROM, static_cast<std::uint8_t>(address >> 8),
                            static_cast<std::uint8_t>(address & 0xFF), 64};
        Bytes out(65);
        if (port->ExchangeDefault(kExchangeTries, request, out, 65, kExchangeDelayMs) != kLinkOk)
            return false;
        return sim.device().withState([&](sim::ExpanderState& s) {
            for (std::size_t i = 0; i < 64; ++i)
                if (s.memory.rom(static_cast<std::uint32_t>(address + i)) != out[i + 1]) return false;
            return true;
        });
    }
};

// The virtual time `run` takes.
std::uint64_t timed(VirtualClock& clock, const std::function<void()>& run) {
    const std::uint64_t start = clock.now();
    run();
    return clock.now() - start;
}

void exchangeCosts() {
    std::printf("Talvoro's exchanges (64-byte block reads, 10 tries): virtual ms for two blocks in a row\n");
    const std::uint64_t base = [] {
        ExpanderLine l;
        return timed(l.clock, [&] {
            l.readBlock(0x6000);
            l.readBlock(0x6040);
        });
    }();
    std::printf("  %-58s %6llu\n", "answered in time", static_cast<unsigned long long>(base));
    const struct {
        const char* what;
        std::vector<AnswerFate> script;
        bool ownStartInData = false;  // the first block's data hold its answer's header and count
    } cases[] = {
        {"first try's answer cut (a failed try)", {cutAfter(3)}},
        {"first and second tries' answers cut at one byte (34 of 68)", {sameCut(143), sameCut(0)}},
        {"first try's answer with noise after it", {{false, 0, std::nullopt, {0x55, 0x00}}}},
        {"first try's answer 40 ms after noise that frames as one", {noiseBefore()}},
        {"first try's answer garbled", {test::garbled()}},
        {"first try's answer 300 ms late", {lateBy(300)}},
        {"the same, its data holding the answer's header and count", {lateBy(300)}, true},
        {"first try's answer 1000 ms late", {lateBy(1000)}},
        {"first try lost (a lost answer)", {lost()}},
        {"second block's first try lost", {{}, lost()}},
        // The third try's answer 578 ms late and cut at 34 of 68, the fourth's whole right behind it.
        {"first try's answer cut after its header, then two at once",
         {headerAlone(716), lost(), sameCut(578)}},
    };
    for (const auto& c : cases) {
        ExpanderLine l;
        l.sim.device().withFaults(
            [&](sim::FaultPlan& f) { f.script.assign(c.script.begin(), c.script.end()); });
        if (c.ownStartInData)
            l.sim.device().withState([](sim::ExpanderState& s) {
                s.memory.setRom(0x6014, 0xAD);
                s.memory.setRom(0x6015, 0x40);
            });
        bool ok = true;
        const std::uint64_t t = timed(l.clock, [&] {
            ok = l.readBlock(0x6000);
            ok = l.readBlock(0x6040) && ok;
        });
        std::printf("  %-58s %6llu  (+%llu)%s\n", c.what, static_cast<unsigned long long>(t),
                    static_cast<unsigned long long>(t - base), ok ? "" : "  FAILED");
    }

    // A silent expander: the exchange gives up; once it answers again, the next exchange.
    ExpanderLine l;
    l.sim.device().injectFault(sim::Fault::Silence);
    const std::uint64_t silent = timed(l.clock, [&] { l.readBlock(0x6000); });
    l.sim.device().withFaults([](sim::FaultPlan& f) { f.clear(); });
    bool ok = true;
    const std::uint64_t after = timed(l.clock, [&] { ok = l.readBlock(0x6040); });
    std::printf("  %-58s %6llu  (\"%s\")\n", "silent expander: until the exchange gives up",
                static_cast<unsigned long long>(silent), l.messages.last.c_str());
    std::printf("  %-58s %6llu%s\n", "  then the next exchange, the expander answering again",
                static_cast<unsigned long long>(after), ok ? "" : "  FAILED");

    ExpanderLine p;
    p.sim.device().injectFault(sim::Fault::Silence);
    PollOptions options;
    const std::uint64_t poll = timed(p.clock, [&] { PollExpander(*p.port, options); });
    std::printf("  %-58s %6llu\n", "silent expander: the poll until \"No response from expander!\"",
                static_cast<unsigned long long>(poll));
}

// CalvineRLib's link open on a simulated voice device that fails every answer as `fault` says.
struct FaultyVoiceLine {
    VirtualClock clock;
    QuietMessages messages;
    sim::SimulatedVoiceDevice device{clock};
    voice::VoiceLink link{clock, messages};

    explicit FaultyVoiceLine(sim::Fault fault) {
        link.OpenComPort(device.portPath(), "COM1");
        device.device().injectFault(fault);
    }
};

// The monitoring worker on a simulated central expander with the exchange switched on, not yet logged in.
struct MonitorLine {
    ExpanderLine l;
    LinkBusy busy;
    QuietPage page;
    MonitorWorker worker{openedFor(l), busy, l.monitor, l.clock, page, l.messages};

    MonitorLine() {
        MonitorInputs in;
        in.SystemCode = 0x12;
        in.SystemCodeLow = 0x34;
        in.CnAccessCode = kDefaultAccessCode;
        in.ExpanderPresent = 1;
        worker.setInputs(in);
        worker.setExchangeOn(true);
        l.sim.device().withState([](sim::ExpanderState& s) {
            s.loggedIn = false;
            s.setSystemCode(0x1234);
        });
    }

private:
    // The worker opens the port itself, on a freshly reset monitoring table.
    static CComPort& openedFor(ExpanderLine& line) {
        line.port->Close();
        ResetMonitorState(line.monitor, line.clock.tickCount());
        return *line.port;
    }
};

void monitorCosts() {
    std::printf("Monitoring: virtual ms\n");
    MonitorLine m;
    auto& l = m.l;
    auto& page = m.page;
    auto& worker = m.worker;
    const std::uint64_t good = timed(l.clock, [&] {
        worker.PollStep();
        worker.PollStep();
    });
    std::printf("  %-58s %6llu\n", "login step, then a good step", static_cast<unsigned long long>(good));
    const std::uint64_t step = timed(l.clock, [&] { worker.PollStep(); });
    std::printf("  %-58s %6llu\n", "a good step", static_cast<unsigned long long>(step));
    // The step's answers fare as `script` says; the steps until the next good one, and how far the counter
    // towards "No link" rose meanwhile.
    const auto untilGood = [&](const std::string& what, const std::vector<AnswerFate>& script) {
        l.sim.device().withFaults([&](sim::FaultPlan& f) { f.script.assign(script.begin(), script.end()); });
        int steps = 0;
        std::int32_t highest = 0;
        // A good step sets the counter to 0 (a failed one leaves the status line as it was).
        bool good = false;
        const std::uint64_t t = timed(l.clock, [&] {
            do {
                worker.PollStep();
                ++steps;
                std::lock_guard lock(l.monitor.mutex);
                highest = std::max(highest, l.monitor.NoLinkCounter);
                good = l.monitor.NoLinkCounter == 0 && page.last.rfind("Norm.", 0) == 0;
            } while ((!good || steps == 1) && steps < 1000);
        });
        std::printf("  %-58s %6llu  (%d steps, counter up to %d)\n",
                    (what + ": until the next good step").c_str(), static_cast<unsigned long long>(t), steps,
                    static_cast<int>(highest));
    };
    for (const std::uint32_t ms : {300u, 1000u})
        untilGood("a status read " + std::to_string(ms) + " ms late", {{}, {}, lateBy(ms)});
    untilGood("a status read cut after its status", {{}, {}, cutAfter(3)});
    untilGood("a status read garbled", {{}, {}, test::garbled()});
    untilGood("a status read 40 ms after noise that frames as one", {{}, {}, noiseBefore()});
    untilGood("the session read cut after its status", {cutAfter(3)});
    l.sim.device().injectFault(sim::Fault::Silence);
    int steps = 0;
    const std::uint64_t t = timed(l.clock, [&] {
        while (page.last != "No link with expander !" && steps < 1000) {
            worker.PollStep();
            ++steps;
        }
    });
    std::printf("  %-58s %6llu  (%d steps)\n", "silent expander: until \"No link with expander !\"",
                static_cast<unsigned long long>(t), steps);
}

void voiceCosts() {
    std::printf(
        "CalvineRLib's voice link (8-byte block reads, 4 attempts): virtual ms for two reads in a row\n");
    const auto run = [](const std::vector<AnswerFate>& script, bool& ok) {
        VirtualClock clock;
        QuietMessages messages;
        sim::SimulatedVoiceDevice device(clock);
        voice::VoiceLink link(clock, messages);
        link.OpenComPort(device.portPath(), "COM1");
        device.device().withFaults([&](sim::FaultPlan& f) { f.script.assign(script.begin(), script.end()); });
        return timed(clock, [&] {
            ok = link.ReadDeviceBlock(0, 8);
            ok = link.ReadDeviceBlock(8, 8) && ok;
        });
    };
    bool ok = true;
    const std::uint64_t base = run({}, ok);
    std::printf("  %-58s %6llu\n", "answered in time", static_cast<unsigned long long>(base));
    const struct {
        const char* what;
        std::vector<AnswerFate> script;
    } cases[] = {
        {"first attempt's answer cut (a failed attempt)", {cutAfter(3)}},
        {"first attempt's answer 1000 ms late", {lateBy(1000)}},
        {"first attempt's answer 3000 ms late", {lateBy(3000)}},
        {"first attempt lost (a lost answer)", {lost()}},
        {"first attempt's answer garbled", {test::garbled()}},
        {"first attempt's answer 40 ms after noise that frames as one", {voiceNoiseBefore()}},
    };
    for (const auto& c : cases) {
        const std::uint64_t t = run(c.script, ok);
        std::printf("  %-58s %6llu  (+%llu)%s\n", c.what, static_cast<unsigned long long>(t),
                    static_cast<unsigned long long>(t - base), ok ? "" : "  FAILED");
    }
}

// A device that fails every answer in one way: silent, garbled (a wrong checksum), busy, or cut after its
// status; or that sends noise framed as a garbled answer 40 ms before every answer (vessari-sim's --fault
// silence, broken-checksum, busy, cut, noise-before). An expander that sends noise first answers in the end.
struct FaultKind {
    const char* name;
    sim::Fault fault;
};
constexpr FaultKind kFaultKinds[] = {{"silent", sim::Fault::Silence},
                                     {"garbling", sim::Fault::BrokenChecksum},
                                     {"busy", sim::Fault::Busy},
                                     {"cutting", sim::Fault::Cut},
                                     {"noise first", sim::Fault::NoiseBefore}};

class SilentView final : public CloneView {
public:
    void setStatus(const std::string&) override {}
    void setProgressRange(int) override {}
    void setProgress(int) override {}
    void pump() override {}
};

// Virtual ms until each program reaches its failure, per fault kind; in brackets the multiple of the silent
// device's time, and for Talvoro's exchange what the next exchange then costs once the device answers.
void failureCosts() {
    std::printf("Failures against a device that fails every answer: virtual ms (x the silent device's)\n");
    std::printf("  %-44s", "");
    for (const auto& k : kFaultKinds) std::printf(" %16s", k.name);
    std::printf("\n");
    const auto row = [](const char* what, const std::function<std::uint64_t(const FaultKind&)>& cost) {
        std::printf("  %-44s", what);
        std::uint64_t silent = 0;
        for (const auto& k : kFaultKinds) {
            const std::uint64_t t = cost(k);
            if (k.fault == sim::Fault::Silence) silent = t;
            if (t == 0) {
                std::printf(" %16s", "-");
                continue;
            }
            char cell[32];
            std::snprintf(cell, sizeof cell, "%llu (%.2fx)", static_cast<unsigned long long>(t),
                          silent > 0 ? static_cast<double>(t) / static_cast<double>(silent) : 1.0);
            std::printf(" %16s", cell);
        }
        std::printf("\n");
    };
    row("Talvoro: a block read's exchange fails", [](const FaultKind& k) {
        ExpanderLine l;
        l.sim.device().injectFault(k.fault);
        return timed(l.clock, [&] { l.readBlock(0x6000); });
    });
    row("Talvoro: the next exchange, the device well", [](const FaultKind& k) {
        ExpanderLine l;
        l.sim.device().injectFault(k.fault);
        l.readBlock(0x6000);
        l.sim.device().withFaults([](sim::FaultPlan& f) { f.clear(); });
        return timed(l.clock, [&] { l.readBlock(0x6040); });
    });
    row("Talvoro: the poll (\"No response from expander!\")", [](const FaultKind& k) {
        ExpanderLine l;
        l.sim.device().injectFault(k.fault);
        PollOptions options;
        return timed(l.clock, [&] { PollExpander(*l.port, options); });
    });
    row("Monitoring: \"No link with expander !\"", [](const FaultKind& k) {
        MonitorLine m;
        auto& l = m.l;
        auto& page = m.page;
        auto& worker = m.worker;
        l.sim.device().injectFault(k.fault);
        int steps = 0;
        return timed(l.clock, [&] {
            while (page.last != "No link with expander !" && steps < 1000) {
                worker.PollStep();
                ++steps;
            }
        });
    });
    row("Mirrant: stage 1 until its message", [](const FaultKind& k) {
        VirtualClock clock;
        QuietMessages messages;
        sim::SimulatedExpander source(clock);
        CloneLink link(clock, messages);
        CloneTransfer transfer(link, messages, defaultCloneKey());
        SilentView view;
        source.device().injectFault(k.fault);
        link.open(source.portPath(), "COM1");
        return timed(clock, [&] { transfer.readSource(0x4725, view); });
    });
    row("CalvineRLib: a block read fails", [](const FaultKind& k) -> std::uint64_t {
        // A voice device has no busy answer, and the simulated one sends no noise.
        if (k.fault == sim::Fault::Busy || k.fault == sim::Fault::NoiseBefore) return 0;
        FaultyVoiceLine v(k.fault);
        return timed(v.clock, [&] { v.link.ReadDeviceBlock(0, 8); });
    });
    row("CalvineRLib: the next read, the device well", [](const FaultKind& k) -> std::uint64_t {
        if (k.fault == sim::Fault::Busy || k.fault == sim::Fault::NoiseBefore) return 0;
        FaultyVoiceLine v(k.fault);
        v.link.ReadDeviceBlock(0, 8);
        v.device.device().withFaults([](sim::FaultPlan& f) { f.clear(); });
        return timed(v.clock, [&] { v.link.ReadDeviceBlock(8, 8); });
    });
}

// Mirrant's two stages with expanders that answer at once: what reading back every block written, and the
// new code, costs a clean clone.
void mirrantCleanCosts() {
    std::printf(
        "\nMirrant's clean stages (the source read, proven and cleared; the target written): virtual ms\n");
    for (const std::uint8_t identity : {std::uint8_t{0x41}, std::uint8_t{0x12}}) {
        VirtualClock clock;
        QuietMessages messages;
        sim::SimulatedExpander source(clock);
        sim::SimulatedExpander target(clock);
        source.device().withState([&](sim::ExpanderState& s) {
            s.setIdentity(identity);
            for (std::uint32_t a = 0x6000; a < 0x8000; ++a)
                s.memory.setRom(a, static_cast<std::uint8_t>(a * 7));
        });
        target.device().withState([&](sim::ExpanderState& s) { s.setIdentity(identity); });
        CloneLink link(clock, messages);
        CloneTransfer transfer(link, messages, defaultCloneKey());
        SilentView view;
        link.open(source.portPath(), "COM1");
        const auto one = timed(clock, [&] { transfer.readSource(kDefaultAccessCodeValue, view); });
        link.close();
        link.open(target.portPath(), "COM1");
        const auto two = timed(clock, [&] { transfer.writeTarget(kDefaultAccessCodeValue, view); });
        link.close();
        std::printf("  identity %02X: stage 1 %llu, stage 2 %llu%s\n", identity,
                    static_cast<unsigned long long>(one), static_cast<unsigned long long>(two),
                    messages.last.empty() ? "" : " (not done)");
    }
}

}  // namespace

// Wavrek's link on a simulated expander, driven as its worker drives it, on a virtual clock of its own.
struct AnalyzerLine {
    class QuietView final : public AnalyzerView {
    public:
        void showStatus(const std::string& text) override { status = text; }
        void clearStatus() override {}
        void hideStatus() override {}
        void setLegend(int, bool) override {}
        void showMessage(const std::string& text) override { lastMessage = text; }
        void clearPortSelection() override {}
        void emptyCodeBox() override {}
        void storeCode(std::uint16_t) override {}
        void restartTrace() override {}
        std::string status;
        std::string lastMessage;
    };

    VirtualClock clock;
    sim::SimulatedExpander sim{clock};
    AnalyzerControls controls;
    SampleBuffer samples;
    QuietView view;
    AnalyzerRadio radio{{clock, controls, samples, view, wavrekStrings(), kLanguageEnglish}};

    AnalyzerLine() {
        controls.polling = true;
        controls.defaultCode = true;
        controls.setChannel(1, true);
        radio.OpenRadioPort(sim.portPath());
    }
    // The worker's login: tried again at once until it gets in (at most `tries`).
    bool login(int tries = 2000) {
        for (int k = 0; k < tries; ++k) {
            if (radio.ExpanderLogin()) return true;
        }
        return false;
    }
    // A channel's period as the worker samples it, ended early by 8 failed reads in a row: the reads made.
    int failedPeriod() {
        int failures = 0;
        int reads = 0;
        while (failures < 8) {
            failures = radio.ReadRSSI(1) ? 0 : failures + 1;
            ++reads;
        }
        return reads;
    }
};

void analyzerCosts() {
    std::printf("Wavrek's link: virtual ms\n");
    {
        AnalyzerLine l;
        const std::uint64_t t = timed(l.clock, [&] { l.login(1); });
        std::printf("  %-58s %6llu  (\"%s\")\n", "answered in time: a login",
                    static_cast<unsigned long long>(t), l.view.status.c_str());
    }
    {
        AnalyzerLine l;
        l.sim.device().injectFault(sim::Fault::Silence);
        const std::uint64_t one = timed(l.clock, [&] { l.login(1); });
        std::printf("  %-58s %6llu  (\"%s\")\n", "silent expander: a login try until its status text",
                    static_cast<unsigned long long>(one), l.view.status.c_str());
        const std::uint64_t ten = timed(l.clock, [&] { l.login(10); });
        std::printf("  %-58s %6llu\n", "silent expander: ten login tries",
                    static_cast<unsigned long long>(ten));
    }
    {
        AnalyzerLine l;
        l.login();
        l.sim.device().injectFault(sim::Fault::Silence);
        int reads = 0;
        const std::uint64_t t = timed(l.clock, [&] { reads = l.failedPeriod(); });
        std::printf("  %-58s %6llu  (%d reads)\n", "silent expander: a period ended by 8 failed reads",
                    static_cast<unsigned long long>(t), reads);
    }
    for (const std::uint32_t ms : {150u, 400u, 800u}) {
        AnalyzerLine l;
        l.sim.device().withFaults([&](sim::FaultPlan& f) {
            f.queuedAnswerMs = ms;
            f.inject(sim::Fault::Queued);
        });
        bool sampled = false;
        const std::uint64_t first = timed(l.clock, [&] {
            if (!l.login() || !l.radio.SelectChannel(1)) return;
            for (int k = 0; k < 100 && !sampled; ++k) sampled = l.radio.ReadRSSI(1);
        });
        char what[80];
        std::snprintf(what, sizeof what, "one request at a time, %u ms each: login to first sample", ms);
        std::printf("  %-58s %6llu%s\n", what, static_cast<unsigned long long>(first),
                    sampled ? "" : "  FAILED");
        if (!sampled) continue;
        l.sim.device().withFaults([](sim::FaultPlan& f) {
            f.clear();
            f.inject(sim::Fault::Silence);
        });
        int reads = 0;
        const std::uint64_t t = timed(l.clock, [&] { reads = l.failedPeriod(); });
        std::snprintf(what, sizeof what, "  then silent: a period ended by 8 failed reads");
        std::printf("  %-58s %6llu  (%d reads)\n", what, static_cast<unsigned long long>(t), reads);
    }
}

int main() {
    exchangeCosts();
    monitorCosts();
    voiceCosts();
    failureCosts();
    mirrantCleanCosts();
    analyzerCosts();
    return 0;
}

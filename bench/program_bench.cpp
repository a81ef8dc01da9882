// Times programming a full CN over its own line and a remote expander through it, reading both back and
// clearing the CN, against the simulator pacing its line at 57600 baud: the wall time against the time the
// bytes need on the line plus the waits the operations make.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/timed_request.h"
#include "bench/wait_counting_clock.h"
#include "core/model/access_code.h"
#include "core/programming/cprogram_dialog.h"
#include "core/programming/settings_memory.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/message_service.h"
#include "platform/unavailable_ldv_interface.h"
#include "sim/sim_network.h"
#include "sim/simulated_expander.h"
#include "tests/editor/test_models.h"

namespace {

using namespace vessari;

constexpr std::uint32_t kBaud = 57600;
constexpr std::uint16_t kSystemCode = 0x5A3C;

using bench::WaitCountingClock;

// Says Yes to every question; any other box but a success message is a failure of the run.
class BenchMessages final : public MessageService {
public:
    MsgAnswer show(const std::string& text, const std::string&, MsgIcon, MsgButtons buttons, std::optional<MsgAnswer>) override {
        if (buttons == MsgButtons::YesNo) return MsgAnswer::Yes;
        if (text != "Programming has successfully completed!" &&
            text != "Properties reading has successfully completed!" &&
            text != "Expander clearing is successfully completed!")
            std::fprintf(stderr, "message: %s\n", text.c_str());
        return MsgAnswer::Ok;
    }
};

// A full dynamic-routing system whose nodes hold the default access code; the CN is a two-antenna TMEK.
std::unique_ptr<SystemModel> fullSystem() {
    auto m = test::fullDynamicSystem();
    m->SystemCode = kSystemCode >> 8;
    m->SystemCodeLow = kSystemCode & 0xFF;
    for (auto& e : m->Expanders) storeAccessCode(e.AccessCode, kDefaultAccessCode);
    for (auto& id : m->ExpanderIdentity) id = sim::kNodeIdentity;
    return m;
}

struct Run {
    const char* name;
    int node;
    int operation;
};

}  // namespace

int main() {
    WaitCountingClock clock;
    BenchMessages messages;
    sim::SimulatedExpander line(clock);
    if (!line.ok()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    line.device().setLinePacing(kBaud);
    line.device().withState([](sim::ExpanderState& s) { s.setIdentity(sim::kNodeIdentity); });
    sim::SimNetwork network(line.device(), sim::Routing::Dynamic, kSystemCode);
    network.addExpander(5);

    ProgramSettings settings{};
    ResetProgramSettings(settings);
    setFieldText(settings.PortPath, sizeof settings.PortPath, line.portPath());
    MonitorState monitor;
    CComPort port(clock, messages, settings, monitor);
    LinkBusy busy;
    UnavailableLdvInterface ldv;
    const auto model = fullSystem();

    std::printf("programming through the simulator on %s, paced at %u baud\n", line.portPath().c_str(),
                kBaud);
    bool failed = false;
    const Run runs[] = {
        {"full CN, over its own line", 0, PROG_OP_PROGRAM},
        {"expander 5, through the CN", 5, PROG_OP_PROGRAM},
        {"reading the CN directly", 0, PROG_OP_READ},
        {"reading expander 5 remotely", 5, PROG_OP_READ},
        {"clearing the CN", 0, PROG_OP_CLEAR},
    };
    for (const Run& run : runs) {
        CProgramDialog request(ProgramServices{port, clock, messages, busy, ldv});
        request.m_pModel = model.get();
        request.m_nExpander = run.node;
        request.m_nOperation = run.operation;
        failed = !bench::TimeRequest(run.name, request, clock, line.device()) || failed;
    }
    std::printf("goal: a ratio of at most 1.10\n");
    return failed ? 1 : 0;
}

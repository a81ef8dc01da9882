// Times a full system export to a KM-R keypad and its import back, against the simulator pacing the line at
// 57600 baud: the wall time against the time the bytes need on the line plus the waits the operations make.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/timed_request.h"
#include "bench/wait_counting_clock.h"
#include "core/model/model_defaults.h"
#include "core/programming/cprogram_dialog.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/message_service.h"
#include "platform/unavailable_ldv_interface.h"
#include "sim/keypad_sim.h"
#include "sim/simulated_expander.h"
#include "tests/editor/test_models.h"

namespace {

using namespace vessari;

constexpr std::uint32_t kBaud = 57600;

using bench::WaitCountingClock;

// Any box but the export's success message is a failure of the run.
class BenchMessages final : public MessageService {
public:
    MsgAnswer show(const std::string& text, const std::string&, MsgIcon, MsgButtons, std::optional<MsgAnswer>) override {
        if (text != "System export to the keypad has successfully been completed!")
            std::fprintf(stderr, "message: %s\n", text.c_str());
        return MsgAnswer::Ok;
    }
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
    auto keypad = std::make_shared<sim::KeypadSim>();
    line.device().attachKeypad(keypad);

    ProgramSettings settings{};
    ResetProgramSettings(settings);
    setFieldText(settings.PortPath, sizeof settings.PortPath, line.portPath());
    MonitorState monitor;
    CComPort port(clock, messages, settings, monitor);
    LinkBusy busy;
    UnavailableLdvInterface ldv;
    const auto full = test::fullDynamicSystem();
    auto imported = std::make_unique<SystemModel>();
    CRandomSequence random(1);
    NewSystemModel(*imported, random, 0, monitor);

    std::printf("keypad transfer through the simulator on %s, paced at %u baud\n", line.portPath().c_str(),
                kBaud);
    struct Run {
        const char* name;
        SystemModel* model;
        int operation;
    };
    const Run runs[] = {
        {"export of a full system", full.get(), PROG_OP_KEYPAD_EXPORT},
        {"import into a new system", imported.get(), PROG_OP_KEYPAD_IMPORT},
    };
    bool failed = false;
    for (const Run& run : runs) {
        keypad->openWindow();
        CProgramDialog request(ProgramServices{port, clock, messages, busy, ldv});
        request.m_pModel = run.model;
        request.m_nOperation = run.operation;
        request.m_nSettingsFlags = SettingsFlags::SyncTime::kMask;
        failed = !bench::TimeRequest(run.name, request, clock, line.device()) || failed;
    }
    std::printf("goal: a ratio of at most 1.10\n");
    return failed ? 1 : 0;
}

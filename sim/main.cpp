// vessari-sim: serves a simulated expander, the CN of a small radio network, or a voice device, on a
// pseudo-terminal until interrupted.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/model/access_code.h"
#include "core/programming/settings_memory.h"
#include "platform/clock.h"
#include "platform/port_announcement.h"
#include "sim/demo_activity.h"
#include "sim/keypad_sim.h"
#include "sim/sim_options.h"
#include "sim/simulated_expander.h"
#include "sim/simulated_voice_device.h"

namespace {

// The one thing that is wrong and why, rather than the whole usage.
int refuse(const std::string& why) {
    std::fprintf(stderr, "vessari-sim: %s\nvessari-sim --help lists every option.\n", why.c_str());
    return 2;
}

// A new expander of the same kind: blank settings, the default code, no session.
void exchangeForBlank(vessari::sim::ExpanderState& s) {
    s.memory.clearSettings();
    s.accessCode = vessari::kDefaultAccessCode;
    s.loggedIn = false;
    s.searchMode = false;
}

// The port is served all the same; one line says why no port list shows it.
void tellIfUnannounced(const vessari::PortAnnouncement& announcement) {
    if (announcement.ok()) return;
    std::fprintf(stderr, "vessari-sim: the port could not be announced, so no port list shows it: %s\n",
                 announcement.why().c_str());
}

// Serves a voice device until SIGINT or SIGTERM.
int serveVoiceDevice(const vessari::sim::SimOptions& options, sigset_t& stopSignals) {
    using namespace vessari::sim;
    SimulatedVoiceDevice device(vessari::systemClock());
    if (!device.ok()) {
        std::fputs("vessari-sim: cannot open a pseudo-terminal\n", stderr);
        return 1;
    }
    device.device().withState([&](VoiceDeviceState& s) { applyVoiceOptions(options, s); });
    applyFaultOptions(options, device.device());
    vessari::PortAnnouncement announcement(device.portPath(), "Vessari simulated voice device");
    std::printf("%s\n", device.portPath().c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "vessari-sim: process %d; Ctrl+C stops it\n", static_cast<int>(::getpid()));
    tellIfUnannounced(announcement);
    for (;;) {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        if (signal != SIGUSR1) return 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vessari::sim;
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string why;
    const auto options = parseSimOptions(args, &why);
    if (!options) return refuse(why);
    if (options->help) {
        std::fputs(SimUsage().c_str(), stdout);
        return 0;
    }
    // The signals are taken by sigwait below, so the server thread must not get them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGUSR1);
    sigaddset(&stopSignals, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    if (options->voice) return serveVoiceDevice(*options, stopSignals);

    SimulatedExpander expander(vessari::systemClock());
    if (!expander.ok()) {
        std::fputs("vessari-sim: cannot open a pseudo-terminal\n", stderr);
        return 1;
    }
    expander.device().withState([&](ExpanderState& s) { applySimOptions(*options, s); });
    applyFaultOptions(*options, expander.device());
    auto keypad = std::make_shared<KeypadSim>();
    if (options->keypad) {
        keypad->openWindow();
        expander.device().attachKeypad(keypad);
    }
    std::optional<SimNetwork> network;
    if (options->routing) {
        network.emplace(expander.device(), *options->routing,
                        SystemCodeOf(*options).value_or(vessari::kClearedSystemCode));
        // The options' own checks refuse two nodes of one number or address and name them.
        if (!buildNetwork(*options, *network)) return refuse("the network could not be built");
    } else {
        addLoneMailbox(expander.device());
    }

    vessari::PortAnnouncement announcement(expander.portPath(), "Vessari simulated expander");
    std::printf("%s\n", expander.portPath().c_str());
    std::fflush(stdout);
    // The path alone goes to the output, for scripts; how to drive the simulator goes beside it.
    const int pid = static_cast<int>(::getpid());
    std::fprintf(stderr, "vessari-sim: process %d; kill -USR1 %d exchanges the expander for a blank one, ", pid,
                 pid);
    if (options->keypad) std::fprintf(stderr, "kill -USR2 %d opens the keypad's window again, ", pid);
    std::fprintf(stderr, "Ctrl+C stops it\n");
    tellIfUnannounced(announcement);

    std::jthread demo;
    if (options->demo) {
        demo = std::jthread([&expander](std::stop_token stop) {
            for (int step = 0; !stop.stop_requested(); ++step) {
                vessari::systemClock().sleep(kDemoPeriodMs);
                RunDemoStep(expander.device(), step);
            }
        });
    }

    for (;;) {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        if (signal == SIGUSR2) {
            keypad->openWindow();
            std::printf("the keypad's synchronisation window is open\n");
            std::fflush(stdout);
            continue;
        }
        if (signal != SIGUSR1) return 0;
        expander.device().withState([](ExpanderState& s) { exchangeForBlank(s); });
        std::printf("exchanged for a blank expander\n");
        std::fflush(stdout);
    }
}

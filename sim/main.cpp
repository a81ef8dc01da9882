// vessari-sim: serves a simulated expander on a pseudo-terminal until interrupted.
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/access_code.h"
#include "platform/clock.h"
#include "platform/port_announcement.h"
#include "sim/simulated_expander.h"

namespace {

struct Options {
    std::optional<std::uint16_t> systemCode;
    std::optional<std::uint16_t> accessCode;
    std::optional<std::uint8_t> identity;
    std::optional<std::uint8_t> subtype;
    std::optional<int> number;
};

void usage(std::FILE* out) {
    std::fputs(
        "usage: vessari-sim [--system-code HHHH] [--access-code DDDD] [--identity HH] [--subtype HH] "
        "[--number N]\n"
        "Serves a simulated expander on a pseudo-terminal, prints its path and announces it to the\n"
        "programs' port lists. Codes and bytes are hexadecimal; the access code is four digits.\n"
        "SIGUSR1 exchanges the expander on the line for a new, blank one of the same kind (as when the\n"
        "cloning utility's second expander is connected).\n",
        out);
}

std::optional<unsigned long> parseNumber(const char* text, int base, unsigned long max) {
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, base);
    if (errno != 0 || end == text || *end != '\0' || v > max) return std::nullopt;
    return v;
}

bool isFourDigits(const char* text) {
    if (std::strlen(text) != 4) return false;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
    }
    return true;
}

std::optional<Options> parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            std::exit(0);
        }
        if (i + 1 >= argc) return std::nullopt;
        const char* value = argv[++i];
        if (arg == "--system-code") {
            const auto v = parseNumber(value, 16, 0xFFFF);
            if (!v) return std::nullopt;
            o.systemCode = static_cast<std::uint16_t>(*v);
        } else if (arg == "--access-code") {
            if (!isFourDigits(value)) return std::nullopt;
            o.accessCode = static_cast<std::uint16_t>(std::strtoul(value, nullptr, 16));
        } else if (arg == "--identity" || arg == "--subtype") {
            const auto v = parseNumber(value, 16, 0xFF);
            if (!v) return std::nullopt;
            (arg == "--identity" ? o.identity : o.subtype) = static_cast<std::uint8_t>(*v);
        } else if (arg == "--number") {
            const auto v = parseNumber(value, 10, 15);
            if (!v) return std::nullopt;
            o.number = static_cast<int>(*v);
        } else {
            return std::nullopt;
        }
    }
    return o;
}

void apply(const Options& o, vessari::sim::ExpanderState& s) {
    if (o.systemCode) s.setSystemCode(*o.systemCode);
    if (o.accessCode) s.accessCode = vessari::makeAccessCode(*o.accessCode);
    if (o.identity) s.setIdentity(*o.identity);
    if (o.subtype) s.setSubtype(*o.subtype);
    if (o.number) s.setNumber(*o.number);
}

// A new expander of the same kind: blank settings, the default code, no session.
void exchangeForBlank(vessari::sim::ExpanderState& s) {
    s.memory.clearSettings();
    s.accessCode = vessari::kDefaultAccessCode;
    s.loggedIn = false;
    s.searchMode = false;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parseOptions(argc, argv);
    if (!options) {
        usage(stderr);
        return 2;
    }
    // The signals are taken by sigwait below, so the server thread must not get them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    vessari::sim::SimulatedExpander expander(vessari::systemClock());
    if (!expander.ok()) {
        std::fputs("vessari-sim: cannot open a pseudo-terminal\n", stderr);
        return 1;
    }
    expander.device().withState([&](vessari::sim::ExpanderState& s) { apply(*options, s); });

    vessari::PortAnnouncement announcement(expander.portPath(), "Vessari simulated expander");
    std::printf("%s\n", expander.portPath().c_str());
    std::fflush(stdout);
    if (!announcement.ok()) std::fputs("vessari-sim: the port could not be announced\n", stderr);

    for (;;) {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        if (signal != SIGUSR1) return 0;
        expander.device().withState([](vessari::sim::ExpanderState& s) { exchangeForBlank(s); });
        std::printf("exchanged for a blank expander\n");
        std::fflush(stdout);
    }
}

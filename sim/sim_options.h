// The options of the vessari-sim program: reading them, and setting up the simulated expander or the
// network they describe.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/expander_sim.h"
#include "sim/expander_state.h"
#include "sim/fault_plan.h"
#include "sim/sim_network.h"
#include "sim/sim_usage.h"
#include "sim/voice_device_sim.h"

namespace vessari::sim {

struct NodeOption {
    int number = 0;
    std::optional<std::uint16_t> address;  // static routing
};

// A fault of the wired expander: for `count` answers (all when kAlways), after the first `after`.
struct FaultOption {
    Fault fault = Fault::Silence;
    int count = FaultPlan::kAlways;
    int after = 0;
    std::optional<std::uint32_t> slowMs;    // slow@MS: how late a slow answer comes, else the plan's own
    std::optional<std::uint32_t> queuedMs;  // queued@MS: how long the device takes over each request
};

// The faults a person can ask for by name, and what each does.
struct FaultName {
    const char* name;
    Fault fault;
    const char* effect;
};
std::span<const FaultName> FaultNames();

// An actuating block in slot `slot` of expander `expander` (the wired one or a node).
struct KeyBlockOption {
    int expander = 0;
    int slot = 0;
};

struct SimOptions {
    bool help = false;
    std::optional<std::uint16_t> systemCode;
    std::optional<std::uint16_t> accessCode;
    std::optional<std::uint8_t> identity;
    std::optional<std::uint8_t> subtype;
    std::optional<int> number;
    std::optional<Routing> routing;  // set: the wired expander is the CN of a network
    std::vector<NodeOption> nodes;
    std::vector<int> routers;
    // The RSSI register: fixed levels by channel code, and the seed of the varying ones.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> rssiLevels;
    std::optional<std::uint32_t> rssiSeed;
    std::vector<FaultOption> faults;
    std::optional<OfferedDevice> offeredDevice;  // answers the wired expander's device search
    std::vector<KeyBlockOption> keyBlocks;
    bool demo = false;               // an event every few seconds, moving partition and analog bytes
    bool keypad = false;             // a KM-R keypad shares the line, its synchronisation window open
    std::optional<VoiceKind> voice;  // set: a voice device in place of the expander
    std::optional<std::pair<int, int>> voiceVersion;
};

// The system code that a system file (*.sts) holds: a container as Talvoro saves it, or a bare model of the
// model's whole size. Nothing for any other file, and then `why`, when given, names the file and the reason.
std::optional<std::uint16_t> SystemCodeOfFile(const std::string& path, std::string* why = nullptr);

// The system code the wired expander takes: --system-code or --system-file, else the demonstration's with
// --demo, else none (it keeps its own).
std::optional<std::uint16_t> SystemCodeOf(const SimOptions& o);

// The arguments after the program name; none when one is unknown, malformed or does not fit the others,
// and then `why`, when given, names the argument and what it should be ("no such file: my.sts").
std::optional<SimOptions> parseSimOptions(std::span<const std::string> args, std::string* why = nullptr);

// Codes, identity, subtype, number, offered device and actuating blocks of the wired expander.
void applySimOptions(const SimOptions& o, ExpanderState& s);

// Kind and version of a simulated voice device.
void applyVoiceOptions(const SimOptions& o, VoiceDeviceState& s);

// The faults asked for, injected into the wired expander.
void applyFaultOptions(const SimOptions& o, ExpanderSim& device);
void applyFaultOptions(const SimOptions& o, VoiceDeviceSim& device);

// The nodes around the wired expander, with their actuating blocks; false when two share a number or an
// address (which parseSimOptions refuses first).
bool buildNetwork(const SimOptions& o, SimNetwork& network);

}  // namespace vessari::sim

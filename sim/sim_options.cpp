// Reading the vessari-sim options.
#include "sim/sim_options.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/files/sts_archive.h"
#include "core/model/access_code.h"
#include "core/model/system_model.h"
#include "sim/demo_activity.h"
#include "sim/key_block_commands.h"

namespace vessari::sim {
namespace {

// Nobody can hold a key to a block of the simulator: one is always held.
void placeHeldKeyBlock(ExpanderState& s, int slot) {
    placeKeyBlock(s, slot);
    s.keys.block->keyHeld = true;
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

// "D.D.D.D.D", digits 0-3 from the top (bits 8-9) down.
std::optional<std::uint16_t> parseStaticAddress(const char* text) {
    unsigned address = 0;
    for (int digit = 0; digit < 5; ++digit) {
        if (text[0] < '0' || text[0] > '3') return std::nullopt;
        address = address << 2 | static_cast<unsigned>(text[0] - '0');
        if (text[1] != (digit < 4 ? '.' : '\0')) return std::nullopt;
        text += 2;
    }
    return static_cast<std::uint16_t>(address);
}

// "N" or "N:D.D.D.D.D".
std::optional<NodeOption> parseNode(const std::string& text) {
    const auto colon = text.find(':');
    const auto number = parseNumber(text.substr(0, colon).c_str(), 10, 15);
    if (!number || *number == 0) return std::nullopt;
    NodeOption node{static_cast<int>(*number), std::nullopt};
    if (colon == std::string::npos) return node;
    node.address = parseStaticAddress(text.c_str() + colon + 1);
    if (!node.address) return std::nullopt;
    return node;
}

// "N:SLOT": expander 0-15 and slot 1-63.
std::optional<KeyBlockOption> parseKeyBlock(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto expander = parseNumber(text.substr(0, colon).c_str(), 10, 15);
    const auto slot = parseNumber(text.c_str() + colon + 1, 10, 63);
    if (!expander || !slot || *slot == 0) return std::nullopt;
    return KeyBlockOption{static_cast<int>(*expander), static_cast<int>(*slot)};
}

// The number of the expander on the line.
int wiredNumber(const SimOptions& o) {
    return o.number.value_or(0);
}

// A block sits on the expander on the line or on one of the nodes.
bool keyBlocksPlaced(const SimOptions& o) {
    for (const auto& block : o.keyBlocks) {
        const bool onNode = std::any_of(o.nodes.begin(), o.nodes.end(),
                                        [&](const NodeOption& n) { return n.number == block.expander; });
        if (block.expander != wiredNumber(o) && !onNode) return false;
    }
    return true;
}

// Nodes belong to a network, static-routing expanders need an address and dynamic ones take none,
// routers come only with dynamic routing, and the CN is number 0.
bool consistent(const SimOptions& o) {
    if (o.voice) {
        // A voice device is no expander; of the faults it shows silence, broken checksums and cut answers.
        for (const auto& f : o.faults) {
            if (f.fault != Fault::Silence && f.fault != Fault::BrokenChecksum && f.fault != Fault::Cut)
                return false;
        }
        return !o.routing && !o.systemCode && !o.accessCode && !o.identity && !o.subtype && !o.number &&
               o.keyBlocks.empty();
    }
    if (!keyBlocksPlaced(o)) return false;
    if (o.voiceVersion) return false;
    if (!o.routing) return o.nodes.empty() && o.routers.empty();
    if (o.number) return false;
    const bool dynamic = *o.routing == Routing::Dynamic;
    for (const auto& node : o.nodes) {
        if (node.address.has_value() == dynamic) return false;
    }
    return dynamic || o.routers.empty();
}

// "M.mm": major and minor version, 0-255 each.
std::optional<std::pair<int, int>> parseVersion(const std::string& text) {
    const auto dot = text.find('.');
    if (dot == std::string::npos) return std::nullopt;
    const auto major = parseNumber(text.substr(0, dot).c_str(), 10, 255);
    const auto minor = parseNumber(text.substr(dot + 1).c_str(), 10, 255);
    if (!major || !minor) return std::nullopt;
    return std::pair(static_cast<int>(*major), static_cast<int>(*minor));
}

bool takeVoiceOption(const std::string& arg, const std::string& value, SimOptions& o) {
    if (arg == "--voice") {
        if (value != "calvine-r" && value != "tovn") return false;
        o.voice = value == "tovn" ? VoiceKind::Tovn : VoiceKind::CalvineR;
        return true;
    }
    o.voiceVersion = parseVersion(value);
    return o.voiceVersion.has_value();
}

constexpr FaultName kFaultNames[] = {
    {"silence", Fault::Silence, "no answer at all"},
    {"busy", Fault::Busy, "the busy status alone"},
    {"broken-checksum", Fault::BrokenChecksum, "the answer's last byte is wrong"},
    {"slow", Fault::SlowAnswer, "the answer comes 200 ms late"},
    {"lost-session", Fault::LostSession, "the session ends and the answer's status is 0x28"},
    {"cut", Fault::Cut, "the answer ends after its status byte, as when the line is lost mid-answer"},
};

// "NAME", "NAME:COUNT" or "NAME:COUNT:AFTER".
std::optional<FaultOption> parseFault(const std::string& text) {
    const auto colon = text.find(':');
    const std::string name = text.substr(0, colon);
    FaultOption option;
    const FaultName* known = nullptr;
    for (const auto& entry : kFaultNames) {
        if (name == entry.name) known = &entry;
    }
    if (!known) return std::nullopt;
    option.fault = known->fault;
    if (colon == std::string::npos) return option;
    const auto second = text.find(':', colon + 1);
    const auto count = parseNumber(text.substr(colon + 1, second - colon - 1).c_str(), 10, 1000000);
    if (!count || *count == 0) return std::nullopt;
    option.count = static_cast<int>(*count);
    if (second == std::string::npos) return option;
    const auto after = parseNumber(text.c_str() + second + 1, 10, 1000000);
    if (!after) return std::nullopt;
    option.after = static_cast<int>(*after);
    return option;
}

// "TYPE:SUBTYPE:IDENTIFIER" or "TYPE:SUBTYPE:IDENTIFIER:short-range": decimal type 1-31 and subtype 0-7,
// the radio identifier as eight hexadecimal digits.
std::optional<OfferedDevice> parseOfferedDevice(const std::string& text) {
    const auto first = text.find(':');
    const auto second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos) return std::nullopt;
    const auto third = text.find(':', second + 1);
    const auto type = parseNumber(text.substr(0, first).c_str(), 10, 31);
    const auto subtype = parseNumber(text.substr(first + 1, second - first - 1).c_str(), 10, 7);
    const std::string id = text.substr(second + 1, third == std::string::npos ? third : third - second - 1);
    const auto identifier = id.size() == 8 ? parseNumber(id.c_str(), 16, 0xFFFFFFFFul) : std::nullopt;
    if (!type || *type == 0 || !subtype || !identifier) return std::nullopt;
    if (third != std::string::npos && text.substr(third + 1) != "short-range") return std::nullopt;
    OfferedDevice device;
    device.type = static_cast<std::uint8_t>(*type);
    device.subtype = static_cast<std::uint8_t>(*subtype);
    for (int k = 0; k < 4; ++k)
        device.identifier[static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>(*identifier >> (24 - 8 * k));
    device.longRange = third == std::string::npos;
    return device;
}

bool takeOption(const std::string& arg, const char* value, SimOptions& o) {
    if (arg == "--voice" || arg == "--voice-version") return takeVoiceOption(arg, value, o);
    if (arg == "--system-code") {
        const auto v = parseNumber(value, 16, 0xFFFF);
        if (v) o.systemCode = static_cast<std::uint16_t>(*v);
        return v.has_value();
    }
    if (arg == "--system-file") {
        const auto code = SystemCodeOfFile(value);
        if (code) o.systemCode = *code;
        return code.has_value();
    }
    if (arg == "--access-code") {
        if (!isFourDigits(value)) return false;
        o.accessCode = static_cast<std::uint16_t>(std::strtoul(value, nullptr, 16));
        return true;
    }
    if (arg == "--identity" || arg == "--subtype") {
        const auto v = parseNumber(value, 16, 0xFF);
        if (v) (arg == "--identity" ? o.identity : o.subtype) = static_cast<std::uint8_t>(*v);
        return v.has_value();
    }
    if (arg == "--number" || arg == "--router") {
        const auto v = parseNumber(value, 10, 15);
        if (!v) return false;
        if (arg == "--number")
            o.number = static_cast<int>(*v);
        else
            o.routers.push_back(static_cast<int>(*v));
        return true;
    }
    if (arg == "--routing") {
        const std::string routing = value;
        if (routing != "static" && routing != "dynamic") return false;
        o.routing = routing == "static" ? Routing::Static : Routing::Dynamic;
        return true;
    }
    if (arg == "--rssi") {
        const std::string text = value;
        const auto colon = text.find(':');
        if (colon == std::string::npos) return false;
        const auto code = parseNumber(text.substr(0, colon).c_str(), 10, 0xFF);
        const auto level = parseNumber(text.c_str() + colon + 1, 10, 0xFF);
        if (code && level) o.rssiLevels.emplace_back(*code, *level);
        return code && level;
    }
    if (arg == "--rssi-seed") {
        const auto v = parseNumber(value, 10, 0xFFFFFFFF);
        if (v) o.rssiSeed = static_cast<std::uint32_t>(*v);
        return v.has_value();
    }
    if (arg == "--node") {
        const auto node = parseNode(value);
        if (node) o.nodes.push_back(*node);
        return node.has_value();
    }
    if (arg == "--offer-device") {
        o.offeredDevice = parseOfferedDevice(value);
        return o.offeredDevice.has_value();
    }
    if (arg == "--key-block") {
        const auto block = parseKeyBlock(value);
        if (block) o.keyBlocks.push_back(*block);
        return block.has_value();
    }
    if (arg == "--fault") {
        const auto fault = parseFault(value);
        if (fault) o.faults.push_back(*fault);
        return fault.has_value();
    }
    return false;
}

}  // namespace

std::span<const FaultName> FaultNames() {
    return kFaultNames;
}

std::optional<std::uint16_t> SystemCodeOfFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> image;
    char c = 0;
    while (image.size() <= kStsMaxFileSize && file.get(c)) image.push_back(static_cast<std::uint8_t>(c));
    if (image.size() > kStsMaxFileSize) return std::nullopt;
    // Only the head of the model up to the code is needed; the rest of the payload is only counted.
    std::array<std::uint8_t, offsetof(SystemModel, SystemCode) + 1> head{};
    const StsDecodeResult loaded = StsArchive::LoadInto(image, BuildStsKey(), head);
    if (loaded.error != StsError::None || loaded.count < head.size()) return std::nullopt;
    return static_cast<std::uint16_t>(head[offsetof(SystemModel, SystemCode)] << 8 |
                                      head[offsetof(SystemModel, SystemCodeLow)]);
}

std::optional<std::uint16_t> SystemCodeOf(const SimOptions& o) {
    if (o.systemCode) return o.systemCode;
    if (o.demo) return kDemoSystemCode;
    return std::nullopt;
}

std::string SimUsage() {
    char demoCode[8];
    std::snprintf(demoCode, sizeof demoCode, "%04X", kDemoSystemCode);
    std::string text =
        "usage: vessari-sim [--system-code HHHH | --system-file FILE.sts] [--access-code DDDD]\n"
        "                   [--identity HH] [--subtype HH] [--number N]\n"
        "                   [--fault NAME[:COUNT[:AFTER]]]... [--rssi CODE:LEVEL]... [--rssi-seed N]\n"
        "                   [--offer-device T:S:IDENTIFIER[:short-range]] [--demo] [--keypad]\n"
        "                   [--key-block N:SLOT]...\n"
        "       vessari-sim --routing static|dynamic [--node N[:D.D.D.D.D]]... [--router R]... [options]\n"
        "       vessari-sim --voice calvine-r|tovn [--voice-version M.mm] [--fault NAME[:COUNT[:AFTER]]]...\n"
        "Serves a simulated expander on a pseudo-terminal, prints its path and announces it to the\n"
        "programs' port lists. Codes and bytes are hexadecimal; the access code is four digits.\n"
        "--system-file takes the system code from a system file saved by Talvoro, so the expander\n"
        "belongs to that system.\n"
        "With --routing the expander is the central node (number 0) of a radio network that reaches\n"
        "expander N (1-15, --node) and router R (0-15, --router, dynamic routing) through its mailbox.\n"
        "In static routing each expander needs its topology address, five digits 0-3 from the top\n"
        "(--node 5:1.3.0.0.0). The central node is cleared unless --system-code is given, and its\n"
        "identity is 58 unless --identity is given; the other nodes hold identity 58, the access\n"
        "code 4725 and the central node's system code.\n"
        "--fault makes the expander on the line misbehave, on every answer or on COUNT answers after\n"
        "the first AFTER (--fault silence:1:2 lets the poll and the login through, then stays silent\n"
        "once). NAME is one of:\n";
    for (const auto& entry : kFaultNames) {
        std::string name = entry.name;
        name.resize(18, ' ');
        text += "  " + name + entry.effect + "\n";
    }
    text +=
        "--offer-device makes a child device of type T (1-31) and subtype S (0-7) with the radio identifier\n"
        "IDENTIFIER (eight hexadecimal digits) answer every device search of the expander on the line, a\n"
        "moment after the search starts; short-range marks it as unable to work in long-range mode.\n"
        "--key-block places a ZEF-R actuating block in slot SLOT (1-63) of expander N, the one on the\n"
        "line or a --node; a key is always held to its reader, so it registers every key it is asked to.\n"
        "--demo makes the expander log an event every few seconds and move its partition, level and\n"
        "analog values, for watching the Events tab; unless --system-code is given it takes the code " +
        std::string(demoCode) +
        "\n"
        "of the demonstration system DemoSystem.sts that the build puts beside the programs.\n"
        "--keypad puts a KM-R keypad on the same line, its synchronisation window open: it answers the\n"
        "keypad's frames until the PC's closing write; SIGUSR2 opens its window again.\n"
        "With --voice it serves a voice device instead: a Calvine-R, or a TOVN with three memory banks\n"
        "(version 1.05 unless --voice-version is given); of the faults it takes silence,\n"
        "broken-checksum and cut (a one-byte answer is then lost whole).\n"
        "SIGUSR1 exchanges the expander on the line for a new, blank one of the same kind (as when the\n"
        "cloning utility's second expander is connected); the process id is printed for it.\n"
        "The RSSI register (RAM 00C7) reads a level for the channel code in settings byte 6004: LEVEL\n"
        "(decimal) for channel code CODE with --rssi, otherwise a level varying from the seed.\n";
    return text;
}

std::optional<SimOptions> parseSimOptions(std::span<const std::string> args) {
    SimOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            o.help = true;
            return o;
        }
        if (args[i] == "--demo") {
            o.demo = true;
            continue;
        }
        if (args[i] == "--keypad") {
            o.keypad = true;
            continue;
        }
        if (i + 1 >= args.size() || !takeOption(args[i], args[i + 1].c_str(), o)) return std::nullopt;
        ++i;
    }
    if (!consistent(o)) return std::nullopt;
    return o;
}

void applySimOptions(const SimOptions& o, ExpanderState& s) {
    if (const auto code = SystemCodeOf(o)) s.setSystemCode(*code);
    if (o.accessCode) s.accessCode = makeAccessCode(*o.accessCode);
    if (o.identity) s.setIdentity(*o.identity);
    if (o.subtype) s.setSubtype(*o.subtype);
    if (o.number) s.setNumber(*o.number);
    if (o.routing && !o.identity) s.setIdentity(kNodeIdentity);
    if (o.offeredDevice) s.offeredDevice = *o.offeredDevice;
    for (const auto& [code, level] : o.rssiLevels) s.rssi.setFixed(code, level);
    if (o.rssiSeed) s.rssi.seed(*o.rssiSeed);
    for (const auto& block : o.keyBlocks) {
        if (block.expander == wiredNumber(o)) placeHeldKeyBlock(s, block.slot);
    }
}

void applyVoiceOptions(const SimOptions& o, VoiceDeviceState& s) {
    s.kind = o.voice.value_or(VoiceKind::CalvineR);
    if (o.voiceVersion) {
        s.major = o.voiceVersion->first;
        s.minor = o.voiceVersion->second;
    }
}

void applyFaultOptions(const SimOptions& o, ExpanderSim& device) {
    for (const auto& f : o.faults) device.injectFault(f.fault, f.count, f.after);
}

void applyFaultOptions(const SimOptions& o, VoiceDeviceSim& device) {
    for (const auto& f : o.faults) device.injectFault(f.fault, f.count, f.after);
}

bool buildNetwork(const SimOptions& o, SimNetwork& network) {
    for (const auto& node : o.nodes) {
        if (!network.addExpander(node.number, node.address.value_or(0))) return false;
    }
    for (int router : o.routers) {
        if (!network.addRouter(router)) return false;
    }
    for (const auto& block : o.keyBlocks) {
        if (block.expander == wiredNumber(o)) continue;
        network.withNode(block.expander, [&](ExpanderState& s) { placeHeldKeyBlock(s, block.slot); });
    }
    return true;
}

}  // namespace vessari::sim

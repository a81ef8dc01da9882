// Reading the vessari-sim options.
#include "sim/sim_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "core/files/sts_archive.h"
#include "core/files/system_files.h"
#include "core/model/access_code.h"
#include "core/model/system_model.h"
#include "sim/demo_activity.h"
#include "sim/key_block_commands.h"

namespace vessari::sim {
namespace {

// Nobody can hold a key to a block of the simulator: one is always held.
void placeHeldKeyBlock(ExpanderState& s, int slot) {
    // placeKeyBlock must leave `s.keys.block` set, because the next line dereferences it.
    placeKeyBlock(s, slot);
    s.keys.block->keyHeld = true;
}

// Digits of `base` (10 or 16) and nothing else: strtoul alone would also take leading blanks, a sign and,
// in base 16, a "0x", none of which the usage gives.
std::optional<unsigned long> parseNumber(const char* text, int base, unsigned long max) {
    // Empty text is refused here, because strtoul would return 0 for it with `end` already at the
    // terminator.
    if (*text == '\0') return std::nullopt;
    for (const char* c = text; *c; ++c) {
        const bool digit =
            base == 16 ? std::isxdigit(static_cast<unsigned char>(*c)) != 0 : *c >= '0' && *c <= '9';
        if (!digit) return std::nullopt;
    }
    char* end = nullptr;
    // errno is cleared first, so a nonzero value afterwards can only be strtoul's own out-of-range
    // report.
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, base);
    // The digit check above has already ruled out signs and blanks, so only range is left to
    // check. For example, "65536" with max 0xFFFF is refused.
    if (errno != 0 || *end != '\0' || v > max) return std::nullopt;
    return v;
}

// Why an argument is refused, for the person who typed it; empty when it is taken.
using Refusal = std::string;

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// "D.D.D.D.D", digits 0-3 from the top (bits 8-9) down.
std::optional<std::uint16_t> parseStaticAddress(const char* text) {
    // Each digit adds two bits below the earlier ones. For example, "1.0.2.3.0" gives 256 + 32 +
    // 12 = 300 (0x12C), and "3.3.3.3.3" gives the largest value, 0x3FF.
    unsigned address = 0;
    for (int digit = 0; digit < 5; ++digit) {
        if (text[0] < '0' || text[0] > '3') return std::nullopt;
        address = address << 2 | static_cast<unsigned>(text[0] - '0');
        // A dot must follow digits 1-4 and the text must end right after digit 5, so extra or
        // missing characters are refused.
        if (text[1] != (digit < 4 ? '.' : '\0')) return std::nullopt;
        text += 2;
    }
    return static_cast<std::uint16_t>(address);
}

// "N" or "N:D.D.D.D.D".
Refusal parseNode(const std::string& text, NodeOption& node) {
    const auto colon = text.find(':');
    // Without a colon, `substr` takes the whole text, so a bare "N" is parsed as the number.
    const auto number = parseNumber(text.substr(0, colon).c_str(), 10, 15);
    if (!number || *number == 0)
        return "a node is expander 1-15 (0 is the central node on the line): " + quoted(text);
    // `node` is written before the address is checked, so on a refused address it holds a number
    // with no address.
    node = NodeOption{static_cast<int>(*number), std::nullopt};
    if (colon == std::string::npos) return {};
    node.address = parseStaticAddress(text.c_str() + colon + 1);
    if (!node.address) return "a topology address is five digits 0-3 joined by dots: " + quoted(text);
    if (*node.address == 0) return "the topology address 0.0.0.0.0 is the central node's: " + quoted(text);
    return {};
}

// "N:SLOT": expander 0-15 and slot 1-63.
Refusal parseKeyBlock(const std::string& text, KeyBlockOption& block) {
    // Expander 0, the one on the line, is allowed here, but slot 0 is refused. `block` is written
    // only when both parts pass.
    const auto colon = text.find(':');
    if (colon == std::string::npos) return "--key-block takes N:SLOT: " + quoted(text);
    const auto expander = parseNumber(text.substr(0, colon).c_str(), 10, 15);
    const auto slot = parseNumber(text.c_str() + colon + 1, 10, 63);
    if (!expander) return "the expander of a key block is 0-15: " + quoted(text);
    if (!slot || *slot == 0) return "a key block's slot is 1-63: " + quoted(text);
    block = KeyBlockOption{static_cast<int>(*expander), static_cast<int>(*slot)};
    return {};
}

// Each entry has a name, a fault and a description. The descriptions carry the help text's
// indentation after their line breaks, and the table order is the order of names in the
// unknown-fault message.
constexpr FaultName kFaultNames[] = {
    {"silence", Fault::Silence, "no answer at all"},
    {"busy", Fault::Busy, "the busy status alone"},
    {"broken-checksum", Fault::BrokenChecksum, "the answer's last byte is wrong"},
    {"slow", Fault::SlowAnswer,
     "the answer comes 200 ms late, or MS ms with slow@MS (1-60000);\n"
     "                    the answers behind it wait for it"},
    {"queued", Fault::Queued,
     "the expander takes one request at a time and answers each 150 ms, or MS ms\n"
     "                    with queued@MS (1-60000), after it gets to it: requests sent\n"
     "                    meanwhile wait their turn"},
    {"lost-session", Fault::LostSession, "the session ends and the answer's status is 0x28"},
    {"cut", Fault::Cut, "the answer ends after its status byte, as when the line is lost mid-answer"},
    {"noise-before", Fault::NoiseBefore,
     "a burst that frames as a whole answer with a wrong checksum (AD 00 37 00)\n"
     "                    goes out first, and the answer 40 ms after it"},
};

// "?" only appears for a fault that has no entry in the table.
std::string faultName(Fault fault) {
    for (const auto& entry : kFaultNames) {
        if (entry.fault == fault) return entry.name;
    }
    return "?";
}

// A slow answer comes at most this late: much later is no late answer but silence.
constexpr unsigned long kMaxSlowMs = 60000;

// "NAME", "NAME:COUNT" or "NAME:COUNT:AFTER"; a slow answer's lateness as "slow@MS" before them.
Refusal parseFault(const std::string& text, FaultOption& option) {
    // For "slow@500:3:2": `head` is "slow@500", `name` is "slow", slowMs becomes 500, count 3 and
    // after 2. Without the colon parts, count stays kAlways and after stays 0.
    const auto colon = text.find(':');
    const std::string head = text.substr(0, colon);
    const auto at = head.find('@');
    const std::string name = head.substr(0, at);
    const FaultName* known = nullptr;
    std::string names;
    for (const auto& entry : kFaultNames) {
        if (name == entry.name) known = &entry;
        names += (names.empty() ? "" : ", ") + std::string(entry.name);
    }
    if (!known) return "unknown fault " + quoted(name) + "; faults: " + names;
    option = FaultOption{known->fault, FaultPlan::kAlways, 0, std::nullopt, std::nullopt};
    if (at != std::string::npos) {
        const bool queued = known->fault == Fault::Queued;
        // Only slow and queued accept "@MS", and the milliseconds go to their own field: queuedMs
        // for queued, slowMs for slow.
        if (known->fault != Fault::SlowAnswer && !queued)
            return "only slow and queued take a lateness, as slow@MS: " + quoted(text);
        const auto ms = parseNumber(head.c_str() + at + 1, 10, kMaxSlowMs);
        if (!ms || *ms == 0)
            return std::string(queued ? "a queued answer's" : "a slow answer's") +
                   " lateness is 1-60000 ms: " + quoted(text);
        (queued ? option.queuedMs : option.slowMs) = static_cast<std::uint32_t>(*ms);
    }
    if (colon == std::string::npos) return {};
    const auto second = text.find(':', colon + 1);
    // When there is no second colon, the length passed to `substr` is huge, so COUNT runs to the
    // end of the text.
    const auto count = parseNumber(text.substr(colon + 1, second - colon - 1).c_str(), 10, 1000000);
    if (!count || *count == 0) return "a fault's COUNT is a number of answers, 1 or more: " + quoted(text);
    option.count = static_cast<int>(*count);
    if (second == std::string::npos) return {};
    // Unlike COUNT, AFTER may be 0.
    const auto after = parseNumber(text.c_str() + second + 1, 10, 1000000);
    if (!after) return "a fault's AFTER is a number of answers: " + quoted(text);
    option.after = static_cast<int>(*after);
    return {};
}

// "TYPE:SUBTYPE:IDENTIFIER" or "TYPE:SUBTYPE:IDENTIFIER:short-range": decimal type 1-31 and subtype 0-7,
// the radio identifier as eight hexadecimal digits.
Refusal parseOfferedDevice(const std::string& text, OfferedDevice& device) {
    const auto first = text.find(':');
    // When there is no first colon, `second` is npos as well, so a text without two colons is
    // refused at once.
    const auto second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos) return "--offer-device takes T:S:IDENTIFIER: " + quoted(text);
    const auto third = text.find(':', second + 1);
    const auto type = parseNumber(text.substr(0, first).c_str(), 10, 31);
    const auto subtype = parseNumber(text.substr(first + 1, second - first - 1).c_str(), 10, 7);
    const std::string id = text.substr(second + 1, third == std::string::npos ? third : third - second - 1);
    // Only an identifier of exactly eight hex digits is parsed, so shorter forms such as "1234"
    // are refused even though they would fit.
    const auto identifier = id.size() == 8 ? parseNumber(id.c_str(), 16, 0xFFFFFFFFul) : std::nullopt;
    // Type, subtype and identifier are checked in that order, so a text with several bad parts
    // reports the first one.
    if (!type || *type == 0) return "the device type is 1-31: " + quoted(text);
    if (!subtype) return "the device subtype is 0-7: " + quoted(text);
    if (!identifier) return "the radio id takes 8 hexadecimal digits: " + quoted(text);
    if (third != std::string::npos && text.substr(third + 1) != "short-range")
        return "only :short-range may follow the radio id: " + quoted(text);
    device = OfferedDevice{};
    device.type = static_cast<std::uint8_t>(*type);
    device.subtype = static_cast<std::uint8_t>(*subtype);
    // The identifier is stored most significant byte first: "12345678" gives 0x12, 0x34, 0x56,
    // 0x78.
    for (int k = 0; k < 4; ++k)
        device.identifier[static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>(*identifier >> (24 - 8 * k));
    // A device counts as long range unless the ":short-range" suffix follows.
    device.longRange = third == std::string::npos;
    return {};
}

// The number of the expander on the line.
int wiredNumber(const SimOptions& o) {
    // Without --number, the expander on the line is number 0.
    return o.number.value_or(0);
}

// A block sits on the expander on the line or on one of the nodes.
Refusal keyBlocksPlaced(const SimOptions& o) {
    // The first block whose expander is neither the wired one nor a --node is refused.
    for (const auto& block : o.keyBlocks) {
        const bool onNode = std::any_of(o.nodes.begin(), o.nodes.end(),
                                        [&](const NodeOption& n) { return n.number == block.expander; });
        if (block.expander != wiredNumber(o) && !onNode)
            return "no expander " + std::to_string(block.expander) +
                   " for the key block: the one on the line is " + std::to_string(wiredNumber(o)) +
                   ", the others come with --node";
    }
    return {};
}

// The options that belong to an expander, which a voice device cannot take.
Refusal expanderOptionOf(const SimOptions& o) {
    // Only the first option present in this table order is named in the refusal.
    const std::pair<bool, const char*> given[] = {
        {o.routing.has_value(), "--routing"},
        {!o.nodes.empty(), "--node"},
        {!o.routers.empty(), "--router"},
        {o.systemCode.has_value(), "--system-code or --system-file"},
        {o.accessCode.has_value(), "--access-code"},
        {o.identity.has_value(), "--identity"},
        {o.subtype.has_value(), "--subtype"},
        {o.number.has_value(), "--number"},
        {!o.rssiLevels.empty() || o.rssiSeed.has_value(), "--rssi or --rssi-seed"},
        {o.offeredDevice.has_value(), "--offer-device"},
        {!o.keyBlocks.empty(), "--key-block"},
        {o.demo, "--demo"},
        {o.keypad, "--keypad"},
    };
    for (const auto& [present, name] : given) {
        if (present) return std::string(name) + " is for an expander, not a voice device";
    }
    return {};
}

// Nodes belong to a network, static-routing expanders need an address and dynamic ones take none,
// routers come only with dynamic routing, and the CN is number 0.
Refusal consistent(const SimOptions& o) {
    // For a voice device, the faults are checked before the expander-only options.
    if (o.voice) {
        // A voice device is no expander; of the faults it shows silence, broken checksums and cut answers.
        for (const auto& f : o.faults) {
            if (f.fault != Fault::Silence && f.fault != Fault::BrokenChecksum && f.fault != Fault::Cut)
                return "a voice device does not show the fault " + quoted(faultName(f.fault));
        }
        return expanderOptionOf(o);
    }
    // Key block placement is checked before anything about routing.
    if (auto why = keyBlocksPlaced(o); !why.empty()) return why;
    if (o.voiceVersion) return "--voice-version goes with --voice";
    // Without --routing there are no nodes or routers, and nothing more to check.
    if (!o.routing) {
        if (!o.nodes.empty()) return "--node goes with --routing static or dynamic";
        if (!o.routers.empty()) return "--router goes with --routing dynamic";
        return {};
    }
    if (o.number) return "with --routing the expander on the line is the central node, number 0: no --number";
    const bool dynamic = *o.routing == Routing::Dynamic;
    for (const auto& node : o.nodes) {
        const std::string number = std::to_string(node.number);
        // Dynamic routing refuses a node given with an address; static routing refuses a node
        // without one.
        if (node.address && dynamic) return "in dynamic routing a node takes no address: --node " + number;
        if (!node.address && !dynamic)
            return "in static routing a node takes its topology address: --node " + number + ":D.D.D.D.D";
    }
    // Routers are refused in static routing; the no-routing case was already handled above.
    if (!dynamic && !o.routers.empty()) return "--router goes with --routing dynamic";
    return {};
}

// "M.mm": major and minor version, 0-255 each.
std::optional<std::pair<int, int>> parseVersion(const std::string& text) {
    // Each part is parsed as a decimal number, so "1.05" and "1.5" both give minor 5.
    const auto dot = text.find('.');
    if (dot == std::string::npos) return std::nullopt;
    const auto major = parseNumber(text.substr(0, dot).c_str(), 10, 255);
    const auto minor = parseNumber(text.substr(dot + 1).c_str(), 10, 255);
    if (!major || !minor) return std::nullopt;
    return std::pair(static_cast<int>(*major), static_cast<int>(*minor));
}

Refusal takeVoiceOption(const std::string& arg, const std::string& value, SimOptions& o) {
    // Only the two known names are accepted, and any other value is refused.
    if (arg == "--voice") {
        if (value != "calvine-r" && value != "tovn")
            return "the voice device is calvine-r or tovn: " + quoted(value);
        o.voice = value == "tovn" ? VoiceKind::Tovn : VoiceKind::CalvineR;
        return {};
    }
    // Only --voice-version reaches this point, because takeOption sends just these two arguments
    // here.
    o.voiceVersion = parseVersion(value);
    if (!o.voiceVersion) return "the version is M.mm, each part 0-255: " + quoted(value);
    return {};
}

// The options that take a value; --demo, --keypad and --help take none.
constexpr const char* kValueOptions[] = {
    "--system-code",  "--system-file", "--access-code", "--identity",      "--subtype",   "--number",
    "--routing",      "--node",        "--router",      "--rssi",          "--rssi-seed", "--fault",
    "--offer-device", "--key-block",   "--voice",       "--voice-version",
};

// Names are matched exactly, so a prefix or a form with "=value" counts as unknown.
bool takesValue(const std::string& arg) {
    return std::any_of(std::begin(kValueOptions), std::end(kValueOptions),
                       [&](const char* name) { return arg == name; });
}

Refusal takeNumberOption(const std::string& arg, const std::string& value, SimOptions& o) {
    if (arg == "--system-code") {
        const auto v = parseNumber(value.c_str(), 16, 0xFFFF);
        if (!v) return "the system code is hexadecimal, 0000-FFFF: " + quoted(value);
        o.systemCode = static_cast<std::uint16_t>(*v);
        return {};
    }
    if (arg == "--access-code") {
        // Four hexadecimal digits, packed two to a byte as the login sends them.
        const auto v = value.size() == 4 ? parseNumber(value.c_str(), 16, 0xFFFF) : std::nullopt;
        if (!v) return "the access code is four hexadecimal digits: " + quoted(value);
        o.accessCode = static_cast<std::uint16_t>(*v);
        return {};
    }
    if (arg == "--identity" || arg == "--subtype") {
        const auto v = parseNumber(value.c_str(), 16, 0xFF);
        // `arg.substr(2)` drops the dashes, so the message names the identity or the subtype.
        if (!v) return "the " + arg.substr(2) + " is one hexadecimal byte, 00-FF: " + quoted(value);
        (arg == "--identity" ? o.identity : o.subtype) = static_cast<std::uint8_t>(*v);
        return {};
    }
    if (arg == "--number" || arg == "--router") {
        const auto v = parseNumber(value.c_str(), 10, 15);
        if (!v)
            return (arg == "--number" ? "an expander's number is 0-15: " : "a router's number is 0-15: ") +
                   quoted(value);
        // --number sets a single value, while each --router is appended to the list.
        if (arg == "--number")
            o.number = static_cast<int>(*v);
        else
            o.routers.push_back(static_cast<int>(*v));
        return {};
    }
    if (arg == "--rssi") {
        const auto colon = value.find(':');
        const auto code = parseNumber(value.substr(0, colon).c_str(), 10, 0xFF);
        // Without a colon there is no level, and the value is refused.
        const auto level =
            colon == std::string::npos ? std::nullopt : parseNumber(value.c_str() + colon + 1, 10, 0xFF);
        if (!code || !level) return "--rssi takes CODE:LEVEL, each 0-255: " + quoted(value);
        o.rssiLevels.emplace_back(*code, *level);
        return {};
    }
    // --rssi-seed
    const auto v = parseNumber(value.c_str(), 10, 0xFFFFFFFF);
    if (!v) return "the seed is a decimal number below 4294967296: " + quoted(value);
    o.rssiSeed = static_cast<std::uint32_t>(*v);
    return {};
}

Refusal takeOption(const std::string& arg, const std::string& value, SimOptions& o) {
    if (arg == "--voice" || arg == "--voice-version") return takeVoiceOption(arg, value, o);
    if (arg == "--system-file") {
        std::string why;
        // SystemCodeOfFile writes its reason into `why`, which is returned unchanged as the
        // refusal.
        const auto code = SystemCodeOfFile(value, &why);
        if (!code) return why;
        o.systemCode = *code;
        return {};
    }
    if (arg == "--routing") {
        if (value != "static" && value != "dynamic") return "routing is static or dynamic: " + quoted(value);
        o.routing = value == "static" ? Routing::Static : Routing::Dynamic;
        return {};
    }
    if (arg == "--node") {
        NodeOption node;
        auto why = parseNode(value, node);
        // A node is kept only when it parses, and the refusal text is passed up either way.
        if (why.empty()) o.nodes.push_back(node);
        return why;
    }
    if (arg == "--offer-device") {
        OfferedDevice device;
        auto why = parseOfferedDevice(value, device);
        if (why.empty()) o.offeredDevice = device;
        return why;
    }
    if (arg == "--key-block") {
        KeyBlockOption block;
        auto why = parseKeyBlock(value, block);
        if (why.empty()) o.keyBlocks.push_back(block);
        return why;
    }
    if (arg == "--fault") {
        FaultOption fault;
        auto why = parseFault(value, fault);
        if (why.empty()) o.faults.push_back(fault);
        return why;
    }
    return takeNumberOption(arg, value, o);
}

// An option as the person typed it: a switch (--demo, --keypad) has no value.
using Taken = std::pair<std::string, std::optional<std::string>>;

std::string typed(const Taken& t) {
    return t.second ? t.first + " " + *t.second : t.first;
}

// What an argument sets that the simulator holds once, and why a second one that sets it is refused.
struct Slot {
    std::string key;
    std::string why;
};

// The arguments have been read once already, so they read again.
std::vector<Slot> slotsOf(const Taken& t) {
    // Values reaching here were accepted by takeOption, so the parse results are not rechecked.
    const std::string& arg = t.first;
    const std::string value = t.second.value_or("");
    // The two system-code options share one key, so giving both is refused.
    if (arg == "--system-code" || arg == "--system-file")
        return {{"system code", "both give the system code; give one"}};
    if (arg == "--node") {
        NodeOption node;
        parseNode(value, node);
        const std::string number = std::to_string(node.number);
        std::vector<Slot> slots{{"node " + number, "two nodes numbered " + number}};
        // A node with an address takes a second slot, so two nodes at one address clash even when
        // their numbers differ.
        if (node.address)
            slots.push_back({"address " + std::to_string(*node.address), "two nodes at one address"});
        return slots;
    }
    if (arg == "--router") {
        const std::string number = std::to_string(parseNumber(value.c_str(), 10, 15).value_or(0));
        return {{"router " + number, "two routers numbered " + number}};
    }
    if (arg == "--key-block") {
        KeyBlockOption block;
        parseKeyBlock(value, block);
        return {{"key block " + std::to_string(block.expander), "an expander holds one key block"}};
    }
    if (arg == "--rssi") {
        const std::string code =
            std::to_string(parseNumber(value.substr(0, value.find(':')).c_str(), 10, 0xFF).value_or(0));
        return {{"rssi " + code, "two levels for channel code " + code}};
    }
    if (arg == "--fault") {
        FaultOption fault;
        parseFault(value, fault);
        // The key is only the fault's name, so two --fault options for the same fault clash
        // whatever their COUNT and AFTER.
        return {{"fault " + faultName(fault.fault), "a fault comes once; COUNT and AFTER say when"}};
    }
    return {{arg, "give " + arg + " once"}};
}

// Two arguments that set the same thing: the second would silently undo the first.
Refusal givenTwice(std::span<const Taken> taken) {
    // Each argument's slots are compared with the slots of every argument before it. The first
    // clash, found in the order of the later argument, is reported with both as typed. For
    // example, "--node 3:0.0.0.0.1 --node 4:0.0.0.0.1" both give "address 1" and are refused.
    for (std::size_t j = 1; j < taken.size(); ++j) {
        for (const Slot& later : slotsOf(taken[j])) {
            for (std::size_t i = 0; i < j; ++i) {
                for (const Slot& earlier : slotsOf(taken[i])) {
                    if (earlier.key == later.key)
                        return typed(taken[i]) + " and " + typed(taken[j]) + ": " + later.why;
                }
            }
        }
    }
    return {};
}

// The demonstration belongs to its own system, or to the one a system file names.
Refusal demoAgainstCode(bool demo, std::span<const Taken> taken) {
    if (!demo) return {};
    for (const Taken& t : taken) {
        // Only an explicit system code conflicts with the demonstration; a --system-file is
        // allowed with --demo.
        if (t.first != "--system-code") continue;
        char demoCode[8];
        std::snprintf(demoCode, sizeof demoCode, "%04X", kDemoSystemCode);
        return "--demo and " + typed(t) + ": the demonstration belongs to its own system, " + demoCode +
               ", or to the system of a --system-file";
    }
    return {};
}

}  // namespace

std::span<const FaultName> FaultNames() {
    return kFaultNames;
}

std::optional<std::uint16_t> SystemCodeOfFile(const std::string& path, std::string* why) {
    // The reason is written only when the caller passed a `why`.
    const auto refuse = [&](const std::string& reason) -> std::optional<std::uint16_t> {
        if (why) *why = "not a system file saved by Talvoro: " + path + " (" + reason + ")";
        return std::nullopt;
    };
    const SystemFileImage image = readSystemFileImage(path);
    switch (image.outcome) {
        case SystemFileImage::Outcome::NotOpened:
            // A missing file gets its own message instead of the "not a system file" wording.
            if (image.error == ENOENT) {
                if (why) *why = "no such file: " + path;
                return std::nullopt;
            }
            if (image.error == EISDIR) return refuse("a directory");
            if (image.error == EINVAL) return refuse("not a regular file");
            return refuse(std::strerror(image.error));
        case SystemFileImage::Outcome::TooBig:
            return refuse("larger than " + std::to_string(kStsMaxFileSize) + " bytes");
        case SystemFileImage::Outcome::ReadFailed:
            return refuse("it could not be read whole");
        case SystemFileImage::Outcome::Read:
            break;
    }
    // Only the head of the model up to the code is needed; the rest of the payload is only counted.
    std::array<std::uint8_t, offsetof(SystemModel, SystemCode) + 1> head{};
    const StsDecodeResult loaded = StsArchive::LoadInto(image.bytes, BuildStsKey(), head);
    if (loaded.error == StsError::LengthTooLarge)
        return refuse("its container announces more than " + std::to_string(kStsMaxFileSize) + " bytes");
    if (loaded.error != StsError::None) return refuse("its container is damaged");
    // Talvoro opens a bare file of another size only with a warning: its bytes need not be a model at all.
    if (!loaded.container && loaded.count != sizeof(SystemModel))
        return refuse("no container, and " + std::to_string(loaded.count) + " bytes where a bare model has " +
                      std::to_string(sizeof(SystemModel)));
    if (loaded.count < head.size())
        return refuse("its container holds " + std::to_string(loaded.count) +
                      " bytes, too few for a system code");
    // SystemCode supplies the high byte and SystemCodeLow the low byte.
    return static_cast<std::uint16_t>(head[offsetof(SystemModel, SystemCode)] << 8 |
                                      head[offsetof(SystemModel, SystemCodeLow)]);
}

std::optional<std::uint16_t> SystemCodeOf(const SimOptions& o) {
    // A given or file-read system code takes precedence over the demonstration's.
    if (o.systemCode) return o.systemCode;
    if (o.demo) return kDemoSystemCode;
    return std::nullopt;
}

std::optional<SimOptions> parseSimOptions(std::span<const std::string> args, std::string* why) {
    const auto refuse = [why](std::string reason) -> std::optional<SimOptions> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    SimOptions o;
    std::vector<Taken> taken;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // --help returns at once: later arguments are not read and none of the checks run.
        if (args[i] == "--help" || args[i] == "-h") {
            o.help = true;
            return o;
        }
        // The switches go into `taken` too, so givenTwice refuses one that is given twice.
        if (args[i] == "--demo" || args[i] == "--keypad") {
            (args[i] == "--demo" ? o.demo : o.keypad) = true;
            taken.emplace_back(args[i], std::nullopt);
            continue;
        }
        if (!takesValue(args[i])) return refuse("unknown option " + quoted(args[i]));
        // An option that takes a value but comes last is refused.
        if (i + 1 >= args.size()) return refuse(args[i] + " needs a value");
        if (auto reason = takeOption(args[i], args[i + 1], o); !reason.empty()) return refuse(reason);
        taken.emplace_back(args[i], args[i + 1]);
        // The value has been used, so it is skipped.
        ++i;
    }
    // All three checks are evaluated before the loop, and the first non-empty reason in this order
    // is returned.
    for (const Refusal& reason : {consistent(o), givenTwice(taken), demoAgainstCode(o.demo, taken)}) {
        if (!reason.empty()) return refuse(reason);
    }
    return o;
}

void applySimOptions(const SimOptions& o, ExpanderState& s) {
    if (const auto code = SystemCodeOf(o)) s.setSystemCode(*code);
    if (o.accessCode) s.accessCode = makeAccessCode(*o.accessCode);
    if (o.identity) s.setIdentity(*o.identity);
    if (o.subtype) s.setSubtype(*o.subtype);
    if (o.number) s.setNumber(*o.number);
    // The node identity is a default that applies only when --routing is given without --identity.
    if (o.routing && !o.identity) s.setIdentity(kNodeIdentity);
    if (o.offeredDevice) s.offeredDevice = *o.offeredDevice;
    for (const auto& [code, level] : o.rssiLevels) s.rssi.setFixed(code, level);
    if (o.rssiSeed) s.rssi.seed(*o.rssiSeed);
    // Only blocks on the wired expander are placed here; buildNetwork places the blocks of the
    // other nodes.
    for (const auto& block : o.keyBlocks) {
        if (block.expander == wiredNumber(o)) placeHeldKeyBlock(s, block.slot);
    }
}

void applyVoiceOptions(const SimOptions& o, VoiceDeviceState& s) {
    // Without --voice, the device is CalvineR.
    s.kind = o.voice.value_or(VoiceKind::CalvineR);
    if (o.voiceVersion) {
        s.major = o.voiceVersion->first;
        s.minor = o.voiceVersion->second;
    }
}

void applyFaultOptions(const SimOptions& o, ExpanderSim& device) {
    for (const auto& f : o.faults) {
        device.injectFault(f.fault, f.count, f.after);
        // Each fault's lateness is written into the plan right after that fault is injected.
        if (f.slowMs) device.withFaults([&](FaultPlan& plan) { plan.slowAnswerMs = *f.slowMs; });
        if (f.queuedMs) device.withFaults([&](FaultPlan& plan) { plan.queuedAnswerMs = *f.queuedMs; });
    }
}

void applyFaultOptions(const SimOptions& o, VoiceDeviceSim& device) {
    for (const auto& f : o.faults) device.injectFault(f.fault, f.count, f.after);
}

bool buildNetwork(const SimOptions& o, SimNetwork& network) {
    // All nodes are added before the routers, and the first one the network refuses ends the build
    // with false. In dynamic routing, the address given is 0 and is not used.
    for (const auto& node : o.nodes) {
        if (!network.addExpander(node.number, node.address.value_or(0))) return false;
    }
    for (int router : o.routers) {
        if (!network.addRouter(router)) return false;
    }
    // Key blocks are placed only after every node exists, because withNode reaches a node through
    // the network.
    for (const auto& block : o.keyBlocks) {
        if (block.expander == wiredNumber(o)) continue;
        network.withNode(block.expander, [&](ExpanderState& s) { placeHeldKeyBlock(s, block.slot); });
    }
    return true;
}

}  // namespace vessari::sim

// What vessari-sim --help prints.
#include "sim/sim_usage.h"

#include <cstdio>

#include "sim/demo_activity.h"
#include "sim/sim_options.h"

namespace vessari::sim {

// Builds the whole help text as one string: a fixed head, then one line for each entry of
// FaultNames() in the span's order, then a fixed tail with the demonstration system code spliced
// in. Nothing is printed here, and each call formats the text afresh.
std::string SimUsage() {
    // Eight bytes hold the four hex digits plus the terminator; snprintf cuts off rather than
    // overruns should the code ever need more digits.
    char demoCode[8];
    // %04X gives uppercase, zero-padded hex, matching the help's own rule that codes are
    // hexadecimal digits only; a code of 0x1A2 would read "01A2".
    std::snprintf(demoCode, sizeof demoCode, "%04X", kDemoSystemCode);
    // The head ends with "NAME is one of:", so the fault list built below must follow it directly.
    std::string text =
        "usage: vessari-sim [--system-code HHHH | --system-file FILE.sts] [--access-code HHHH]\n"
        "                   [--identity HH] [--subtype HH] [--number N]\n"
        "                   [--fault NAME[:COUNT[:AFTER]]]... [--rssi CODE:LEVEL]... [--rssi-seed N]\n"
        "                   [--offer-device T:S:IDENTIFIER[:short-range]] [--demo] [--keypad]\n"
        "                   [--key-block N:SLOT]...\n"
        "       vessari-sim --routing static|dynamic [--node N[:D.D.D.D.D]]... [--router R]... [options]\n"
        "       vessari-sim --voice calvine-r|tovn [--voice-version M.mm] [--fault NAME[:COUNT[:AFTER]]]...\n"
        "Serves a simulated expander on a pseudo-terminal, prints its path and announces it to the\n"
        "programs' port lists. Codes and bytes are hexadecimal, digits only; the access code is four\n"
        "digits (4725 unless given). Each option is given once (--fault, --node, --router, --rssi\n"
        "and --key-block once for each fault, node, router, channel code and expander).\n"
        "--system-file takes the system code from a system file saved by Talvoro, so the expander\n"
        "belongs to that system.\n"
        "With --routing the expander is the central node (number 0) of a radio network that reaches\n"
        "expander N (1-15, --node) and router R (0-15, --router, dynamic routing) through its mailbox.\n"
        "In static routing each expander needs its topology address, five digits 0-3 from the top\n"
        "(--node 5:1.3.0.0.0). The central node is cleared unless --system-code or --system-file is\n"
        "given, and its identity is 58 unless --identity is given; the other nodes hold identity 58,\n"
        "the access code 4725 and the central node's system code.\n"
        "--fault makes the expander on the line misbehave, on every answer or on COUNT answers after\n"
        "the first AFTER (--fault silence:1:2 lets the poll and the login through, then stays silent\n"
        "once; --fault slow@350:1 holds one answer 350 ms).\n"
        "Each fault comes once. NAME is one of:\n";
    // The list comes from FaultNames(), the same table the parser uses for fault names, so a fault
    // added there shows up here without touching this text.
    for (const auto& entry : FaultNames()) {
        std::string name = entry.name;
        // Pads each name with spaces to 18 characters so that every effect starts in the same
        // column, two spaces of indent plus 18. "silence" (7 characters) gets 11 spaces; a name
        // longer than 18 would be cut short instead.
        name.resize(18, ' ');
        // Each fault line is the indent, the padded name, the table's effect text and a newline.
        text += "  " + name + entry.effect + "\n";
    }
    // The tail joins std::string(demoCode) with + so that the literals on each side of it
    // concatenate into one string.
    text +=
        "--offer-device makes a child device of type T (1-31) and subtype S (0-7) with the radio identifier\n"
        "IDENTIFIER (eight hexadecimal digits) answer every device search of the expander on the line, a\n"
        "moment after the search starts; short-range marks it as unable to work in long-range mode.\n"
        "--key-block places a ZEF-R actuating block in slot SLOT (1-63) of expander N, the one on the\n"
        "line or a --node, one block to an expander; a key is always held to its reader, so it registers\n"
        "every key it is asked to.\n"
        "--demo makes the expander log an event every few seconds and move its partition, level and\n"
        "analog values, for watching the Events tab; it takes the code " +
        std::string(demoCode) +
        " of the demonstration system\n"
        "DemoSystem.sts that the build puts beside the programs, or with --system-file that system's.\n"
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

}  // namespace vessari::sim

// The event texts by code, with their variants by the source's type byte.
#include <cstdio>
#include <string>

#include "monitor/event_texts.h"

namespace vessari {
namespace {

// One row per log code. EventText searches the rows in order and takes the first whose code
// matches.
struct EventTextRow {
    std::uint8_t code;
    const char* onNew;
    const char* onRestore;  // null: the same as the new text
};

// A code's high nibble is the group that eventGroup reads for the list filter and the sounds, so
// 0x1x are alarms and 0x2x device faults. A code with no row, such as 0x04, gets the unrecognized
// text.
constexpr EventTextRow kTexts[] = {
    {0x00, "Arming", "Disarming"},
    {0x01, "Arming under duress", "Disarming under duress"},
    {0x02, "Fires and faults reset", "Automatic reset of fires and defects"},
    {0x03, "Automatic arming", "Automatic disarming"},
    {0x05, "Enter user key", nullptr},
    {0x10, "Security alarm", "Reset security alarm to its normal functioning"},
    {0x11, "Fire alarm", "Reset fire alarm to its normal functioning"},
    {0x12, "Panic", "Panic reset"},
    {0x13, "Input delay", "Output delay"},
    {0x14, "Fire warning", "Reset fire warning to its normal functioning"},
    {0x15, "Fire alarm (analogue value)", "Fire alarm reset"},
    {0x16, "Technological alarm", "Technological alarm restoration"},
    {0x17, "Alarm (analog data )", "Alarm reset"},
    {0x20, "Generalized fault", "Generalized fault reset"},
    {0x21, "Primary battery discharge", "Primary battery norm"},
    {0x22, "Secondary battery discharge", "Secondary battery norm"},
    {0x23, "No radio link with child device", "Normal wireless communication with a child device"},
    {0x24, "Contamination of smoke detector", "Reset a contamination signal of the smoke detector"},
    {0x25, "Manual address bypass (manual bypass on)",
     "Turning off the address bypass mode (manual bypass off)"},
    {0x26, "Address automatic bypass (auto bypass)",
     "Deactivation of the address automatic bypass (auto bypass off)"},
    {0x30, "Expander external jamming", "External radio-jamming for expander is disappeared"},
    {0x31, "Battery discharge", "Accumulator recharging"},
    {0x32, "Battery fault", "Accumulator reconnecting"},
    {0x33, "No primary power supply", "Power supply restoration"},
    {0x34, "Link break with ''Sorvel-512'' SL", "Reestablish link with the SL of ''Sorvel-512''"},
    {0x35, "No radio link with child expander", "Reestablish wireless communication with a child expander"},
    {0x36, "Link break with ''Lumeri-2K/4K'' SL", "Reestablish link with the SL of ''Lumeri-2K/4K''"},
    {0x37, "Link break between external device and MS",
     "Reestablish communication between an external device and MS"},
    {0x38, "Link break between Ostra and MS device",
     "Reestablish communication between Ostra and a MS device"},
    {0x39, "Fault with communicator of connection with MS", "Reset communicator of connection with MS"},
    {0x40, "Expander access password change", nullptr},
    {0x41, "Expander programming", "Expander programming"},
    {0x42, "User password change", nullptr},
    {0x43, "Programming of system device properties", nullptr},
    {0x44, "Programming of child device properties", nullptr},
    {0x45, "Child device removing ", nullptr},
    {0x46, "TouchMemory key removing", "Registration of TouchMemory key"},
    {0x47, "Change of TouchMemory keys composition", nullptr},
    {0x50, "Expander activation", "Expander turning off"},
    {0x51, "Communicating device activation", "Communication device turning off"},
    {0x60, "Relay output activation", "Relay output normalization"},
    {0x61, "Remote relay activation", "Remote relay normalization"},
    {0x62, "Disactivation of output modules group ", "Output modules group activation "},
    {0x63, "Announcing start", "Announcing stop"},
    {0x64, "Command to start analogous transmission", "Command to stop analogous transmission"},
    {0x65, "Start of analogous transmission", "Analogous transmitting stop"},
    {0x66, "Relay groups start", "Relay groups stop"},
    {0x70, "Tamper alarm", "Case is closed"},
    {0x71, "Access password selection", nullptr},
    {0x72, "Child device substitution attempt", nullptr},
    {0x73, "Expander substitution attempt", nullptr},
    {0x74, "Unauthorized control attempt", nullptr},
    {0x75, "System device substitution attempt", nullptr},
};

// A replacement text used when both the code and the whole source type byte match.
struct VariantRow {
    std::uint8_t code;
    std::uint8_t typeByte;
    const char* onNew;
    const char* onRestore;
};

// Tested in this order on the whole type byte.
constexpr VariantRow kVariants[] = {
    {0x14, 0x83, "Elevated gas concentration", "Elimination of gas elevated concentration"},
    {0x16, 0x23, "Technological alarm (water leakage)",
     "Reestablish techn. alarm (water leakage elimination)"},
    {0x16, 0x43, "Technological alarm (by temperature mode)",
     "Reestablish techn. alarm (by temperature mode)"},
    {0x16, 0x6D, "Call signal", "Call signal reset"},
    {0x16, 0x83, "Technological alarm (gas leakage)", "Reestablish techn. alarm (gas leakage elimination)"},
    {0x24, 0x83, "Gas detector maximum contamination", "Gas detector norm"},
};

// The only code whose new text can gain "/router".
constexpr std::uint8_t kProgrammingCode = 0x41;

}  // namespace

std::string EventText(bool dynamicRouting, std::uint8_t typeByte, std::uint8_t code, bool isNew) {
    // Variants are searched before the plain rows, so they override them: code 0x16 with type byte
    // 0x23 gives "Technological alarm (water leakage)", while type byte 0x03 falls through to
    // "Technological alarm".
    for (const auto& v : kVariants) {
        if (v.code == code && v.typeByte == typeByte) return isNew ? v.onNew : v.onRestore;
    }
    for (const auto& row : kTexts) {
        if (row.code != code) continue;
        // A restore of a code without its own restore text, such as 0x40, shows the new text.
        std::string text = isNew || !row.onRestore ? row.onNew : row.onRestore;
        if (code == kProgrammingCode && isNew && dynamicRouting) text += "/router";
        return text;
    }
    // Codes found in neither table show in hex: a new code 0x04 gives "Unrecognized event (code
    // 4,new)".
    char text[64];
    std::snprintf(text, sizeof text,
                  isNew ? "Unrecognized event (code %x,new)" : "Unrecognized event (code %x,restored)", code);
    return text;
}

}  // namespace vessari

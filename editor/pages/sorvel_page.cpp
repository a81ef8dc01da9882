// The Sorvel-512 page: table, code list and password checks.
#include "editor/pages/sorvel_page.h"

#include <cstdio>

#include "editor/general_page_values.h"

namespace vessari {
namespace {

// Marks a global partition without a signal-line number. FillCodeList writes it for unused
// partitions together with a code of 0xFF 0xFF.
constexpr std::uint8_t kNoNumber = 0xFF;

// 64 entries for the 6-bit field at SystemFlags bits 8-13, so the combo index equals the base
// address.
const char* const kBaseAddresses[] = {
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14", "15",
    "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31",
    "32", "33", "34", "35", "36", "37", "38", "39", "40", "41", "42", "43", "44", "45", "46", "47",
    "48", "49", "50", "51", "52", "53", "54", "55", "56", "57", "58", "59", "60", "61", "62", "63"};

// Every row binds to SystemFlags and picks its bits through `.lo`/`.width`: support bit 7, base
// 8-13, autonomous 14 and fire reset 15.
WordRef systemFlags(const PageContext& c) {
    return WordRef::of(c.model->SystemFlags);
}

// The base address can be edited only with the signal line on and autonomous mode off.
bool baseEnabled(const PageBinder& b) {
    return SorvelListEnabled(b) && b.value(kAutonomousId) != 1;
}

// Forces the base address to 0 when support and autonomous mode are both on. It always returns
// true, so the click itself is never refused.
bool onAutonomousClicked(PageBinder& b, int) {
    if (b.value(kSorvelSupportId) == 1 && b.value(kAutonomousId) == 1) b.set(kSorvelBaseId, 0);
    return true;
}

// A code counts as present unless both bytes are 0xFF.
bool hasCode(const SystemModel& m, int g) {
    return m.GlobalPartitionCodes[g][0] != 0xFF || m.GlobalPartitionCodes[g][1] != 0xFF;
}

// Every row after the support check is enabled through SorvelListEnabled, so switching support off
// greys them out.
const Binding kSorvelRows[] = {
    {.id = kSorvelSupportId,
     .kind = BindKind::Check,
     .text = "Activate support of the SL \"Sorvel-512\"",
     .word = systemFlags,
     .lo = 7,
     .span = 2},
    {.id = kAutonomousId,
     .kind = BindKind::Check,
     .text = "Autonomous mode",
     .word = systemFlags,
     .lo = 14,
     .span = 2,
     .enabled = SorvelListEnabled,
     .onChange = onAutonomousClicked},
    {.id = kSorvelBaseLabelId,
     .kind = BindKind::Label,
     .text = "Basic address in the SL",
     .enabled = SorvelListEnabled},
    {.id = kSorvelBaseId,
     .kind = BindKind::Combo,
     .word = systemFlags,
     .lo = 8,
     .width = 6,
     .items = kBaseAddresses,
     .column = 1,
     .enabled = baseEnabled},
    {.id = kFireResetId,
     .kind = BindKind::Check,
     .text = "Fire and fault reset access from KMW without password entry",
     .word = systemFlags,
     .lo = 15,
     .span = 2,
     .enabled = SorvelListEnabled},
};

}  // namespace

// Only the table is listed. The page has no init or store rule of its own.
const PageSpec kSorvelPage{.rows = kSorvelRows};

// Applies the autonomous rule once on display, so a stored base address is reset to 0 when both
// flags are already on.
void OnSorvelShown(PageBinder& page) {
    onAutonomousClicked(page, kAutonomousId);
}

// Reads the page's current check, not the model, so it follows unsaved clicks.
bool SorvelListEnabled(const PageBinder& page) {
    return page.value(kSorvelSupportId) == 1;
}

// Global partition numbers are 1-based in Word0. A value of 0 or above kGlobalPartitionCount is
// ignored, and g = 3 sets bit 2.
std::uint16_t UsedGlobalPartitions(const SystemModel& m) {
    std::uint16_t used = 0;
    for (int i = 0; i < kExpanderCount; ++i) {
        if (!isExpanderPresent(m, i)) continue;
        for (const PartitionRecord& p : m.Expanders[i].Partitions) {
            const auto g = PartitionBits::GlobalPartition::get(p.Word0);
            if (g >= 1 && g <= kGlobalPartitionCount) used = static_cast<std::uint16_t>(used | 1u << (g - 1));
        }
    }
    return used;
}

// Rows come in ascending g. The number cell is the stored byte in decimal, so a partition with no
// number shows "255".
std::vector<SorvelCodeRow> FillCodeList(SystemModel& work) {
    const std::uint16_t used = UsedGlobalPartitions(work);
    std::vector<SorvelCodeRow> rows;
    for (int g = 0; g < kGlobalPartitionCount; ++g) {
        if (!(used & 1u << g)) {
            work.GlobalPartitionCodes[g][0] = work.GlobalPartitionCodes[g][1] = 0xFF;
            work.SorvelPartitionNumbers[g] = kNoNumber;
            continue;
        }
        rows.push_back({g, "R. " + std::to_string(g + 1), std::to_string(work.SorvelPartitionNumbers[g]),
                        hasCode(work, g) ? "+" : " "});
    }
    return rows;
}

// Each code byte is printed as two hex nibbles, so 0x12 0x34 gives "1234". With no code, `code`
// stays empty while the number is still copied.
PasswordValues PasswordValuesOf(const SystemModel& m, int g) {
    PasswordValues v;
    v.number = m.SorvelPartitionNumbers[g];
    if (hasCode(m, g)) {
        const std::uint8_t* c = m.GlobalPartitionCodes[g];
        char text[8];
        std::snprintf(text, sizeof text, "%x%x%x%x", c[0] >> 4, c[0] & 0xF, c[1] >> 4, c[1] & 0xF);
        v.code = text;
    }
    return v;
}

// Checks run in this order: number clash, code length, unchanged code, confirmation. A partition
// without a code never blocks another's number. The message names the other partition 1-based.
std::string CheckPassword(const SystemModel& m, int g, const PasswordValues& v) {
    for (int other = 0; other < kGlobalPartitionCount; ++other) {
        if (other == g || !hasCode(m, other) || m.SorvelPartitionNumbers[other] != v.number) continue;
        char text[160];
        std::snprintf(text, sizeof text,
                      "Partition %d in the SL of ''Sorvel-512'' is already associated with by the global "
                      "partition, which number %d.",
                      v.number, other + 1);
        return text;
    }
    // Applies to any code shorter than four characters, including the empty text of a partition
    // without a code.
    if (v.code.size() < 4) return "Partition access password must consist of 4 numbers!";
    // Accepting the code already stored, with an empty confirmation, needs no re-entry.
    if (v.code == PasswordValuesOf(m, g).code && v.confirmation.empty()) return {};
    if (v.code != v.confirmation) return "Access password and confirmed access password mismatch!";
    return {};
}

// The high byte goes first, the same order PasswordValuesOf reads it in.
void StorePassword(SystemModel& m, int g, const PasswordValues& v) {
    const std::uint16_t code = ParseCodeText(v.code);
    m.GlobalPartitionCodes[g][0] = static_cast<std::uint8_t>(code >> 8);
    m.GlobalPartitionCodes[g][1] = static_cast<std::uint8_t>(code & 0xFF);
    m.SorvelPartitionNumbers[g] = static_cast<std::uint8_t>(v.number);
}

}  // namespace vessari

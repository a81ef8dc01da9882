// The Sorvel-512 signal-line page of the system sheet (dialog 164) as a binding table over `SystemFlags`
// bits 7-15, and the global-partition codes its list and the password dialog (dialog 184) edit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/system_model.h"
#include "editor/page_binder.h"

namespace vessari {

// Stored after the sheet's OK; an unshown page stores what it loaded.
extern const PageSpec kSorvelPage;

constexpr int kSorvelSupportId = 1013;
constexpr int kAutonomousId = 1016;
constexpr int kSorvelBaseId = 1022;
constexpr int kSorvelBaseLabelId = 1057;
constexpr int kFireResetId = 1020;
constexpr int kSorvelCodeListId = 1005;

// The page is shown: with the signal line and autonomous mode both on, the base address becomes 0.
void OnSorvelShown(PageBinder& page);
// The code list's controls are enabled with the signal line.
bool SorvelListEnabled(const PageBinder& page);

struct SorvelCodeRow {
    int g = 0;  // global partition 0-15
    std::string partition;
    std::string number;
    std::string code;  // "+" with a code, " " without
};

// Bit g: some present expander has a local partition in global partition g + 1.
std::uint16_t UsedGlobalPartitions(const SystemModel& m);
// The rows of the used global partitions; every unused one loses its code and number in `work`.
std::vector<SorvelCodeRow> FillCodeList(SystemModel& work);

struct PasswordValues {
    std::string code;  // up to 4 digits
    int number = 1;    // partition number in the signal line, 1-255
    std::string confirmation;
};

// The dialog's values for global partition g: "%x%x%x%x" of its code (empty for none) and its number.
PasswordValues PasswordValuesOf(const SystemModel& m, int g);
// The first failed check of the dialog's OK as its message; empty when accepted.
std::string CheckPassword(const SystemModel& m, int g, const PasswordValues& v);
void StorePassword(SystemModel& m, int g, const PasswordValues& v);

}  // namespace vessari

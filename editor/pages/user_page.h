// The keypad users page of the TMEK family's expander sheets (dialog 155): the CN's global-control check as a
// binding table, and the user records the page and its user dialog (dialog 158) edit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/system_model.h"
#include "editor/page_binder.h"

namespace vessari {

// Check 1013 over `SystemOptions` bit 0, on the CN's page only; stored after the sheet's OK.
extern const PageSpec kUserGlobalControlPage;
constexpr int kGlobalControlId = 1013;

// What the user dialog shows and returns; texts as typed (the name in Windows-1251).
struct UserValues {
    std::string number;
    std::string password;
    std::string confirmation;
    std::uint16_t mask = 0;  // bit p: local partition p + 1
    std::string name;
};

constexpr int kUserNameLimit = 15;

bool IsUserRegistered(const SystemModel& m, int n, int u);
// The first user slot not registered, -1 when all 30 are.
int FirstFreeUser(const SystemModel& m, int n);
// The dialog's values for user u: number u + 1, password "%04x" (empty for none), mask and name.
UserValues UserValuesOf(const SystemModel& m, int n, int u);
// The first failed check of the dialog's "Accept" as its message, nullptr when all pass.
const char* CheckUserValues(const UserValues& v);
// The number typed, as a user slot (the number minus one); -1 when it is not a number 1-30.
int UserSlotOf(const UserValues& v);
// Not registered, no password, no partitions, no name.
void ClearUser(SystemModel& m, int n, int u);
// User u registered with the values' mask, password and name.
void StoreUser(SystemModel& m, int n, int u, const UserValues& v);
// "P. %d", a "+" per partition of the mask, the name (Windows-1251).
std::vector<std::string> UserRowTexts(const SystemModel& m, int n, int u);

// Check 1013 switched on: kept only when the person answers Yes.
bool OnGlobalControlClicked(PageBinder& page, int id);

}  // namespace vessari

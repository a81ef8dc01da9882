// The keypad users page's table and user records.
#include "editor/pages/user_page.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "editor/general_page_values.h"
#include "editor/pages/central_node_rule.h"
#include "platform/code_page.h"

namespace vessari {
namespace {

// Shown by OnGlobalControlClicked when check 1013 is switched on; only a Yes answer keeps the
// check.
constexpr const char* kGlobalControlQuestion =
    "Attention!\n\nMode of global partitions control from KMD\nsupported only by two-antenna TMEK.\n\nShould "
    "the "
    "mode be selected?";

// The check's word is the whole SystemOptions field; the binding's lo = 0 picks bit 0 of it.
WordRef systemOptions(const PageContext& c) {
    return WordRef::of(c.model->SystemOptions);
}
// A single row whose visibility rule is onCentralNodePage; its clicks go through
// OnGlobalControlClicked.
const Binding kGlobalControlRows[] = {
    {.id = kGlobalControlId,
     .kind = BindKind::Check,
     .text = "Global partitions supervision from KMD and KMD-R",
     .word = systemOptions,
     .lo = 0,
     .visible = onCentralNodePage,
     .onChange = OnGlobalControlClicked},
};

// The text read the way "%d" reads it; false when no digit follows the optional blanks and sign.
bool readDecimal(std::string_view text, int& value) {
    // Leading blanks are skipped, one sign is taken, then digits are read up to the first
    // non-digit and the rest is ignored: " -12x" gives -12 and true, while "abc" or " -" give
    // false with value untouched.
    std::size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) return false;
    value = 0;
    for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos)
        value = value * 10 + (text[pos] - '0');
    if (negative) value = -value;
    return true;
}

}  // namespace

const PageSpec kUserGlobalControlPage{.rows = kGlobalControlRows};

bool IsUserRegistered(const SystemModel& m, int n, int u) {
    return (m.Expanders[n].Users[u].Flags & kUserRegistered) != 0;
}

// Slots are searched from 0 upward, so the lowest free slot wins: with slots 0 and 1 registered
// and 2 free the result is 2.
int FirstFreeUser(const SystemModel& m, int n) {
    for (int u = 0; u < kUserCount; ++u) {
        if (!IsUserRegistered(m, n, u)) return u;
    }
    return -1;
}

UserValues UserValuesOf(const SystemModel& m, int n, int u) {
    const UserRecord& user = m.Expanders[n].Users[u];
    UserValues v;
    v.number = std::to_string(u + 1);
    // Code kNoUser leaves both texts empty; otherwise both get the same text (Code 0x12 gives
    // "0012"), so an unchanged dialog passes the match check.
    if (user.Code != kNoUser) {
        char text[8];
        std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(user.Code));
        v.password = v.confirmation = text;
    }
    v.mask = user.PartitionMask;
    v.name = std::string(fieldText(m.UserNames[n][u], sizeof m.UserNames[n][u]));
    return v;
}

int UserSlotOf(const UserValues& v) {
    int number = 0;
    // Only the first three characters are read: "7" gives slot 6 and "30" slot 29, while "31", "0"
    // or "123" fall outside 1-30 and give -1.
    if (!readDecimal(std::string_view(v.number).substr(0, 3), number)) return -1;
    return number >= 1 && number <= kUserCount ? number - 1 : -1;
}

// Only the first failure's message is returned, so a bad number is reported even when the
// passwords also differ.
const char* CheckUserValues(const UserValues& v) {
    if (UserSlotOf(v) < 0) return "User must have number within the range 1-30";
    if (v.password != v.confirmation) return "Password doesn't match";
    if (v.password.size() != 4) return "Password must have 4 symbols total";
    if (v.mask == 0) return "The user isn't registered in any partition";
    return nullptr;
}

void ClearUser(SystemModel& m, int n, int u) {
    UserRecord& user = m.Expanders[n].Users[u];
    user.Code = kNoUser;
    user.PartitionMask = 0;
    user.Flags &= ~kUserRegistered;
    std::memset(m.UserNames[n][u], 0, sizeof m.UserNames[n][u]);
}

void StoreUser(SystemModel& m, int n, int u, const UserValues& v) {
    UserRecord& user = m.Expanders[n].Users[u];
    user.PartitionMask = v.mask;
    // Flag bits other than kUserRegistered are kept; the name is cut to kUserNameLimit (15)
    // characters before it is written.
    user.Flags |= kUserRegistered;
    user.Code = ParseCodeText(v.password);
    setFieldText(m.UserNames[n][u], sizeof m.UserNames[n][u], v.name.substr(0, kUserNameLimit));
}

std::vector<std::string> UserRowTexts(const SystemModel& m, int n, int u) {
    std::vector<std::string> texts{"P. " + std::to_string(u + 1)};
    const std::uint16_t mask = m.Expanders[n].Users[u].PartitionMask;
    // Bit p of the mask fills column p + 1: mask 0x0005 gives "+" for partitions 1 and 3 and ""
    // elsewhere.
    for (int p = 0; p < kPartitionCount; ++p) texts.emplace_back((mask >> p) & 1u ? "+" : "");
    texts.emplace_back(fieldText(m.UserNames[n][u], sizeof m.UserNames[n][u]));
    return texts;
}

bool OnGlobalControlClicked(PageBinder& page, int id) {
    // Switching the check off is kept without asking; switching it on is refused when there is no
    // message service or the answer is not Yes.
    if (page.value(id) != 1) return true;
    MessageService* messages = page.context().messages;
    return messages && messages->show(kGlobalControlQuestion, "Confirmation request", MsgIcon::None,
                                      MsgButtons::YesNo) == MsgAnswer::Yes;
}

}  // namespace vessari

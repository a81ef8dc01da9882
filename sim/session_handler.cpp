// Session commands of the simulated expander.
#include "sim/session_handler.h"

#include <algorithm>

namespace vessari::sim {

bool SessionHandler::handles(std::uint8_t command) const {
    return command == EXP_CMD_LOGIN || command == EXP_CMD_END_SESSION || command == EXP_CMD_RESTART ||
           command == EXP_CMD_SEARCH_START || command == EXP_CMD_SEARCH_END;
}

bool SessionHandler::needsLogin(std::uint8_t command) const {
    return command != EXP_CMD_LOGIN;
}

std::vector<std::uint8_t> SessionHandler::handle(std::span<const std::uint8_t> data,
                                                 HandlerContext& context) {
    ExpanderState& s = context.state;
    const std::uint8_t command = data[0];
    if (command == EXP_CMD_LOGIN) return login(data, context);
    if (data.size() != 1) return {s.status(EXP_ST_DENIED)};
    switch (command) {
        case EXP_CMD_END_SESSION:
            s.loggedIn = false;
            ++s.sessionsEnded;
            break;
        case EXP_CMD_RESTART:
            // Guess: the expander answers first and then restarts, which ends the session and the
            // search mode.
            s.loggedIn = false;
            s.searchMode = false;
            ++s.restarts;
            break;
        case EXP_CMD_SEARCH_START:
            s.searchMode = true;
            break;
        default:
            s.searchMode = false;
            break;
    }
    return {s.status(EXP_ST_OK)};
}

std::vector<std::uint8_t> SessionHandler::login(std::span<const std::uint8_t> data, HandlerContext& context) {
    ExpanderState& s = context.state;
    if (data.size() != 5 && data.size() != 9) return {s.status(EXP_ST_DENIED)};
    const std::uint64_t now = context.clock.now();
    if (now < s.loginPauseUntil) return {s.status(EXP_ST_LOGIN_PAUSE)};
    if (!std::equal(s.accessCode.begin(), s.accessCode.end(), data.begin() + 1)) {
        // Guess: a wrong code also ends a session that was open.
        s.loggedIn = false;
        s.loginPauseUntil = now + kLoginPauseMs;
        return {s.status(EXP_ST_DENIED)};
    }
    if (data.size() == 9) std::copy(data.begin() + 5, data.end(), s.accessCode.begin());
    // Guess: a new code of four bytes 0xFF (the clearing's code reset) gives the device its default code
    // back.
    if (s.accessCode == AccessCode{0xFF, 0xFF, 0xFF, 0xFF}) s.accessCode = kDefaultAccessCode;
    s.loggedIn = true;
    return {s.status(EXP_ST_OK)};
}

}  // namespace vessari::sim

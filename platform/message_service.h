// The one interface every message box of the suite goes through.
#pragma once

#include <optional>
#include <string>

namespace vessari {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

class MessageService {
public:
    virtual ~MessageService() = default;
    // Texts are UTF-8. Blocks until the user answers. `defaultAnswer` names the button that Return
    // presses (a question before something is destroyed or overwritten gives No); without it the
    // first button is the default.
    virtual MsgAnswer show(const std::string& text, const std::string& caption, MsgIcon icon,
                           MsgButtons buttons = MsgButtons::Ok,
                           std::optional<MsgAnswer> defaultAnswer = std::nullopt) = 0;
};

}  // namespace vessari

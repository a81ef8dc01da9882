// The reference of the SMS commands a telephone may send to the GSM communicator, as the supervision dialog
// shows it.
#pragma once

#include <string>

namespace vessari {

inline constexpr const char* kGsmSmsCommandsCaption = "Inform. about format of SMS-commands of control";

// The command format, every command with its code, parameters and an example, and three closing examples.
std::string GsmSmsCommandReference();

}  // namespace vessari

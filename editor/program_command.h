// What the Configuration tab checks and shows before it hands a node's programming to the engine.
#pragma once

#include <cstdint>
#include <string>

#include "core/model/system_model.h"
#include "platform/message_service.h"

namespace vessari {

// In static routing an expander other than the CN is programmed only after the expander it hangs on
// (its master), and only while its parent link code agrees with the master's code of that branch. False
// after the message that says which of the two is missing.
bool MasterAllowsProgramming(const SystemModel& m, int n, MessageService& messages);

// The progress window's captions.
std::string ProgramExpanderCaption(int n);
std::string ProgramRouterCaption(int node);
std::string ReadExpanderCaption(int n);
std::string ReadRouterCaption(int node);
std::string ClearExpanderCaption(int n);
std::string ClearRouterCaption(int node);
std::string RestartExpanderCaption(int n);
std::string RemoteControlCaption(int slot, int expander);
std::string BypassCaption(int slot, int expander);

}  // namespace vessari

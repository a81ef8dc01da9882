// Replacing the model by a new empty system: the save question, the routing choice, the new model.
#pragma once

#include "core/app_state.h"
#include "editor/new_system_ui.h"
#include "platform/message_service.h"

namespace vessari {

// 1 when a new model was made (its property sheet has then run), 0 when the user cancelled.
int NewSystem(AppState& state, NewSystemUi& ui);

// The routing dialog's question when "Dynamic" is chosen; true when the person confirms with OK.
bool ConfirmDynamicRouting(MessageService& messages);

}  // namespace vessari

// The expander and router property sheets: pages by node kind over a working copy of the model.
#pragma once

#include <QWidget>

#include "core/model/system_model.h"
#include "platform/message_service.h"

namespace vessari {

// Runs the sheet of node 0-15 (expander) or 16-31 (router). On OK the working copy replaces `model` and
// the pages write their values into it; on Cancel `model` is untouched. True when confirmed; false also
// for a node that gets no sheet. `showCodes`: the settings ask for access codes in clear.
bool RunNodePropertySheet(SystemModel& model, int node, bool showCodes, MessageService& messages,
                          QWidget* parent);

}  // namespace vessari

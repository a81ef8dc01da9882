// The system property sheet: the General page and the central node's signal-line page over a working copy.
#pragma once

#include <QWidget>

#include "core/model/system_model.h"
#include "platform/message_service.h"

namespace vessari {

// On OK the working copy replaces `model` and the pages write their values into it; on Cancel `model` is
// untouched. True when confirmed. `showCodes`: the settings ask for codes in clear.
bool RunSystemPropertySheet(SystemModel& model, bool showCodes, MessageService& messages, QWidget* parent);

}  // namespace vessari

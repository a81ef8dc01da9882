// The property sheet of a system device: its kind's pages over copies of its data block.
#pragma once

#include <QWidget>

#include "core/model/monitor_state.h"
#include "core/model/system_model.h"
#include "platform/message_service.h"

namespace vessari {

// The sheet of the device in slot s (0-7); on OK the pages write into `model`, on Cancel nothing changes.
// False when the slot is empty or of a kind without a sheet that ends the command at once (nothing to
// compare or rebuild); true after a sheet (either button) and for a keypad, which has none. The pages that
// depend on the partitions in use bring `monitor`'s up to date.
bool RunSystemDeviceSheet(SystemModel& model, int s, MonitorState& monitor, MessageService& messages,
                          QWidget* parent);

}  // namespace vessari

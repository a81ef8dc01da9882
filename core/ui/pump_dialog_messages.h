// Keeps the GUI alive while an exchange waits on the GUI thread.
#pragma once

namespace vessari {

// Handles every event waiting (repaints, Cancel clicks, timers) and returns.
void PumpDialogMessages();

}  // namespace vessari

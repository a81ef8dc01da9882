// The "Accept" (IDOK) and "Cancel" (IDCANCEL) row of the editor's small dialogs.
#pragma once

#include <functional>

class QDialog;
class QHBoxLayout;

namespace vessari {

// Accept runs `onAccept` (which accepts the dialog when its checks pass); Cancel rejects it.
QHBoxLayout* AcceptCancelButtons(QDialog* dialog, std::function<void()> onAccept);

}  // namespace vessari

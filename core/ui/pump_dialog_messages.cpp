// Event pumping for the waits of the GUI thread's exchanges.
#include "core/ui/pump_dialog_messages.h"

#include <QCoreApplication>

namespace vessari {

void PumpDialogMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace vessari

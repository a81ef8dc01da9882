// Mirrant: moves the settings memory of one expander into another.
#include <QApplication>

#include "core/ui/qt_message_service.h"
#include "platform/clock.h"
#include "platform/qt/serial_port_enum.h"
#include "platform/qt/user_settings.h"
#include "utilities/cloner/ui/clone_key_setting.h"
#include "utilities/cloner/ui/clone_wizard.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Mirrant");

    vessari::QtMessageService messages;
    vessari::CloneWizard::Options options;
    options.clock = &vessari::systemClock();
    options.messages = &messages;
    options.key = vessari::readCloneKeySetting(*vessari::openUserSettings("Mirrant"));
    options.enumeratePorts = vessari::EnumSerialPorts;

    vessari::CloneWizard window(options);
    messages.setOwner(&window);
    window.show();
    return app.exec();
}

// Mirrant: moves the settings memory of one expander into another.
#include <QApplication>

#include "core/ui/qt_message_service.h"
#include "platform/clock.h"
#include "platform/qt/serial_port_enum.h"
#include "platform/qt/user_settings.h"
#include "utilities/cloner/ui/clone_key_setting.h"
#include "utilities/cloner/ui/clone_wizard.h"
#include "utilities/common/ui/qt_translations.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Mirrant");
    // The program speaks only Russian; Qt's own buttons and dialogs follow it.
    const auto translation = vessari::installQtTranslations(QLocale(QLocale::Russian, QLocale::Russia));

    vessari::QtMessageService messages;
    const auto key = vessari::readCloneKeySetting(*vessari::openUserSettings("Mirrant"), messages);
    if (!key) return 1;

    vessari::CloneWizard::Options options;
    options.clock = &vessari::systemClock();
    options.messages = &messages;
    options.key = *key;
    options.enumeratePorts = vessari::EnumSerialPorts;

    vessari::CloneWizard window(options);
    messages.setOwner(&window);
    window.show();
    return app.exec();
}

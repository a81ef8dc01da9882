// Wavrek: charts and logs the radio channel levels an expander measures.
#include <QApplication>

#include <filesystem>
#include <string>
#include <vector>

#include "core/ui/qt_message_service.h"
#include "platform/clock.h"
#include "platform/qt/secret_store.h"
#include "platform/qt/serial_port_enum.h"
#include "platform/qt/user_settings.h"
#include "utilities/analyzer/ui/tform1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Wavrek");

    vessari::QtMessageService messages;
    auto settings = vessari::openUserSettings("Quendal");
    // Apart from the key of the settings: a window placement alone must not make a first start look like
    // a later one.
    auto placement = vessari::openUserSettings("Wavrek");
    vessari::KeychainSecretStore secrets("NORVANE-TELLIX Quendal");
    vessari::TForm1::Options options;
    options.clock = &vessari::systemClock();
    options.messages = &messages;
    options.settings = settings.get();
    options.placement = placement.get();
    options.secrets = &secrets;
    options.enumeratePorts = vessari::EnumSerialPorts;
    options.arguments = std::vector<std::string>(argv + 1, argv + argc);
    std::error_code ec;
    options.logDir = std::filesystem::current_path(ec);

    vessari::TForm1 window(options);
    messages.setOwner(&window);
    window.show();
    return app.exec();
}

// CalvineRLib: composes voice messages from the phrase library and loads them into a voice device.
#include <QApplication>
#include <QDateTime>

#include "core/ui/qt_message_service.h"
#include "platform/clock.h"
#include "platform/program_dir.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_wave_player.h"
#include "platform/qt/serial_port_enum.h"
#include "platform/qt/user_settings.h"
#include "utilities/common/ui/qt_translations.h"
#include "utilities/common/ui/tselect_lng.h"
#include "voicelib/ui/file_dialogs.h"
#include "voicelib/ui/tform1.h"

// The services below are declared before the window, so they are destroyed after it and every
// pointer handed to it stays valid while it runs.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("CalvineRLib");

    vessari::QtMessageService messages;
    // The settings object is owned here; the window only gets its raw pointer through
    // services.settings.
    auto settings = vessari::openUserSettings("CalvineRLib");
    vessari::QtWavePlayer sound(vessari::systemClock());
    vessari::voice::QtFileDialogs dialogs;
    vessari::QtDesktop desktop;

    vessari::voice::TForm1Services services;
    services.clock = &vessari::systemClock();
    services.messages = &messages;
    services.sound = &sound;
    services.dialogs = &dialogs;
    services.desktop = &desktop;
    services.settings = settings.get();
    services.ports = vessari::EnumSerialPorts;
    services.programDir = vessari::executableDirectory();
    // The language is settled before the window is built, because it also decides whether the Qt
    // translations below are installed.
    services.languageBase = vessari::languageBaseOrAsk(vessari::voice::calvineStrings(), *settings);
    // Qt's own buttons and dialogs speak the chosen language.
    const auto translations = services.languageBase == vessari::kLanguageRussian
                                  ? vessari::installQtTranslations(QLocale(QLocale::Russian))
                                  : nullptr;
    // The window reads the current day through this function instead of asking Qt itself.
    services.nowDays = [] { return vessari::voice::dateTimeDays(QDateTime::currentMSecsSinceEpoch()); };

    // The window is built only after every field of services is set, as it takes them all at
    // construction.
    vessari::voice::TForm1 window(services);
    // The message service can point at its owner only once the window exists.
    messages.setOwner(&window);
    window.show();
    // Control stays in Qt's event loop until the window closes, and its exit code is returned.
    return app.exec();
}

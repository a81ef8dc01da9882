// Talvoro: configures, programs and monitors the radio system.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "app/cmain_dlg.h"
#include "core/ui/qt_message_service.h"
#include "platform/clock.h"
#include "platform/program_dir.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Talvoro");

    vessari::QtMessageService messages;
    vessari::AppState state(vessari::systemClock(), messages);

    vessari::CMainDlg::StartOptions options;
    options.programDir = vessari::programDirectory(vessari::executableDirectory(), "Talvoro");
    for (int i = 1; i < argc; ++i) options.arguments.emplace_back(argv[i]);
    // Closing ends the process at once, as the settings file has been written by then.
    options.exitProcess = [](int code) {
        std::fflush(nullptr);
        std::_Exit(code);
    };

    vessari::CMainDlg window(state, options);
    messages.setOwner(&window);
    window.show();
    return app.exec();
}

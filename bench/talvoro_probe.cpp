// Talvoro as its main() starts it, ending once its window is first painted (start-up benchmark).
#include <QApplication>

#include <cstdlib>

#include "app/cmain_dlg.h"
#include "bench/first_paint_probe.h"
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
    // std::_Exit ends the process at once, without running atexit handlers or static destructors.
    options.exitProcess = [](int code) { std::_Exit(code); };

    vessari::CMainDlg window(state, options);
    messages.setOwner(&window);
    // Attached before show(), so the probe is already in place for the window's first paint.
    vessari::bench::FirstPaintProbe probe(&window);
    window.show();
    return app.exec();
}

// ThreadSanitizer must see a race of ours however Qt is involved: scripts/tsan.supp may leave out what
// happens inside the libraries that are not built for it, never a race between two pieces of our code.
// Run alone, this program runs itself again with the race below and the suppressions file, and fails
// unless the report names both writes.
#include <QCoreApplication>
#include <QTimer>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

int g_unguarded = 0;  // written by a worker thread and by a slot, with nothing ordering the two

[[gnu::noinline]] void canaryWriteFromWorker() {
    g_unguarded = 1;
}

[[gnu::noinline]] void canaryWriteFromSlot() {
    g_unguarded = 2;
}

// A std::thread and a slot that Qt's event loop runs from a QTimer write one int.
int race(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::thread worker(canaryWriteFromWorker);
    QTimer::singleShot(0, &app, [&app] {
        canaryWriteFromSlot();
        app.quit();
    });
    const int result = QCoreApplication::exec();
    worker.join();
    return result;
}

std::string outputOf(const std::string& command) {
    std::string output;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return output;
    std::array<char, 4096> chunk{};
    while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe.get()))
        output.append(chunk.data(), n);
    return output;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--race") == 0) return race(argc, argv);
    // The suppressions of the tsan preset, whatever the caller's environment says.
    setenv("TSAN_OPTIONS", "suppressions='" VESSARI_TSAN_SUPPRESSIONS "' exitcode=0", 1);
    const std::string report = outputOf(std::string("'") + argv[0] + "' --race 2>&1");
    bool seen = true;
    for (const char* needed :
         {"WARNING: ThreadSanitizer: data race", "canaryWriteFromWorker", "canaryWriteFromSlot"}) {
        if (report.find(needed) == std::string::npos) {
            std::fprintf(stderr, "no '%s' in what ThreadSanitizer reported:\n", needed);
            seen = false;
        }
    }
    if (!seen) {
        std::fprintf(stderr,
                     "%s\nThe suppressions file " VESSARI_TSAN_SUPPRESSIONS
                     " hides a race between a worker thread and a slot.\n",
                     report.c_str());
        return 1;
    }
    std::printf("ThreadSanitizer reports the race between a worker thread and a slot.\n");
    return 0;
}

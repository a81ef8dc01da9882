// ThreadSanitizer must see a race of ours however Qt is involved: scripts/tsan.supp may leave out what
// happens inside the libraries that are not built for it, never a race between two pieces of our code.
// Run alone, this program runs itself again once per race below, with the suppressions file, and fails
// unless each report names both writes, or should a `race:` line of the file not be anchored.
#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Written by two threads with nothing ordering the two writes. It is read once both are done, so no
// optimisation may drop either store.
int g_unguarded = 0;

// Set by the first writer once it has written, and awaited by the second. Relaxed, so it orders nothing
// for ThreadSanitizer; it only keeps the two writes from coming at the very same moment, when each can
// miss the other.
std::atomic<bool> g_firstWritten{false};

void firstWriteDone() {
    g_firstWritten.store(true, std::memory_order_relaxed);
}

void awaitFirstWrite() {
    while (!g_firstWritten.load(std::memory_order_relaxed)) std::this_thread::yield();
}

[[gnu::noinline]] void canaryWriteFromWorker() {
    g_unguarded = 1;
}

[[gnu::noinline]] void canaryWriteFromSlot() {
    g_unguarded = 2;
}

[[gnu::noinline]] void canaryWriteFromPostedFunctor() {
    g_unguarded = 3;
}

[[gnu::noinline]] void canaryWriteFromCalledFunctor() {
    g_unguarded = 4;
}

// Runs the event loop until a slot quits it, joins the worker and reads what the two writes left.
int finish(std::thread& worker) {
    const int result = QCoreApplication::exec();
    worker.join();
    std::printf("the last write left %d\n", g_unguarded);
    return result;
}

// The GUI thread's side of a race with `worker`: a slot that Qt's event loop runs from a QTimer writes once
// the worker has.
int raceWithSlot(QCoreApplication& app, std::thread& worker) {
    QTimer::singleShot(0, &app, [&app] {
        awaitFirstWrite();
        canaryWriteFromSlot();
        app.quit();
    });
    return finish(worker);
}

// A std::thread and a slot.
int raceWorkerAndSlot(QCoreApplication& app) {
    std::thread worker([] {
        canaryWriteFromWorker();
        firstWriteDone();
    });
    return raceWithSlot(app, worker);
}

// A worker posts a functor to the GUI thread with QMetaObject::invokeMethod and goes on writing: the
// functor runs on the GUI thread while the worker still works.
int raceFunctorAndItsWorker(QCoreApplication& app) {
    std::thread worker([&app] {
        QMetaObject::invokeMethod(
            &app,
            [&app] {
                awaitFirstWrite();
                canaryWriteFromPostedFunctor();
                app.quit();
            },
            Qt::QueuedConnection);
        canaryWriteFromWorker();
        firstWriteDone();
    });
    return finish(worker);
}

// A functor handed to QMetaObject::invokeMethod for an object of the worker's own thread runs at once,
// inside Qt's call, while the GUI thread runs a slot.
int raceCalledFunctorAndSlot(QCoreApplication& app) {
    std::thread worker([] {
        QObject own;
        QMetaObject::invokeMethod(&own, [] {
            canaryWriteFromCalledFunctor();
            firstWriteDone();
        });
    });
    return raceWithSlot(app, worker);
}

struct CanaryRace {
    const char* name;  // the argument that runs it, and what a failure names
    int (*run)(QCoreApplication&);
    std::array<const char*, 2> writers;  // both must be in the report
};

const CanaryRace kRaces[] = {
    {"worker-and-slot", raceWorkerAndSlot, {"canaryWriteFromWorker", "canaryWriteFromSlot"}},
    {"posted-functor-and-its-worker",
     raceFunctorAndItsWorker,
     {"canaryWriteFromPostedFunctor", "canaryWriteFromWorker"}},
    {"called-functor-and-slot",
     raceCalledFunctorAndSlot,
     {"canaryWriteFromCalledFunctor", "canaryWriteFromSlot"}},
};

std::string outputOf(const std::string& command) {
    std::string output;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return output;
    std::array<char, 4096> chunk{};
    while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe.get()))
        output.append(chunk.data(), n);
    return output;
}

// Whether ThreadSanitizer, run with the suppressions, reports `race` with both its writers.
bool reported(const char* self, const CanaryRace& race) {
    const std::string report = outputOf(std::string("'") + self + "' --race " + race.name + " 2>&1");
    bool seen = true;
    for (const char* needed : {"WARNING: ThreadSanitizer: data race", race.writers[0], race.writers[1]}) {
        if (report.find(needed) != std::string::npos) continue;
        std::fprintf(stderr, "%s: no '%s' in what ThreadSanitizer reported:\n", race.name, needed);
        seen = false;
    }
    if (!seen)
        std::fprintf(stderr, "%s\nThe suppressions file " VESSARI_TSAN_SUPPRESSIONS " hides the race %s.\n",
                     report.c_str(), race.name);
    return seen;
}

// The `race:` (and `race_top:`) lines that are not anchored at the start of a name. Such a line matches its
// words anywhere in a frame's function, file or module name, ours included, so what it hides depends on
// how our own code is named and laid out.
std::vector<std::string> unanchoredRaceLines(const char* path) {
    std::vector<std::string> found;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        for (const std::string type : {"race:", "race_top:"}) {
            if (line.compare(start, type.size(), type) == 0 && line.compare(start + type.size(), 1, "^") != 0)
                found.push_back(line);
        }
    }
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--race") == 0) {
        for (const CanaryRace& race : kRaces) {
            if (std::strcmp(argv[2], race.name) != 0) continue;
            QCoreApplication app(argc, argv);
            return race.run(app);
        }
        std::fprintf(stderr, "no race named '%s'\n", argv[2]);
        return 2;
    }
    // The suppressions of the tsan preset, whatever the caller's environment says.
    setenv("TSAN_OPTIONS", "suppressions='" VESSARI_TSAN_SUPPRESSIONS "' exitcode=0", 1);
    int failed = 0;
    for (const std::string& line : unanchoredRaceLines(VESSARI_TSAN_SUPPRESSIONS)) {
        std::fprintf(stderr, "%s: '%s' is not anchored (race:^...): it matches our own names too.\n",
                     VESSARI_TSAN_SUPPRESSIONS, line.c_str());
        ++failed;
    }
    for (const CanaryRace& race : kRaces) {
        if (!reported(argv[0], race)) ++failed;
    }
    if (failed) return 1;
    std::printf("ThreadSanitizer reports each race of ours, whichever Qt call runs its writers.\n");
    return 0;
}

// Times opening and saving a system file, each in a fresh process, against zlib alone on the same bytes:
// uncompressing the file's stream, and compressing the model into a file that is synced.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/settings_file.h"
#include "core/files/sts_archive.h"
#include "core/files/system_files.h"
#include "platform/clock.h"
#include "platform/message_service.h"
#include "tests/editor/test_models.h"

// posix_spawn is given this environment, so children inherit the driver's own.
extern char** environ;

namespace {

using namespace vessari;
using SteadyClock = std::chrono::steady_clock;

class NoMessages final : public MessageService {
public:
    MsgAnswer show(const std::string&, const std::string&, MsgIcon, MsgButtons, std::optional<MsgAnswer>) override {
        return MsgAnswer::Ok;
    }
};

long long elapsedNs(SteadyClock::time_point since) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - since).count();
}

// Returns an empty vector if the file cannot be opened or examined. Short reads are repeated, and
// the result is cut to the bytes that arrived.
std::vector<std::uint8_t> readWhole(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) return bytes;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    for (ssize_t n; got < bytes.size() && (n = ::read(fd, bytes.data() + got, bytes.size() - got)) > 0;)
        got += static_cast<std::size_t>(n);
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

// --- the children: each does one thing once and prints the nanoseconds it took

long long zlibOpen(const std::string& path) {
    const auto start = SteadyClock::now();
    const auto image = readWhole(path);
    // A file shorter than the header counts as a failure.
    if (image.size() < kStsHeaderSize) return -1;
    // Header bytes 4 to 7 hold the uncompressed length, least significant first: 00 10 00 00 gives
    // 4096. The read of the file is inside the timing.
    uLongf length = image[4] | image[5] << 8 | image[6] << 16 | static_cast<uLongf>(image[7]) << 24;
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[length]);
    if (uncompress(out.get(), &length, image.data() + kStsHeaderSize, image.size() - kStsHeaderSize) != Z_OK)
        return -1;
    return elapsedNs(start);
}

long long zlibSave(const std::string& path, const std::string& model) {
    // Reading the model's bytes is outside the timing.
    const auto payload = readWhole(model);
    const auto start = SteadyClock::now();
    uLongf length = compressBound(payload.size());
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[length]);
    if (compress(out.get(), &length, payload.data(), payload.size()) != Z_OK) return -1;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The fsync is timed, so the result can be set against a save that syncs its file.
    const bool ok =
        fd >= 0 && ::write(fd, out.get(), length) == static_cast<ssize_t>(length) && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    return ok ? elapsedNs(start) : -1;
}

// Talvoro's own open or save, with the program's state set up first (not timed).
long long talvoro(const std::string& command, const std::string& path, const std::string& settingsDir) {
    NoMessages messages;
    AppState state(systemClock(), messages);
    SettingsFile settings(state.settings, messages);
    settings.setDirectory(settingsDir);
    settings.LoadSettingsFile();
    state.newSystem();
    SystemFiles files(state, settings);
    // A save starts from the full test system copied in before the timer.
    if (command == "save") std::memcpy(&state.model(), test::fullDynamicSystem().get(), sizeof(SystemModel));
    const auto start = SteadyClock::now();
    const int result = command == "open" ? files.openPath(path, OpenVariant::Dialog) : files.savePath(path);
    const long long ns = elapsedNs(start);
    // Open counts a result of 1 as success and save counts 0; anything else gives -1.
    return result == (command == "open" ? 1 : 0) ? ns : -1;
}

// argv[2] names the work and argv[3] and argv[4] its files. Prints nanoseconds, or -1 when the
// work fails or its arguments are missing.
int child(int argc, char* argv[]) {
    const std::string what = argv[2];
    long long ns = -1;
    if (what == "zlib-open") ns = zlibOpen(argv[3]);
    if (what == "zlib-save" && argc > 4) ns = zlibSave(argv[3], argv[4]);
    if ((what == "open" || what == "save") && argc > 4) ns = talvoro(what, argv[3], argv[4]);
    std::printf("%lld\n", ns);
    return ns < 0 ? 1 : 0;
}

// --- the driver

double runChild(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (spawned == 0) ::waitpid(pid, &status, 0);
    const double ns = std::atof(text.c_str());
    return ns > 0 ? ns / 1e3 : -1;
}

// The copy is sorted; for an even count this picks the upper of the two middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void compare(const char* name, const std::vector<std::string>& ours, const std::vector<std::string>& zlib,
             int rounds) {
    std::vector<double> a, b;
    for (int i = 0; i < rounds; ++i) {
        // zlib and the program take turns within each round; any failed child ends the whole
        // benchmark.
        const double z = runChild(zlib), t = runChild(ours);
        if (z < 0 || t < 0) {
            std::fprintf(stderr, "%s: a child failed\n", name);
            std::exit(1);
        }
        b.push_back(z);
        a.push_back(t);
    }
    std::printf(
        "%-6s Talvoro %9.1f us   zlib %9.1f us   ratio %5.2f   (medians of %d fresh processes each)\n", name,
        median(a), median(b), median(a) / median(b), rounds);
}

}  // namespace

int main(int argc, char* argv[]) {
    // The driver starts itself with --child to run each measurement in a new process.
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0) return child(argc, argv);
    // 30 rounds by default, and at least 1 for any number given.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    // Files live in memory by default, so that the syncs of saving and of the settings file that every open
    // rewrites cost what the program does, not what the disk does; a second argument names another place.
    std::error_code ec;
    const std::filesystem::path base = argc > 2                                        ? argv[2]
                                       : std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm"
                                                                                       : "/tmp";
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    std::string pattern = (base / "vessari-file-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    const std::filesystem::path dir = pattern;
    // The directory with a trailing separator, used as the settings directory of every child.
    const std::string settingsDir = (dir / "").string();
    const std::string system = (dir / "full.sts").string(), saved = (dir / "saved.sts").string();
    const std::string model = (dir / "full.model").string(), zlibFile = (dir / "zlib.out").string();

    // The file: a full system as Talvoro saves it; the model's bytes beside it for zlib's save.
    runChild({self, "--child", "save", system, settingsDir});
    const auto full = test::fullDynamicSystem();
    full->FormatTag = kModelFormatTag;
    if (FILE* f = std::fopen(model.c_str(), "wb")) {
        std::fwrite(full.get(), sizeof(SystemModel), 1, f);
        std::fclose(f);
    }
    std::printf("files in %s; system file of a full system: %ju bytes\n", base.c_str(),
                static_cast<std::uintmax_t>(std::filesystem::file_size(system)));
    compare("open", {self, "--child", "open", system, settingsDir}, {self, "--child", "zlib-open", system},
            rounds);
    // Each save writes to its own file, so the system file that the open case reads stays as it
    // was.
    compare("save", {self, "--child", "save", saved, settingsDir},
            {self, "--child", "zlib-save", zlibFile, model}, rounds);
    // Removes the files and the settings written by the children.
    std::filesystem::remove_all(dir);
    return 0;
}

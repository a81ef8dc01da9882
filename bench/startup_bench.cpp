// Times Talvoro from process start to its first painted window against an empty Qt main window with
// one menu and one label, the two started alternately; prints both and their ratio.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Milliseconds from spawning `program` to the first paint it reports, or a negative value.
double startToPaintMs(const std::string& program) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return -1;
    }
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    long long paintedNs = 0;
    if (std::sscanf(text.c_str(), "painted %lld", &paintedNs) != 1) return -1;
    const auto startNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    return static_cast<double>(paintedNs - startNs) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // Without a display the offscreen platform stands in; it still loads fonts and styles.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto dir = std::filesystem::canonical("/proc/self/exe").parent_path();
    const std::string talvoro = (dir / "talvoro_probe").string();
    const std::string empty = (dir / "empty_window_probe").string();

    // One unmeasured start of each warms the file cache.
    startToPaintMs(empty);
    startToPaintMs(talvoro);
    std::vector<double> talvoroMs, emptyMs;
    for (int i = 0; i < rounds; ++i) {
        const double e = startToPaintMs(empty);
        const double t = startToPaintMs(talvoro);
        if (e < 0 || t < 0) {
            std::fprintf(stderr, "a probe did not report its first paint\n");
            return 1;
        }
        emptyMs.push_back(e);
        talvoroMs.push_back(t);
    }
    const double t = median(talvoroMs), e = median(emptyMs);
    std::printf("start to first paint, median of %d alternated runs:\n", rounds);
    std::printf("  Talvoro             %8.1f ms (min %.1f)\n", t,
                *std::min_element(talvoroMs.begin(), talvoroMs.end()));
    std::printf("  empty main window   %8.1f ms (min %.1f)\n", e,
                *std::min_element(emptyMs.begin(), emptyMs.end()));
    std::printf("  ratio               %8.2f (of the minimums %.2f, less moved by a busy machine)\n", t / e,
                *std::min_element(talvoroMs.begin(), talvoroMs.end()) /
                    *std::min_element(emptyMs.begin(), emptyMs.end()));
    return 0;
}

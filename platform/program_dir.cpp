// Program and per-user directories.
#include "platform/program_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/private_directory.h"

namespace vessari {
namespace fs = std::filesystem;

namespace {
fs::path withSeparator(fs::path p) {
    // Appending an empty element adds a trailing separator: "/opt/app" becomes "/opt/app/", while
    // a path already ending in a separator stays as it is.
    p /= "";
    return p;
}
}  // namespace

fs::path executableDirectory() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // When /proc/self/exe cannot be read, the current directory stands in for the executable's.
    if (ec) return fs::current_path();
    return exe.parent_path();
}

fs::path userDataDirectory(const std::string& program) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "vessari" / program;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "vessari" / program;
    // Without a home, a directory of the user's own in the shared temporary directory, checked before use.
    const fs::path own = userTemporaryDirectory("vessari");
    std::string why;
    const int fd = openPrivateDirectory(own, true, why);
    // The descriptor serves only as proof that the checks passed, so it is closed at once.
    if (fd < 0) return {};
    ::close(fd);
    return own / program;
}

fs::path programDirectory(const fs::path& exeDir, const std::string& program) {
    if (!exeDir.empty() && ::access(exeDir.c_str(), W_OK) == 0) return withSeparator(exeDir);
    fs::path data = userDataDirectory(program);
    if (data.empty()) return withSeparator(exeDir);
    std::error_code ec;
    // A failure to create is held in ec and not passed on; the path is returned either way.
    fs::create_directories(data, ec);
    return withSeparator(data);
}

}  // namespace vessari

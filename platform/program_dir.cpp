// Program and per-user directories.
#include "platform/program_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace vessari {
namespace fs = std::filesystem;

namespace {
fs::path withSeparator(fs::path p) {
    p /= "";
    return p;
}
}  // namespace

fs::path executableDirectory() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path();
    return exe.parent_path();
}

fs::path userDataDirectory(const std::string& program) {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".local" / "share";
    } else {
        base = fs::temp_directory_path();
    }
    return base / "vessari" / program;
}

fs::path programDirectory(const fs::path& exeDir, const std::string& program) {
    if (!exeDir.empty() && ::access(exeDir.c_str(), W_OK) == 0) return withSeparator(exeDir);
    fs::path data = userDataDirectory(program);
    std::error_code ec;
    fs::create_directories(data, ec);
    return withSeparator(data);
}

fs::path runtimeDirectory() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) return xdg;
    return fs::temp_directory_path();
}

}  // namespace vessari

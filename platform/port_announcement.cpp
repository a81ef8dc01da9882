// Announced simulator ports.
#include "platform/port_announcement.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "platform/program_dir.h"

namespace vessari {
namespace fs = std::filesystem;

fs::path announcementDirectory() {
    return runtimeDirectory() / "vessari-sim";
}

PortAnnouncement::PortAnnouncement(const std::string& path, const std::string& description) {
    std::error_code ec;
    const fs::path dir = announcementDirectory();
    fs::create_directories(dir, ec);
    fs::permissions(dir, fs::perms::owner_all, ec);
    const fs::path file = dir / (std::to_string(::getpid()) + ".port");
    const fs::path temp = dir / (std::to_string(::getpid()) + ".port.tmp");
    {
        std::ofstream out(temp, std::ios::trunc);
        out << path << '\n' << description << '\n';
        if (!out) return;
    }
    fs::rename(temp, file, ec);
    if (!ec) m_file = file;
}

PortAnnouncement::~PortAnnouncement() {
    if (m_file.empty()) return;
    std::error_code ec;
    fs::remove(m_file, ec);
}

std::vector<AnnouncedPort> listAnnouncedPorts() {
    std::vector<std::pair<std::string, AnnouncedPort>> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(announcementDirectory(), ec)) {
        const fs::path& file = entry.path();
        if (file.extension() != ".port") continue;
        const std::string stem = file.stem().string();
        if (stem.empty() || !std::all_of(stem.begin(), stem.end(), ::isdigit) || stem.size() > 9) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(stem));
        if (::kill(pid, 0) != 0 && errno == ESRCH) continue;
        std::ifstream in(file);
        AnnouncedPort port;
        if (!std::getline(in, port.path) || port.path.empty()) continue;
        std::getline(in, port.description);
        std::error_code existsError;
        if (!fs::exists(port.path, existsError)) continue;
        found.emplace_back(stem, std::move(port));
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<AnnouncedPort> ports;
    for (auto& [name, port] : found) ports.push_back(std::move(port));
    return ports;
}

}  // namespace vessari

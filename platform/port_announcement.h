// Pseudo-terminals that a running simulator serves, announced in the user's runtime directory
// so every program's port list can show them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vessari {

struct AnnouncedPort {
    std::string path;         // e.g. /dev/pts/5
    std::string description;  // e.g. "Vessari simulated expander"
};

// <runtime directory>/vessari-sim
std::filesystem::path announcementDirectory();

// Writes <pid>.port (first line the path, second the description); removed again when the object goes.
class PortAnnouncement {
public:
    PortAnnouncement(const std::string& path, const std::string& description);
    ~PortAnnouncement();
    PortAnnouncement(const PortAnnouncement&) = delete;
    PortAnnouncement& operator=(const PortAnnouncement&) = delete;

    bool ok() const { return !m_file.empty(); }

private:
    std::filesystem::path m_file;
};

// Announcements of running processes whose pseudo-terminal still exists, in file-name order.
// Stale files of ended processes are ignored.
std::vector<AnnouncedPort> listAnnouncedPorts();

}  // namespace vessari

// Pseudo-terminals that a running simulator serves, announced in a directory of the user's own so every
// program's port list can show them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vessari {

struct AnnouncedPort {
    std::string path;         // e.g. /dev/pts/5
    std::string description;  // e.g. "Vessari simulated expander"
};

// $XDG_RUNTIME_DIR/vessari-sim; without a runtime directory, vessari-sim-<user id> in the temporary
// directory. Either is used only as a directory of the user's own (see openPrivateDirectory).
std::filesystem::path announcementDirectory();

// Writes <pid>.port (first line the path, second the description), readable by the user alone; removed
// again when the object goes. Nothing is written through a link or over a file of another user.
class PortAnnouncement {
public:
    PortAnnouncement(const std::string& path, const std::string& description);
    ~PortAnnouncement();
    PortAnnouncement(const PortAnnouncement&) = delete;
    PortAnnouncement& operator=(const PortAnnouncement&) = delete;

    bool ok() const { return m_directory >= 0; }
    // Why the port is not announced, naming the directory or file that is in the way; empty when it is.
    const std::string& why() const { return m_why; }

private:
    int m_directory = -1;  // the checked directory, held while the announcement stands
    std::string m_name;
    std::string m_why;
};

// Announcements of running processes whose pseudo-terminal still exists, in file-name order: only the
// user's own regular files, in a directory that passes the same checks. Stale files of ended processes
// are ignored.
std::vector<AnnouncedPort> listAnnouncedPorts();

}  // namespace vessari

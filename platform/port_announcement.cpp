// Announced simulator ports.
#include "platform/port_announcement.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/file_replace.h"
#include "platform/private_directory.h"

namespace vessari {
namespace fs = std::filesystem;

namespace {

// An announcement is two short lines; anything longer is not one of ours.
constexpr std::size_t kMaxAnnouncementBytes = 4096;

// The owner of the entry `name` itself (a link is not followed), or -1 when there is none.
long long ownerOf(int directory, const std::string& name) {
    struct stat st;
    if (::fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    return st.st_uid;
}

// Creates `name` afresh, for the user alone, and writes `text` into it: 0, or the errno of the step that
// failed. An entry already there, a link above all, is never opened.
int writeNew(int directory, const std::string& name, const std::string& text) {
    const int fd =
        ::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int error = writeAll(fd, text);
    if (::close(fd) != 0 && !error) error = errno;
    if (error) ::unlinkat(directory, name.c_str(), 0);
    return error;
}

// Puts `text` at `name` in the checked `dir` through a temporary file and a rename: empty, or why not.
std::string placeFile(int directory, const fs::path& dir, const std::string& name, const std::string& text) {
    const std::string temp = name + ".tmp";
    int error = writeNew(directory, temp, text);
    // What lies at the temporary name in a directory of the user's alone is a leftover of an earlier
    // process with this id: it goes (a link itself, never its target), unless someone else put it there.
    if (error == EEXIST && ownerOf(directory, temp) == ::geteuid() &&
        ::unlinkat(directory, temp.c_str(), 0) == 0)
        error = writeNew(directory, temp, text);
    if (error) return pathError(dir / temp, error);
    std::string why;
    if (const long long owner = ownerOf(directory, name); owner >= 0 && owner != ::geteuid())
        why = (dir / name).string() + " belongs to user " + std::to_string(owner);
    else if (::renameat(directory, temp.c_str(), directory, name.c_str()) != 0)
        why = pathError(dir / name, errno);
    if (!why.empty()) ::unlinkat(directory, temp.c_str(), 0);
    return why;
}

// The text of `name` when it is a regular file of the user's own; nothing else is opened for reading
// (O_NONBLOCK: a FIFO planted there must not hold the port list).
bool readOwnFile(int directory, const std::string& name, std::string& text) {
    const int fd =
        ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    text.assign(kMaxAnnouncementBytes, '\0');
    std::size_t got = 0;
    while (ok && got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    ::close(fd);
    return ok;
}

// "<pid>.port" of a process that has not ended; its stem is the process id.
bool isLiveAnnouncement(std::string_view name) {
    constexpr std::string_view kSuffix = ".port";
    if (name.size() <= kSuffix.size() || !name.ends_with(kSuffix)) return false;
    const std::string_view stem = name.substr(0, name.size() - kSuffix.size());
    // Compared as characters: a byte above 127 in a name must not reach isdigit as a negative value.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (stem.size() > 9 || !std::all_of(stem.begin(), stem.end(), digit)) return false;
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(stem)));
    return !(::kill(pid, 0) != 0 && errno == ESRCH);
}

}  // namespace

fs::path announcementDirectory() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) return fs::path(xdg) / "vessari-sim";
    return userTemporaryDirectory("vessari-sim");
}

PortAnnouncement::PortAnnouncement(const std::string& path, const std::string& description) {
    const fs::path dir = announcementDirectory();
    const int directory = openPrivateDirectory(dir, true, m_why);
    if (directory < 0) return;
    const std::string name = std::to_string(::getpid()) + ".port";
    m_why = placeFile(directory, dir, name, path + '\n' + description + '\n');
    if (!m_why.empty()) {
        ::close(directory);
        return;
    }
    m_directory = directory;
    m_name = name;
}

PortAnnouncement::~PortAnnouncement() {
    if (m_directory < 0) return;
    ::unlinkat(m_directory, m_name.c_str(), 0);
    ::close(m_directory);
}

std::vector<AnnouncedPort> listAnnouncedPorts() {
    std::string why;
    const int directory = openPrivateDirectory(announcementDirectory(), false, why);
    if (directory < 0) return {};
    DIR* listing = ::fdopendir(directory);
    if (!listing) {
        ::close(directory);
        return {};
    }
    std::vector<std::pair<std::string, AnnouncedPort>> found;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        std::string text;
        if (!isLiveAnnouncement(name) || !readOwnFile(directory, name, text)) continue;
        AnnouncedPort port;
        const std::size_t end = text.find('\n');
        port.path = text.substr(0, end);
        if (end != std::string::npos) {
            const std::size_t next = text.find('\n', end + 1);
            port.description = text.substr(end + 1, next == std::string::npos ? next : next - end - 1);
        }
        std::error_code existsError;
        if (port.path.empty() || !fs::exists(port.path, existsError)) continue;
        found.emplace_back(name, std::move(port));
    }
    ::closedir(listing);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<AnnouncedPort> ports;
    for (auto& [name, port] : found) ports.push_back(std::move(port));
    return ports;
}

}  // namespace vessari

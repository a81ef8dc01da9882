// Whole-file writes through a temporary file, fsync and rename.
#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

namespace vessari {

// write may take fewer bytes than asked, so it loops; an interrupted call is retried, and a return
// of 0 counts as EIO so the loop cannot spin.
int writeAll(int fd, std::span<const char> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

mode_t replacementMode(const std::string& path, mode_t fresh) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 0777;
    // The umask can only be read by setting it, so 0 is set and the old mask put back at once;
    // with mask 022, a fresh 0666 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return fresh & ~mask;
}

std::string replacementPattern(const std::string& path) {
    constexpr std::string_view kSuffix = ".XXXXXX";
    const std::size_t base = path.find_last_of('/') + 1;  // 0 when the path names no folder
    // For "/a/b/cfg", base is 5 and all 3 name bytes stay; a 255-byte name is cut to 248, so with
    // the 7-byte suffix it fills exactly 255.
    const std::size_t keep = std::min(path.size() - base, kMaxNameBytes - kSuffix.size());
    return path.substr(0, base + keep) + std::string(kSuffix);
}

int replaceFile(const std::string& path, std::span<const char> bytes, mode_t mode) {
    const std::string pattern = replacementPattern(path);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp creates the file for its owner alone; the mode is set before any byte is written.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return errno;
    int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
    if (!error) error = writeAll(fd, bytes);
    // Flushed before the rename, so the name never points at content that is not yet on disk.
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(name.data(), path.c_str()) != 0) error = errno;
    if (error) ::unlink(name.data());
    return error;
}

}  // namespace vessari

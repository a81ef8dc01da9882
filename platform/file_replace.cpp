// Whole-file writes through a temporary file, fsync and rename.
#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace vessari {
namespace {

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

}  // namespace

mode_t replacementMode(const std::string& path, mode_t fresh) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 0777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return fresh & ~mask;
}

int replaceFile(const std::string& path, std::span<const char> bytes, mode_t mode) {
    std::vector<char> name(path.begin(), path.end());
    for (const char c : std::string(".XXXXXX")) name.push_back(c);
    name.push_back('\0');
    // mkstemp creates the file for its owner alone; the mode is set before any byte is written.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return errno;
    int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
    if (!error) error = writeAll(fd, bytes);
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(name.data(), path.c_str()) != 0) error = errno;
    if (error) ::unlink(name.data());
    return error;
}

}  // namespace vessari

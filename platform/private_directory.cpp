// Checked directories of the user's own.
#include "platform/private_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace vessari {
namespace fs = std::filesystem;

namespace {

// Why `dir` could not be opened as a directory without following a link.
std::string unopened(const fs::path& dir, int error) {
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0) return pathError(dir, error);
    if (S_ISLNK(st.st_mode)) return dir.string() + " is a symbolic link";
    if (!S_ISDIR(st.st_mode)) return dir.string() + " is not a directory";
    return pathError(dir, error);
}

}  // namespace

std::string pathError(const fs::path& path, int error) {
    return path.string() + ": " + std::generic_category().message(error);
}

fs::path userTemporaryDirectory(const std::string& name) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec || base.empty()) base = "/tmp";  // as the C library's own temporary files do
    return base / (name + "-" + std::to_string(::geteuid()));
}

int openPrivateDirectory(const fs::path& dir, bool create, std::string& why) {
    why.clear();
    if (create && ::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        why = pathError(dir, errno);
        return -1;
    }
    // Opened first and checked through the descriptor, so what is checked is what is used.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error != ENOENT || create) why = unopened(dir, error);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        why = pathError(dir, errno);
    } else if (st.st_uid != ::geteuid()) {
        why = dir.string() + " belongs to user " + std::to_string(st.st_uid);
    } else if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        why = dir.string() + " is open to other users (mode " + mode + ")";
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

}  // namespace vessari

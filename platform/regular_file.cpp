// Opening regular files for reading, or for reading and writing.
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vessari {
namespace {

// Non-blocking, as a FIFO would otherwise wait for its other end; a terminal never becomes ours.
int openChecked(const std::string& path, int flags, int& error) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        error = EINVAL;  // no call failed: the path names something that is not a file's contents
    } else {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        error = 0;
        return fd;
    }
    ::close(fd);
    return -1;
}

}  // namespace

int openRegularFile(const std::string& path, int& error) {
    return openChecked(path, O_RDONLY, error);
}

int openRegularFileForUpdate(const std::string& path, int& error) {
    return openChecked(path, O_RDWR | O_CREAT, error);
}

}  // namespace vessari

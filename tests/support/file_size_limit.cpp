// A file size limit around a test action.
#include "tests/support/file_size_limit.h"

#include <csignal>

namespace vessari::test {

bool withFileSizeLimit(rlim_t bytes, const std::function<void()>& action) {
    struct rlimit old;
    if (getrlimit(RLIMIT_FSIZE, &old) != 0) return false;
    struct rlimit small = old;
    small.rlim_cur = bytes;
    // Past the limit a write fails with EFBIG instead of the process getting SIGXFSZ.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
        std::signal(SIGXFSZ, previous);
        return false;
    }
    action();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    return true;
}

}  // namespace vessari::test

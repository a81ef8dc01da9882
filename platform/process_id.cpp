// Process id over POSIX.
#include "platform/process_id.h"

#include <unistd.h>

namespace vessari {

int currentProcessId() {
    return static_cast<int>(::getpid());
}

}  // namespace vessari
